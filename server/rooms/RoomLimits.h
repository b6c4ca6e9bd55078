#pragma once

#include <cstddef>

#include "platform/RoomTextLimit.h"

namespace Qel::Kestrav::Vantora::Rooms {

// Bounds on what a client may send; anything beyond them is refused with a reason instead of being stored.
struct RoomLimits {
    std::size_t mMaxVersionLength = 64;
    std::size_t mMaxRoomNameLength = 64;
    std::size_t mMaxNicknameLength = 64;
    std::size_t mMaxCallNameLength = 64;
    std::size_t mMaxPropertyKeyLength = 64;
    std::size_t mMaxProperties = 64;
    std::size_t mMaxArguments = 32;
    std::size_t mMaxStringLength = Platform::kMaxRoomStringBytes;
    std::size_t mMaxArrayLength = 1024;
    int mMaxMembers = 16;
    // Rooms alive at once, over every game version.
    std::size_t mMaxRooms = 10000;
    // Events a room's log keeps for rejoins and spectators; a room that passes it can no longer be rejoined
    // or watched, and its log is freed. A spectator gets the whole log at once, so its frames (about 110 to
    // 140 bytes an event) must fit in the server's send queue of one client (1 MiB by default).
    std::size_t mMaxLoggedEvents = 6000;
    double mMaxGraceSeconds = 300.0;
    std::size_t mMaxSpectators = 32;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
