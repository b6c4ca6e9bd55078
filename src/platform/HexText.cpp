/*
 * Turns bytes into hexadecimal text; the integer overload splits its value into bytes and passes
 * them to the span overload.
 */
#include "platform/HexText.h"

#include <array>

namespace Qel::Kestrav::Vantora::Platform {

std::string HexText(std::span<const unsigned char> bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const unsigned char byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

std::string HexText(std::uint64_t value) {
    std::array<unsigned char, 8> bytes{};
    // Filling from the last byte backwards makes the text independent of the host's byte order:
    // 0x1F gives fourteen zeros, then "1f".
    for (std::size_t k = bytes.size(); k-- > 0; value >>= 8) {
        bytes[k] = static_cast<unsigned char>(value & 0xFF);
    }
    return HexText(bytes);
}

}  // namespace Qel::Kestrav::Vantora::Platform
