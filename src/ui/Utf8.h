#pragma once

#include <cstddef>
#include <string_view>

namespace Qel::Kestrav::Vantora::Ui::Utf8 {

// Continuation bytes (10xxxxxx) never start a character.
inline bool StartsCharacter(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
}

inline std::size_t CountCharacters(std::string_view text) {
    std::size_t count = 0;
    for (const char byte : text) {
        count += StartsCharacter(byte) ? 1 : 0;
    }
    return count;
}

// The byte length of the character starting at offset.
inline std::size_t CharacterLength(std::string_view text, std::size_t offset) {
    std::size_t end = offset + 1;
    while (end < text.size() && !StartsCharacter(text[end])) {
        ++end;
    }
    return end - offset;
}

// The byte offset where the last character of text starts (0 for empty text).
inline std::size_t LastCharacterStart(std::string_view text) {
    std::size_t start = text.size();
    while (start > 0) {
        --start;
        if (StartsCharacter(text[start])) {
            break;
        }
    }
    return start;
}

}  // namespace Qel::Kestrav::Vantora::Ui::Utf8
