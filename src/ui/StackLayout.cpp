/*
 * Places shown children top to bottom in two passes over the same list: the first adds up heights
 * to size the view, the second sets positions. The setters only store a value and mark the layout
 * dirty, so several changes cost one Arrange().
 */
#include "ui/StackLayout.h"

#include <utility>

namespace Qel::Kestrav::Vantora::Ui {

StackLayout::StackLayout(std::string name) : View(std::move(name)) {}

std::unique_ptr<View> StackLayout::Clone() const {
    std::unique_ptr<StackLayout> copy(new StackLayout(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void StackLayout::SetSpacing(float spacing) {
    mSpacing = spacing;
    MarkLayoutDirty();
}

void StackLayout::SetPadding(float padding) {
    mPadding = padding;
    MarkLayoutDirty();
}

void StackLayout::SetAlignment(HAlign alignment) {
    mAlignment = alignment;
    MarkLayoutDirty();
}

void StackLayout::Arrange() {
    float height = 2 * mPadding;
    int shown = 0;
    for (const auto& child : Children()) {
        if (child->IsShown()) {
            height += child->Size().y + (shown > 0 ? mSpacing : 0);
            ++shown;
        }
    }
    SetSize({Size().x, height});

    const float halfWidth = Size().x / 2;
    // Positions are centre offsets, so the top edge is -height / 2. With padding 10, spacing 5 and
    // children 20 and 30 tall, height is 75, top starts at -27.5 and the centres land at -17.5 and
    // 12.5.
    float top = -height / 2 + mPadding;
    for (const auto& child : Children()) {
        if (!child->IsShown()) {
            continue;
        }
        const Vec2 size = child->Size();
        const float x = mAlignment == HAlign::Left    ? -halfWidth + mPadding + size.x / 2
                        : mAlignment == HAlign::Right ? halfWidth - mPadding - size.x / 2
                                                      : 0;
        child->SetPosition({x, top + size.y / 2});
        top += size.y + mSpacing;
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
