/*
 * Keeps the turn and bid lengths as two separate decimal texts; reading parses each on its own and
 * leaves ranges and defaults to TimerLengths::Checked.
 */
#include "services/config/TimerSettings.h"

#include <charconv>
#include <optional>
#include <string>

namespace Qel::Kestrav::Vantora::Services {
namespace {

std::optional<int> WholeNumber(const std::string& text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up: "30s" yields 30 but stops at the s, so it counts as no
    // number.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

TimerLengths TimerSettings::Read(const Platform::PreferenceStore* store) {
    if (store == nullptr) {
        return {};
    }
    return TimerLengths::Checked(WholeNumber(store->GetString(kTurnKey)),
                                 WholeNumber(store->GetString(kBidKey)));
}

Platform::Status TimerSettings::Write(Platform::PreferenceStore& store, const TimerLengths& lengths) {
    // A failed first write returns before the bid length is touched.
    if (Platform::Status written = store.SetString(kTurnKey, std::to_string(lengths.mTurnSeconds));
        !written) {
        return written;
    }
    return store.SetString(kBidKey, std::to_string(lengths.mBidSeconds));
}

}  // namespace Qel::Kestrav::Vantora::Services
