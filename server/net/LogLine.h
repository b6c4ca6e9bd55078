#pragma once

#include <string_view>

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora::Net {

// One JSON object per line on standard output ({"time", "level", "event", ...fields}), flushed at once so
// that a supervisor or a test reading the stream sees each line as it happens.
void LogLine(std::string_view level, std::string_view event,
             nlohmann::json fields = nlohmann::json::object());

}  // namespace Qel::Kestrav::Vantora::Net
