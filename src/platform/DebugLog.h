#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <string_view>

namespace Qel::Kestrav::Vantora::Platform {

enum class LogCategory { Network, CallQueue, GameEvents, Auction, Features, Interface, SpecialCards, AI };

struct LogColour {
    float r, g, b;
};

using LogSink = std::function<void(LogCategory, std::string_view)>;

// The one process-wide gate of the debug log. A message to a disabled category costs the flag check only;
// callers that build expensive messages check IsEnabled() first.
class DebugLog {
public:
    static constexpr std::size_t kCategoryCount = 8;

    static void Write(LogCategory category, std::string_view message) {
        if (IsEnabled(category)) {
            Emit(category, message);
        }
    }

    static bool IsEnabled(LogCategory category) {
        const auto index = static_cast<std::size_t>(category);
        return index < kCategoryCount && mEnabled[index];
    }
    static void SetEnabled(LogCategory category, bool enabled);
    static void SetAllEnabled(bool enabled);
    // Every category on except the interface, as at start.
    static void RestoreDefaults() { mEnabled = kDefaultEnabled; }

    static LogColour ColourOf(LogCategory category);
    static std::string_view NameOf(LogCategory category);

    // An empty sink restores the default: one line per message on stderr, "[Name] message", coloured
    // only when stderr is a terminal.
    static void SetSink(LogSink sink);

private:
    static void Emit(LogCategory category, std::string_view message);

    static constexpr std::array<bool, kCategoryCount> kDefaultEnabled = {true, true,  true, true,
                                                                         true, false, true, true};
    inline static std::array<bool, kCategoryCount> mEnabled = kDefaultEnabled;
};

}  // namespace Qel::Kestrav::Vantora::Platform
