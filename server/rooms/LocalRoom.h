#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "rooms/CallTarget.h"
#include "rooms/RoomListener.h"
#include "rooms/RoomService.h"
#include "rooms/RoomState.h"
#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Rooms {

// The offline mode: a room that exists on this device only, with this device as its one member (actor 1)
// and master client. Calls to all or to actor 1 come back to this device; calls to the others reach nobody.
// It runs on a private RoomService, so events, their order and the Pump() delivery are the online ones.
class LocalRoom {
public:
    explicit LocalRoom(RoomListener& listener);
    LocalRoom(const LocalRoom&) = delete;
    LocalRoom& operator=(const LocalRoom&) = delete;

    // Queues CreatedRoom and JoinedRoom; fails when already in the local room.
    Platform::Status Join(const PropertyTable& roomProperties = {});
    Platform::Status Leave();

    Platform::Status SetNickname(const std::string& nickname);
    Platform::Status SetMemberProperties(const PropertyTable& changes);
    Platform::Status SetRoomProperties(const PropertyTable& changes);
    Platform::Status SetMasterClient(int actor);
    Platform::Status SendCall(const std::string& callName, const std::vector<Value>& arguments,
                              CallTarget target);

    Platform::Result<RoomState> GetRoom() const;
    bool IsInRoom() const;
    bool IsMasterClient() const;

    std::size_t Pump();
    std::size_t PendingEvents() const { return mService.PendingEvents(); }

    static constexpr const char* kRoomName = "local";

private:
    RoomService mService;
    ClientId mClient = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
