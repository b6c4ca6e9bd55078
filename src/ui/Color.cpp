/*
 * Unpacks colours from integers and scales their alpha.
 */
#include "ui/Color.h"

#include <algorithm>
#include <cmath>

namespace Qel::Kestrav::Vantora::Ui {

// Bits above the low 24 are ignored.
Color Color::Hex(std::uint32_t rgb, std::uint8_t alpha) {
    return {static_cast<std::uint8_t>((rgb >> 16) & 0xFF), static_cast<std::uint8_t>((rgb >> 8) & 0xFF),
            static_cast<std::uint8_t>(rgb & 0xFF), alpha};
}

Color Color::WithAlpha(float factor) const {
    // NaN is caught first, as clamp would let it through. Alpha 255 at 0.5 rounds to 128.
    const float clamped = std::isnan(factor) ? 0.0f : std::clamp(factor, 0.0f, 1.0f);
    Color result = *this;
    result.a = static_cast<std::uint8_t>(std::lround(a * clamped));
    return result;
}

}  // namespace Qel::Kestrav::Vantora::Ui
