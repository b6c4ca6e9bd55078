#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Qel::Kestrav::Vantora::Fuzz {

// Reads choices out of a fuzzer's bytes; once they run out every choice reads as zero or empty.
class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : mData(data), mSize(size) {}

    bool Empty() const { return mOffset >= mSize; }
    std::uint8_t Byte() { return Empty() ? 0 : mData[mOffset++]; }
    // A number in [low, high], from as many bytes as the span needs.
    int Between(int low, int high) {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
        std::uint64_t value = 0;
        for (std::uint64_t reach = 1; reach < span; reach <<= 8) {
            value = (value << 8) | Byte();
        }
        return static_cast<int>(low + static_cast<std::int64_t>(value % span));
    }
    bool Flag() { return (Byte() & 1) != 0; }
    // Up to `limit` bytes, ending early at a zero byte (which is used up).
    std::string Text(std::size_t limit) {
        std::string text;
        while (!Empty() && text.size() < limit) {
            const char c = static_cast<char>(Byte());
            if (c == '\0') {
                break;
            }
            text += c;
        }
        return text;
    }
    std::string_view Rest() {
        const std::string_view rest(reinterpret_cast<const char*>(mData) + mOffset, mSize - mOffset);
        mOffset = mSize;
        return rest;
    }

private:
    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mOffset = 0;
};

}  // namespace Qel::Kestrav::Vantora::Fuzz
