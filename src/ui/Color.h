#pragma once

#include <cstdint>

namespace Qel::Kestrav::Vantora::Ui {

struct Color {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;
    std::uint8_t a = 255;

    // rgb as 0xRRGGBB.
    static Color Hex(std::uint32_t rgb, std::uint8_t alpha = 255);
    // The same colour with its alpha multiplied by factor (clamped to 0..1).
    Color WithAlpha(float factor) const;

    friend bool operator==(Color, Color) = default;
};

}  // namespace Qel::Kestrav::Vantora::Ui
