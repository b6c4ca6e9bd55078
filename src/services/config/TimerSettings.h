#pragma once

#include "platform/PreferenceStore.h"
#include "platform/Result.h"
#include "rules/TimerLengths.h"

namespace Qel::Kestrav::Vantora::Services {

// The lengths of turns and bids this device hosts with (the rooms it creates, the timed games it plays
// alone), as the preference store keeps them: whole seconds as decimal text.
struct TimerSettings {
    static constexpr const char* kTurnKey = "TurnSeconds";
    static constexpr const char* kBidKey = "BidSeconds";

    // A value that is missing, not a whole number or out of its range gives its default.
    static TimerLengths Read(const Platform::PreferenceStore* store);
    static Platform::Status Write(Platform::PreferenceStore& store, const TimerLengths& lengths);
};

}  // namespace Qel::Kestrav::Vantora::Services
