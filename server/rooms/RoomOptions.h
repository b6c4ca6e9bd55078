#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Rooms {

struct RoomOptions {
    // The service generates a free name when absent.
    std::optional<std::string> mName;
    int mMaxMembers = 2;
    bool mVisible = true;
    bool mOpen = true;
    PropertyTable mProperties;
    // The keys of mProperties that the lobby listing shows; random join may filter on any property.
    std::vector<std::string> mLobbyProperties;
    // Once its match has begun, how long a member whose connection dropped keeps its seat for a rejoin;
    // 0: it leaves at once, as a member without a running match always does.
    double mGraceSeconds = 60.0;
    // Whether clients may watch the running match without a seat.
    bool mSpectators = false;
};

// A random join takes the oldest visible, open room with space whose properties hold every expected
// key with an equal value and, when mMaxMembers is not 0, whose maximum equals it.
struct RandomJoinFilter {
    PropertyTable mExpectedProperties;
    int mMaxMembers = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
