#pragma once

#include <string>
#include <vector>

#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Rooms {

struct Member {
    int mActor = 0;
    std::string mNickname;
    PropertyTable mProperties;
    // Its connection dropped during the match; the seat waits for a rejoin until the grace time ends.
    bool mAway = false;
};

// A room as one client sees it: members in actor order (which is join order).
struct RoomState {
    std::string mName;
    int mMaxMembers = 0;
    bool mVisible = true;
    bool mOpen = true;
    PropertyTable mProperties;
    std::vector<std::string> mLobbyProperties;
    std::vector<Member> mMembers;
    int mMasterActor = 0;
    // The actor number of the client the state was made for; 0 for a spectator.
    int mLocalActor = 0;
    double mGraceSeconds = 0.0;
    bool mSpectators = false;
    // Set by the call that began the match: the members' actors then, in actor order (their seats).
    bool mMatchRunning = false;
    std::vector<int> mMatchActors;
};

// One line of the lobby listing: only the lobby-listed properties are shown.
struct RoomInfo {
    std::string mName;
    int mMemberCount = 0;
    int mMaxMembers = 0;
    bool mOpen = true;
    PropertyTable mLobbyProperties;
    int mSpectatorCount = 0;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
