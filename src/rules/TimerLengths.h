#pragma once

#include <optional>

namespace Qel::Kestrav::Vantora {

// How long a turn and one bidder's bid turn last in a timed game, in whole seconds. The host of a game
// chooses them; every device of a match takes them from its room and checks them alike, so that all of
// them count the same lengths.
struct TimerLengths {
    static constexpr int kDefaultTurnSeconds = 60;
    static constexpr int kDefaultBidSeconds = 15;
    static constexpr int kMinTurnSeconds = 15;
    static constexpr int kMaxTurnSeconds = 300;
    static constexpr int kMinBidSeconds = 5;
    static constexpr int kMaxBidSeconds = 60;

    int mTurnSeconds = kDefaultTurnSeconds;
    int mBidSeconds = kDefaultBidSeconds;

    // Each length that is absent or out of its range gives its default.
    static constexpr TimerLengths Checked(std::optional<int> turnSeconds, std::optional<int> bidSeconds) {
        const auto within = [](std::optional<int> value, int low, int high, int fallback) {
            return value && *value >= low && *value <= high ? *value : fallback;
        };
        return {within(turnSeconds, kMinTurnSeconds, kMaxTurnSeconds, kDefaultTurnSeconds),
                within(bidSeconds, kMinBidSeconds, kMaxBidSeconds, kDefaultBidSeconds)};
    }
    bool operator==(const TimerLengths&) const = default;
};

}  // namespace Qel::Kestrav::Vantora
