#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace Qel::Kestrav::Vantora::Rooms {

// The argument types a remote call can carry; custom properties of rooms and members use the same values.
using Value = std::variant<int, bool, std::string, std::vector<int>>;

// Keyed by property name; std::map keeps every listing in one order on every device.
using PropertyTable = std::map<std::string, Value>;

}  // namespace Qel::Kestrav::Vantora::Rooms
