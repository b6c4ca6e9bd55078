#pragma once

#include <string>

#include "rooms/RoomOptions.h"
#include "rooms/RoomState.h"

namespace Qel::Kestrav::Vantora::Net {

// What the directory answers to a join that this node cannot serve from its own rooms.
struct DirectoryAnswer {
    enum class Kind {
        None,      // no room elsewhere: the node answers as a single node would
        Redirect,  // a seat is reserved on the owning node
        Refused,   // the named room exists elsewhere but cannot take the client (mReason)
    };
    Kind mKind = Kind::None;
    std::string mAddress;
    std::string mRoomName;
    std::string mReservation;
    std::string mReason;
};

// The rooms of every node serving one population of players. Each room lives on exactly one node; its
// owner keeps the room's entry current and other nodes reserve seats in it. A failing directory
// degrades to the node's own rooms (every operation then answers as if nothing were elsewhere).
class RoomDirectory {
public:
    virtual ~RoomDirectory() = default;

    // Takes a room name for a room this node is about to create; false when a live node holds it.
    virtual bool ClaimName(const std::string& version, const std::string& name) = 0;
    // The owner's room as it is now, or its end.
    virtual void Publish(const std::string& version, const Rooms::RoomState& room) = 0;
    virtual void Remove(const std::string& version, const std::string& name) = 0;
    // The oldest matching room with space on another live node, its seat reserved.
    virtual DirectoryAnswer ReserveRandom(const std::string& version,
                                          const Rooms::RandomJoinFilter& filter) = 0;
    virtual DirectoryAnswer ReserveNamed(const std::string& version, const std::string& name) = 0;
    // Where clients reach the live node that owns the room, when that is another node; empty otherwise. A
    // rejoin or a spectator goes there without a reservation: it takes no new seat.
    virtual std::string OwnerAddress(const std::string& version, const std::string& name) = 0;
    // On the owner, before one of its own clients joins its room of `members`: whether a seat is free with
    // the seats other nodes hold counted, and if so that seat counted as taken for their reservations until
    // the room is published again.
    virtual bool TakeLocalSeat(const std::string& version, const std::string& name, int members,
                               int maxMembers) = 0;
    // On the owner: true once for a reservation made for its room (of `members` now) that has not expired;
    // the seat passes from the reservation to the listed members in one step, so that no reservation made
    // in between can count on it.
    virtual bool ClaimReservation(const std::string& version, const std::string& name,
                                  const std::string& reservation, int members) = 0;
    // Called about once a second: keeps this node alive in the directory and forgets the rooms of nodes
    // that stopped doing so.
    virtual void Tick() = 0;
    // A name prefix unique to this node, for the rooms it names itself.
    virtual const std::string& NodeId() const = 0;
};

}  // namespace Qel::Kestrav::Vantora::Net
