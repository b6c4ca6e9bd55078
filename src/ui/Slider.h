#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

using ValueChanged = std::function<void(float value)>;

// A value in a range, set by pressing or dragging along the slider's width (in its own rotated and scaled
// frame: the left edge is the minimum).
class Slider : public View {
public:
    explicit Slider(std::string name = {});

    std::string_view KindName() const override { return "Slider"; }
    std::unique_ptr<View> Clone() const override;

    // The bounds are swapped when given the wrong way round; the value is clamped into them.
    void SetRange(float min, float max);
    float Min() const { return mMin; }
    float Max() const { return mMax; }
    // Clamped into the range; does not call the changed handler, which reports the pointer's changes.
    void SetValue(float value);
    float Value() const { return mValue; }
    // Where the value lies in the range, 0..1 (0 for an empty range).
    float Fraction() const;
    void SetOnChanged(ValueChanged handler);

protected:
    Slider(const Slider&) = default;
    bool AcceptsPointer() const override { return true; }
    bool CapturesDrag() const override { return true; }
    void PointerPressed(Vec2 local) override;
    void Dragged(Vec2 local) override;
    void AppendDump(std::string& line) const override;

private:
    void SetFromPoint(Vec2 local);

    float mMin = 0;
    float mMax = 1;
    float mValue = 0;
    ValueChanged mOnChanged;
};

}  // namespace Qel::Kestrav::Vantora::Ui
