/*
 * Builds one JSON line from a UTC time, a level, an event and the caller's fields, and writes it
 * under a lock so that lines from several threads do not mix.
 */
#include "net/LogLine.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

namespace Qel::Kestrav::Vantora::Net {
namespace {

std::string UtcNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    // The remainder keeps the part below one second: 5123 milliseconds give 123.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900,
                  parts.tm_mon + 1, parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec,
                  static_cast<int>(millis));
    return text;
}

}  // namespace

void LogLine(std::string_view level, std::string_view event, nlohmann::json fields) {
    nlohmann::json line{{"time", UtcNow()}, {"level", level}, {"event", event}};
    // Equal names are overwritten, so a field called "level" replaces the argument; fields that
    // are not an object are ignored.
    if (fields.is_object()) {
        line.update(fields);
    }
    const std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    static std::mutex guard;
    std::lock_guard lock(guard);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

}  // namespace Qel::Kestrav::Vantora::Net
