/*
 * Writes the messages that pass the category switches, to a replaceable sink or else to stderr.
 * The inline gate in the header tests the category's flag and only then calls Emit, which looks at
 * the sink for each message, so a changed sink applies from the next one. Names and colours come
 * from one table indexed by the category's number.
 */
#include "platform/DebugLog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>

#include <unistd.h>

namespace Qel::Kestrav::Vantora::Platform {

namespace {

struct CategoryInfo {
    std::string_view mName;
    LogColour mColour;
};

// Rows stand in the order of the LogCategory enumerators, because InfoOf uses the enumerator's
// value as the index.
constexpr std::array<CategoryInfo, DebugLog::kCategoryCount> kCategories = {{
    {"Network", {0.3F, 0.5F, 1.0F}},
    {"CallQueue", {1.0F, 0.0F, 0.0F}},
    {"GameEvents", {0.5F, 1.0F, 0.5F}},
    {"Auction", {0.0F, 0.0F, 1.0F}},
    {"Features", {0.0F, 1.0F, 1.0F}},
    {"Interface", {1.0F, 0.92F, 0.016F}},
    {"SpecialCards", {0.5F, 0.5F, 0.5F}},
    {"AI", {1.0F, 0.0F, 1.0F}},
}};

const CategoryInfo* InfoOf(LogCategory category) {
    const auto index = static_cast<std::size_t>(category);
    return index < kCategories.size() ? &kCategories[index] : nullptr;
}

// Clamping comes first so that the result stays within 0 to 255; 0.92 gives 234.6 and rounds to
// 235.
int ColourByte(float channel) {
    return static_cast<int>(std::lround(std::clamp(channel, 0.0F, 1.0F) * 255.0F));
}

void WriteToStderr(LogCategory category, std::string_view message) {
    std::string line;
    // The additions need at most 39 bytes: 19 for the colour code, 15 for "[SpecialCards] ", 4 for
    // the reset and 1 for the newline.
    line.reserve(message.size() + 40);
    const bool colour = isatty(fileno(stderr)) == 1;
    if (colour) {
        const LogColour c = DebugLog::ColourOf(category);
        line += "\x1b[38;2;" + std::to_string(ColourByte(c.r)) + ';' + std::to_string(ColourByte(c.g)) + ';' +
                std::to_string(ColourByte(c.b)) + 'm';
    }
    line += '[';
    line += DebugLog::NameOf(category);
    line += "] ";
    line += message;
    if (colour) {
        line += "\x1b[0m";
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

// A function-local static is built on first use, so code that logs during static initialisation
// still finds a constructed sink.
LogSink& Sink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void DebugLog::SetEnabled(LogCategory category, bool enabled) {
    const auto index = static_cast<std::size_t>(category);
    if (index < kCategoryCount) {
        mEnabled[index] = enabled;
    }
}

void DebugLog::SetAllEnabled(bool enabled) {
    mEnabled.fill(enabled);
}

LogColour DebugLog::ColourOf(LogCategory category) {
    const CategoryInfo* info = InfoOf(category);
    return info ? info->mColour : LogColour{1.0F, 1.0F, 1.0F};
}

std::string_view DebugLog::NameOf(LogCategory category) {
    const CategoryInfo* info = InfoOf(category);
    return info ? info->mName : std::string_view("Unknown");
}

void DebugLog::SetSink(LogSink sink) {
    Sink() = std::move(sink);
}

void DebugLog::Emit(LogCategory category, std::string_view message) {
    if (const LogSink& sink = Sink()) {
        sink(category, message);
    } else {
        WriteToStderr(category, message);
    }
}

}  // namespace Qel::Kestrav::Vantora::Platform
