#include "platform/HexText.h"

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace Qel::Kestrav::Vantora::Platform {
namespace {

TEST(HexTextTest, WritesTwoLowercaseDigitsAByteHighDigitFirst) {
    const struct {
        std::vector<unsigned char> mBytes;
        std::string mText;
    } cases[] = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0F, 0xF0}, "0ff0"},
        {{0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, "0123456789abcdef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HexText(c.mBytes), c.mText);
    }
}

// A state hash travels as this text between devices, so the digit order is part of the wire form.
TEST(HexTextTest, WritesAWholeNumberAsSixteenDigitsMostSignificantFirst) {
    EXPECT_EQ(HexText(std::uint64_t{0}), "0000000000000000");
    EXPECT_EQ(HexText(std::uint64_t{0x1F}), "000000000000001f");
    EXPECT_EQ(HexText(std::uint64_t{0x0123456789ABCDEF}), "0123456789abcdef");
    EXPECT_EQ(HexText(~std::uint64_t{0}), "ffffffffffffffff");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
