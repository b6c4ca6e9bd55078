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
};

}  // namespace Qel::Kestrav::Vantora::Rooms
