/*
 * Keeps a value inside a range and maps pointer positions to it. Presses and drags both go through
 * SetFromPoint, which uses SetValue for clamping and then notifies the handler; direct SetValue
 * calls do not notify.
 */
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Qel::Kestrav::Vantora::Ui {

Slider::Slider(std::string name) : View(std::move(name)) {}

std::unique_ptr<View> Slider::Clone() const {
    std::unique_ptr<Slider> copy(new Slider(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void Slider::SetRange(float min, float max) {
    if (std::isnan(min) || std::isnan(max)) {
        return;
    }
    if (min > max) {
        std::swap(min, max);
    }
    mMin = min;
    mMax = max;
    // Unconditional, because Fraction can shift although the value stays the same.
    Changed();
    SetValue(mValue);
}

void Slider::SetValue(float value) {
    if (std::isnan(value)) {
        return;
    }
    const float clamped = std::clamp(value, mMin, mMax);
    if (clamped != mValue) {
        mValue = clamped;
        Changed();
    }
}

float Slider::Fraction() const {
    // Guards the division when both bounds are equal.
    return mMax > mMin ? (mValue - mMin) / (mMax - mMin) : 0.0f;
}

void Slider::SetOnChanged(ValueChanged handler) {
    mOnChanged = std::move(handler);
}

void Slider::PointerPressed(Vec2 local) {
    SetFromPoint(local);
}

void Slider::Dragged(Vec2 local) {
    SetFromPoint(local);
}

void Slider::SetFromPoint(Vec2 local) {
    const float width = Size().x;
    // local.x counts from the centre: at width 200, x = 50 gives 150 / 200 = 0.75.
    const float fraction = width > 0 ? std::clamp((local.x + width / 2) / width, 0.0f, 1.0f) : 0.0f;
    const float before = mValue;
    SetValue(mMin + fraction * (mMax - mMin));
    // Dragging on past an end leaves the value as it is, so the handler is not called again.
    if (mValue != before && mOnChanged) {
        // A copy: the handler may destroy the slider.
        ValueChanged handler = mOnChanged;
        handler(mValue);
    }
}

void Slider::AppendDump(std::string& line) const {
    line += " value=";
    AppendNumber(line, mValue);
}

}  // namespace Qel::Kestrav::Vantora::Ui
