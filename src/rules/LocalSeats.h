#pragma once

#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora {

struct PlayerProfile;

// The guest pictures the game ships, "guest0" to "guest23".
inline constexpr int kGuestPictureCount = 24;
std::string GuestPicture(int number);

// One seat of a pass-the-device game, as the participant screen sets it up.
struct LocalSeat {
    std::string mName;
    std::string mPicture;
    bool mIsComputer = false;
};

// The seats a pass-the-device game of `count` starts from: the profile's name and picture for the first,
// then people with names and guest pictures of their own, none of them the profile's.
std::vector<LocalSeat> DefaultLocalSeats(const PlayerProfile& profile, int count);

// The guest picture after `picture` that no other seat of `seats` shows, `picture` itself when none is free.
std::string NextFreePicture(const std::vector<LocalSeat>& seats, int seat);

}  // namespace Qel::Kestrav::Vantora
