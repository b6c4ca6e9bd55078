#pragma once

#include <string>

namespace Qel::Kestrav::Vantora {

// The screens the room flow switches between before a match, and the matchmaking slots it fills.
class OnlineScreens {
public:
    virtual ~OnlineScreens() = default;
    // The matchmaking screen, its clock started and `remoteSlots` slots searching.
    virtual void ShowMatchmaking(int remoteSlots) = 0;
    // The search is over (the match was scheduled, given up or left): the clock stops.
    virtual void StopMatchmaking() = 0;
    // The start is scheduled: the back key no longer leaves and the leave dialog closes.
    virtual void SetMatchReady(bool ready) = 0;
    virtual void FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id,
                             int seat, int localSeat) = 0;
    virtual void FindPlayerAgain(int seat, int localSeat) = 0;
    virtual void OnCreatingPrivateRoom() = 0;
    virtual void OnPrivateRoomCreated(int roomCode) = 0;
    virtual void OnPrivateRoomCreationFailed() = 0;
    virtual void OnCreatorJoinedRoom(int roomCode, int joined, int wanted) = 0;
    virtual void SetPlayersJoined(int joined, int wanted) = 0;
    virtual void OnJoiningPrivateRoom() = 0;
    virtual void OnJoinRoomFailed(int roomCode) = 0;
    virtual void OnNoInternet() = 0;
    virtual void OnLostConnection() = 0;
    // The match's connection dropped and the device is on its way back to its seat (true), or back (false).
    virtual void OnReconnecting(bool reconnecting) = 0;
};

}  // namespace Qel::Kestrav::Vantora
