/*
 * Builds the default seats for a game shared on one device and finds a seat a picture that no
 * other seat shows. The first seat comes from the profile; the others draw on a fixed list of
 * names and on numbered guest pictures, passing over what the profile already uses.
 */
#include "rules/LocalSeats.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

// Short, easy to tell apart at a glance, and kept to one word so that they fit a seat's tab.
constexpr std::array<std::string_view, 6> kSeatNames = {"Robin", "Sasha", "Alex", "Kim", "Jules", "Noor"};

// Ignores case; names of different lengths never match, as equal is given both ends.
bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool IsTaken(const std::vector<LocalSeat>& seats, int except, const std::string& picture) {
    for (int k = 0; k < static_cast<int>(seats.size()); ++k) {
        if (k != except && seats[static_cast<std::size_t>(k)].mPicture == picture) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::string GuestPicture(int number) {
    return "guest" + std::to_string(number);
}

std::vector<LocalSeat> DefaultLocalSeats(const PlayerProfile& profile, int count) {
    std::vector<LocalSeat> seats;
    seats.push_back({profile.name, profile.photo, false});
    std::size_t nextName = 0;
    int nextPicture = 0;
    while (static_cast<int>(seats.size()) < count) {
        // For a profile named "kim" the other seats become Robin, Sasha, Alex, Jules and Noor, so
        // six seats still have distinct names.
        while (nextName < kSeatNames.size() && SameName(kSeatNames[nextName], profile.name)) {
            ++nextName;
        }
        while (nextPicture < kGuestPictureCount && GuestPicture(nextPicture) == profile.photo) {
            ++nextPicture;
        }
        seats.push_back({std::string(kSeatNames[nextName % kSeatNames.size()]),
                         GuestPicture(nextPicture % kGuestPictureCount), false});
        ++nextName;
        ++nextPicture;
    }
    return seats;
}

std::string NextFreePicture(const std::vector<LocalSeat>& seats, int seat) {
    const std::string& current = seats[static_cast<std::size_t>(seat)].mPicture;
    // Stays -1 when the current picture is not a guest one, which makes guest 0 the first
    // candidate below.
    int start = -1;
    for (int k = 0; k < kGuestPictureCount; ++k) {
        if (GuestPicture(k) == current) {
            start = k;
        }
    }
    // Starts after the current picture and wraps round. IsTaken ignores this seat, so a guest
    // picture nobody else uses can come back on the last step.
    for (int step = 1; step <= kGuestPictureCount; ++step) {
        const std::string candidate = GuestPicture((start + step) % kGuestPictureCount);
        if (!IsTaken(seats, seat, candidate)) {
            return candidate;
        }
    }
    // Reached only when other seats hold every guest picture.
    return current;
}

}  // namespace Qel::Kestrav::Vantora
