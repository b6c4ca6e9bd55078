#pragma once

#include <vector>

#include "platform/PreferenceStore.h"
#include "platform/Result.h"
#include "rules/LocalSeats.h"

namespace Qel::Kestrav::Vantora::Services {

// The seats after the first of the last pass-the-device game set up on this device, so that the same people
// find their names again: a JSON list of {"name", "picture", "computer"} in the preference store. The first
// seat is the profile's and is not kept.
struct PassDeviceSeatSettings {
    static constexpr const char* kKey = "PassDeviceSeats";
    // Sixteen characters of four bytes each, the most a seat's name field takes.
    static constexpr std::size_t kMaxNameBytes = 64;

    // Fills `seats` from the second on with what was kept; an entry that is missing or not of the shape
    // above leaves its seat as it was, and a picture the game does not have keeps the seat's own.
    static void Read(const Platform::PreferenceStore* store, std::vector<LocalSeat>& seats);
    static Platform::Status Write(Platform::PreferenceStore& store, const std::vector<LocalSeat>& seats);
};

}  // namespace Qel::Kestrav::Vantora::Services
