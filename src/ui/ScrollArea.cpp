/*
 * Moves one content view up and down behind a clipping window. The scroll state is a fraction of
 * the hidden height, and PlaceContent turns it into a position whenever the fraction, content or
 * layout changes.
 */
#include "ui/ScrollArea.h"

#include <algorithm>
#include <cmath>

namespace Qel::Kestrav::Vantora::Ui {

ScrollArea::ScrollArea(std::string name) : View(std::move(name)) {
    SetClipsChildren(true);
    InstallContent(std::make_unique<View>("Content"));
}

std::unique_ptr<View> ScrollArea::Clone() const {
    std::unique_ptr<ScrollArea> copy(new ScrollArea(*this));
    CloneChildrenInto(*copy);
    const auto& children = Children();
    const auto ours =
        std::find_if(children.begin(), children.end(),
                     [this](const std::unique_ptr<View>& child) { return child.get() == mContent; });
    // The copied pointer still names the source's content; the clone sits at the same index.
    copy->mContent = copy->Children()[static_cast<std::size_t>(ours - children.begin())].get();
    return copy;
}

void ScrollArea::InstallContent(std::unique_ptr<View> content) {
    if (mContent) {
        mContent->Detach();
    }
    mContent = &Adopt(std::move(content));
    PlaceContent();
}

float ScrollArea::ScrollRange() const {
    // Zero when the content fits, which pins it to the top.
    return std::max(0.0f, mContent->Size().y - Size().y);
}

void ScrollArea::PlaceContent() {
    const float areaHeight = Size().y;
    const float contentHeight = mContent->Size().y;
    // Positions are centres: an area of 200, content of 500 and fraction 0.5 give -100 + 250 - 150
    // = 0.
    mContent->SetPosition({0, -areaHeight / 2 + contentHeight / 2 - mFraction * ScrollRange()});
}

void ScrollArea::SetScrollFraction(float fraction) {
    // std::clamp would let NaN through.
    mFraction = std::isnan(fraction) ? 0.0f : std::clamp(fraction, 0.0f, 1.0f);
    PlaceContent();
}

void ScrollArea::DragStarted(Vec2 local) {
    mDragStartY = local.y;
    // Drags are measured from this start, so rounding does not build up.
    mDragStartOffset = mFraction * ScrollRange();
}

void ScrollArea::Dragged(Vec2 local) {
    const float range = ScrollRange();
    if (range > 0) {
        // Content follows the finger: dragging up shows what lies further down.
        SetScrollFraction((mDragStartOffset - (local.y - mDragStartY)) / range);
    }
}

void ScrollArea::Arrange() {
    if (mContent->Size().x != Size().x) {
        mContent->SetSize({Size().x, mContent->Size().y});
        // The content was arranged before this area; a new width may change its height.
        mContent->UpdateLayout();
    }
    // Needed even at an unchanged width, as either height may differ.
    PlaceContent();
}

void ScrollArea::AppendDump(std::string& line) const {
    line += " scroll=";
    AppendNumber(line, mFraction);
}

}  // namespace Qel::Kestrav::Vantora::Ui
