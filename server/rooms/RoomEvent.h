#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "rooms/RoomState.h"
#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Rooms {

// One notification to one client. A flat struct with a kind, so that a transport can serialise it
// field by field and a test can record and compare it.
struct RoomEvent {
    enum class Kind {
        JoinedLobby,              // after Connect
        CreatedRoom,              // mRoom; followed by JoinedRoom
        CreateRoomFailed,         // mReason
        JoinedRoom,               // mRoom, with this client's actor number in mRoom.mLocalActor
        JoinRoomFailed,           // mReason (join by name)
        JoinRandomFailed,         // mReason
        LeftRoom,                 // this client left mRoomName
        MemberEntered,            // mActor, mMember
        MemberLeft,               // mActor, mMember as it was when it left
        MasterClientSwitched,     // mActor: the new master
        NicknameChanged,          // mActor, mMember.mNickname
        MemberPropertiesChanged,  // mActor, mProperties: the keys that were set
        RoomPropertiesChanged,    // mActor: who set them, mProperties: the keys that were set
        RoomOptionsChanged,       // mActor: who changed them, mVisible, mOpen
        CallReceived,             // mActor: the sender, mCallName, mArguments
        Disconnected,             // the client asked to disconnect
        ConnectionLost,           // mReason
        MemberAway,               // mActor: its connection dropped; its seat waits for a rejoin
        MemberBack,               // mActor: it rejoined
        Rejoined,                 // mRoom (as now), mActor; the missed events and CaughtUp follow
        RejoinFailed,             // mRefusal, mReason
        Watching,                 // mRoom (as now, mLocalActor 0); the whole log and CaughtUp follow
        WatchFailed,              // mReason
        CaughtUp,                 // mSequence: the last event of the log delivery; live events follow
    };

    // Why a rejoin was refused.
    enum class Refusal {
        None,
        UnknownToken,  // no seat of the room was given this token
        TokenInUse,    // the seat is held by a live connection
        OtherRoom,     // the token belongs to another room
        Expired,       // the seat departed (grace time over, or it left) or the room is gone
        LogClosed,     // the room's log passed its bound: it can no longer be rejoined
    };

    Kind mKind = Kind::JoinedLobby;
    std::string mRoomName;
    // The position of this event in its room's ordered stream, counted from 1; 0 for events outside a room
    // (lobby, failures, disconnection). Members receive their room's events in increasing order.
    std::uint64_t mSequence = 0;
    int mActor = 0;
    std::string mReason;
    RoomState mRoom;
    Member mMember;
    PropertyTable mProperties;
    bool mVisible = true;
    bool mOpen = true;
    std::string mCallName;
    std::vector<Value> mArguments;
    // CallReceived: the service's clock, in whole milliseconds, when it relayed the call. Every member gets
    // the same stamp, so every device can tell alike how long after another call a call came.
    std::optional<std::int64_t> mTimeMs;
    // JoinedRoom: the secret that brings this member back to its seat after a dropped connection (only
    // where the service issues tokens).
    std::string mToken;
    Refusal mRefusal = Refusal::None;
    // Delivered from the room's log after Rejoined or Watching, not live; mSequence is its place then.
    bool mReplayed = false;
    // A replayed call that was addressed to the others of its sender: the sender itself never received it.
    bool mToOthers = false;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
