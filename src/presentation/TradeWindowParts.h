#pragma once

#include <algorithm>
#include <cstdint>

#include "dealings/TradeController.h"
#include "ui/Color.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// What the two trade windows draw alike.

// The trade controller's colours are fractions; the view tree's are bytes.
inline Ui::Color ColourOf(const TradeController::Colour& colour) {
    const auto channel = [](float value) {
        return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return Ui::Color{channel(colour.mR), channel(colour.mG), channel(colour.mB), channel(colour.mA)};
}

inline Ui::Label& AddTradeLabel(Ui::View& parent, const char* name, Ui::Vec2 position, Ui::Vec2 size,
                                float fontSize, bool bold, Ui::Color colour) {
    Ui::Label& label = parent.Add<Ui::Label>(name);
    label.SetPosition(position);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetBold(bold);
    label.SetColor(colour);
    return label;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
