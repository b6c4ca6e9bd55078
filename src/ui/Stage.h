#pragma once

#include <vector>

#include <map>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Scheduler.h"
#include "ui/Animator.h"
#include "ui/Geometry.h"
#include "ui/TextMetrics.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

class InputField;

// The root of one screen. Canvas units are those of a 1080 x 1920 portrait reference stretched to the
// window's aspect; canvas coordinates have their origin at the canvas centre (Root's centre), y down.
// Input arrives in window pixels.
class Stage {
public:
    static constexpr float kReferenceWidth = 1080;
    static constexpr float kReferenceHeight = 1920;
    // How far, in canvas units, a press may wander and still be a tap.
    static constexpr float kTapSlop = 20;

    Stage(Platform::Scheduler& scheduler, const TextMetrics& metrics);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    // Sized to the canvas.
    View& Root() { return *mRoot; }
    const View& Root() const { return *mRoot; }
    Animator& Animate() { return mAnimator; }
    Platform::Scheduler& Clock() const { return mScheduler; }
    const TextMetrics& Metrics() const { return mMetrics; }

    // A window taller than 9:16 gets a canvas 1080 wide and as tall as its aspect needs; a wider one a
    // canvas 1920 tall and as wide as needed. Sizes that are not positive are ignored.
    void SetWindowSize(int width, int height);
    Vec2 WindowSize() const { return mWindowSize; }
    Vec2 CanvasSize() const { return mCanvasSize; }
    // Window pixels per canvas unit.
    float CanvasScale() const { return mCanvasScale; }
    Vec2 WindowToCanvas(Vec2 window) const;
    Vec2 CanvasToWindow(Vec2 canvas) const;

    // A press and release close together on the same view is a tap of the topmost view there that takes
    // input. A drag goes to the pressed view if it takes drags, else (once it is too far for a tap) to the
    // nearest enclosing view that does.
    void PointerDown(Vec2 window);
    void PointerMove(Vec2 window);
    void PointerUp(Vec2 window);
    void Tap(Vec2 window);
    // The topmost shown, not fully transparent view taking input at that point, after a layout pass.
    View* HitTest(Vec2 window);

    void SetOnBack(std::function<void()> handler);
    void Back();

    // Typing goes to the focused field; a press anywhere else takes the focus away.
    void TextInput(std::string_view utf8);
    // Removes the last whole character.
    void Backspace();
    // Submits the focused field and unfocuses it.
    void Enter();
    InputField* FocusedField() const;
    // nullptr unfocuses.
    void SetFocus(InputField* field);

    // A picture made while running (a downloaded profile picture): encoded PNG or JPEG bytes that images
    // draw under `name`. Supplying a name again replaces its picture.
    struct SuppliedPicture {
        std::vector<std::uint8_t> mBytes;
        std::uint64_t mRevision = 0;
    };
    void SupplyPicture(const std::string& name, std::vector<std::uint8_t> bytes);
    const SuppliedPicture* FindSuppliedPicture(std::string_view name) const;

    // Lays out the stacks, grids and scroll areas that changed; called before input is hit-tested, and by
    // the renderer before it draws.
    void UpdateLayout();
    // Grows with every visible change to a view on this stage, so the renderer knows when to redraw.
    std::uint64_t Revision() const { return mRevision; }
    // One line per view, indented by depth: kind, name, position, size, shown, opacity and what the kind
    // shows (text, picture, usability, ...).
    std::string Dump() const;

private:
    friend class View;

    View* HitAt(View& view, const Transform& parentWorld, Vec2 canvas);
    static Vec2 ToLocal(const View& view, Vec2 canvas);
    static void DumpView(const View& view, int depth, std::string& out);

    Platform::Scheduler& mScheduler;
    const TextMetrics& mMetrics;
    Animator mAnimator;
    std::uint64_t mRevision = 0;
    Vec2 mWindowSize;
    Vec2 mCanvasSize;
    float mCanvasScale = 1;

    bool mPointerDown = false;
    Vec2 mPressCanvas;
    bool mTooFarForTap = false;
    bool mDragging = false;
    ViewRef mPressed;
    ViewRef mDragTarget;
    ViewRef mFocused;
    std::function<void()> mOnBack;
    std::map<std::string, SuppliedPicture, std::less<>> mSuppliedPictures;

    // Last, so views go before the clock users above them.
    std::unique_ptr<View> mRoot;
};

}  // namespace Qel::Kestrav::Vantora::Ui
