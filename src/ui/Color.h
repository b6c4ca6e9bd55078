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

// The colour that drawing `top` at its alpha over the opaque `below` leaves.
Color Blend(Color top, Color below);
// Relative luminance of the colour's red, green and blue (alpha ignored), 0 for black to 1 for white.
float Luminance(Color color);
// The legibility measure of text on a background: 1 for equal luminance up to 21 for black on white.
float ContrastRatio(Color first, Color second);

}  // namespace Qel::Kestrav::Vantora::Ui
