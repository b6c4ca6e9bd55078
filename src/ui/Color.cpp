/*
 * Computes on 8-bit colour channels, through floats where it scales or mixes, rounding back to
 * bytes; ContrastRatio builds on Luminance, and no call keeps state.
 */
#include "ui/Color.h"

#include <algorithm>
#include <cmath>

namespace Qel::Kestrav::Vantora::Ui {

Color Color::Hex(std::uint32_t rgb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
            static_cast<std::uint8_t>(rgb & 0xFF), alpha};
}

Color Color::WithAlpha(float factor) const {
    // std::clamp passes NaN through, and rounding NaN to an integer is unspecified, so NaN becomes
    // fully transparent.
    const float clamped = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
    Color result = *this;
    result.a = static_cast<std::uint8_t>(std::lround(a * clamped));
    return result;
}

Color Blend(Color top, Color below) {
    // White at alpha 128 over black: 128 / 255 is 0.502, so each channel becomes 0 + 255 * 0.502,
    // rounded to 128.
    const float alpha = static_cast<float>(top.a) / 255.0f;
    const auto mix = [alpha](std::uint8_t over, std::uint8_t under) {
        return static_cast<std::uint8_t>(std::lround(
            static_cast<float>(under) + (static_cast<float>(over) - static_cast<float>(under)) * alpha));
    };
    return {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), 255};
}

float Luminance(Color color) {
    const auto linear = [](std::uint8_t channel) {
        const float c = static_cast<float>(channel) / 255.0f;
        // Undoes the sRGB curve, because the weights below apply to linear light.
        return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(color.r) + 0.7152f * linear(color.g) + 0.0722f * linear(color.b);
}

float ContrastRatio(Color first, Color second) {
    const float a = Luminance(first);
    const float b = Luminance(second);
    return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f);
}

}  // namespace Qel::Kestrav::Vantora::Ui
