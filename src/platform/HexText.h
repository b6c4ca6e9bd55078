#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace Qel::Kestrav::Vantora::Platform {

// Two lowercase hexadecimal digits a byte, the high digit first.
std::string HexText(std::span<const unsigned char> bytes);
// Sixteen lowercase hexadecimal digits, the most significant first.
std::string HexText(std::uint64_t value);

}  // namespace Qel::Kestrav::Vantora::Platform
