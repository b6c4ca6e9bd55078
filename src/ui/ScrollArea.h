#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// Shows a window onto its Content(), which may be taller than the area; a vertical drag scrolls it. Taps on
// the content's views still work while the pointer has not moved further than a tap allows.
class ScrollArea : public View {
public:
    explicit ScrollArea(std::string name = {});

    std::string_view KindName() const override { return "ScrollArea"; }
    std::unique_ptr<View> Clone() const override;

    // Made by the area, as wide as the area; its height is whatever it is given (or fits itself to, as a
    // StackLayout does).
    View& Content() { return *mContent; }
    const View& Content() const { return *mContent; }
    // Replaces the content with a new, empty T (for instance a StackLayout); the old content is destroyed.
    template <class T, class... Args>
    T& MakeContent(Args&&... args) {
        auto content = std::make_unique<T>(std::forward<Args>(args)...);
        T& made = *content;
        InstallContent(std::move(content));
        return made;
    }

    // Clamped to 0..1: 0 puts the content's top at the area's top, 1 its bottom at the area's bottom.
    // Content shorter than the area stays at the top.
    void SetScrollFraction(float fraction);
    float ScrollFraction() const { return mFraction; }

protected:
    ScrollArea(const ScrollArea&) = default;
    bool AcceptsPointer() const override { return true; }
    bool CapturesDrag() const override { return true; }
    void DragStarted(Vec2 local) override;
    void Dragged(Vec2 local) override;
    void Arrange() override;
    void AppendDump(std::string& line) const override;

private:
    void InstallContent(std::unique_ptr<View> content);
    float ScrollRange() const;
    void PlaceContent();

    View* mContent = nullptr;
    float mFraction = 0;
    float mDragStartY = 0;
    float mDragStartOffset = 0;
};

}  // namespace Qel::Kestrav::Vantora::Ui
