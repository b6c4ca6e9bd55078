#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/Alignment.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// Stacks its shown children top to bottom by their sizes and fits its own height to them (its centre
// stays put). It re-arranges in the next layout pass after children come, go, show, hide or resize.
class StackLayout : public View {
public:
    explicit StackLayout(std::string name = {});

    std::string_view KindName() const override { return "StackLayout"; }
    std::unique_ptr<View> Clone() const override;

    // Between neighbouring children.
    void SetSpacing(float spacing);
    float Spacing() const { return mSpacing; }
    // Around the stack on every side.
    void SetPadding(float padding);
    float Padding() const { return mPadding; }
    // Where children sit across the stack's width.
    void SetAlignment(HAlign alignment);
    HAlign Alignment() const { return mAlignment; }

protected:
    StackLayout(const StackLayout&) = default;
    void Arrange() override;

private:
    float mSpacing = 0;
    float mPadding = 0;
    HAlign mAlignment = HAlign::Center;
};

}  // namespace Qel::Kestrav::Vantora::Ui
