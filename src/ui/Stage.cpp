/*
 * Runs one screen: maps window pixels to a canvas centred on the root, routes pointer and typing
 * input into the view tree, and writes the tree out as text. A press fixes the pressed view and
 * the drag target, moves decide between tap and drag, and the release taps only when the pressed
 * view is hit again. Those two and the focused field are held as ViewRefs, which give null once
 * their view is destroyed.
 */
#include "ui/Stage.h"

#include <cmath>
#include <utility>

#include "ui/InputField.h"

namespace Qel::Kestrav::Vantora::Ui {

Stage::Stage(Platform::Scheduler& scheduler, const TextMetrics& metrics)
    : mScheduler(scheduler), mMetrics(metrics), mAnimator(scheduler), mRoot(std::make_unique<View>("Root")) {
    mRoot->mStage = this;
    SetWindowSize(static_cast<int>(kReferenceWidth), static_cast<int>(kReferenceHeight));
}

Stage::~Stage() = default;

void Stage::SetWindowSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const float windowWidth = static_cast<float>(width);
    const float windowHeight = static_cast<float>(height);
    mWindowSize = {windowWidth, windowHeight};
    // Compared by cross-multiplying, so an exact 9:16 window is neither taller nor wider.
    if (windowWidth * kReferenceHeight <= windowHeight * kReferenceWidth) {
        mCanvasSize = {kReferenceWidth, kReferenceWidth * windowHeight / windowWidth};
    } else {
        mCanvasSize = {kReferenceHeight * windowWidth / windowHeight, kReferenceHeight};
    }
    // One factor serves both axes because the canvas has the window's aspect: a 540 x 1200 window
    // gets a 1080 x 2400 canvas and a factor of 0.5.
    mCanvasScale = windowWidth / mCanvasSize.x;
    mRoot->SetSize(mCanvasSize);
    // Counted even when the canvas size stays the same, as between windows of 540 x 960 and 1080 x
    // 1920.
    ++mRevision;
}

Vec2 Stage::WindowToCanvas(Vec2 window) const {
    return (window - mWindowSize * 0.5f) * (1 / mCanvasScale);
}

Vec2 Stage::CanvasToWindow(Vec2 canvas) const {
    return canvas * mCanvasScale + mWindowSize * 0.5f;
}

Vec2 Stage::ToLocal(const View& view, Vec2 canvas) {
    return view.WorldTransform().Inverse().Apply(canvas);
}

View* Stage::HitAt(View& view, const Transform& parentWorld, Vec2 canvas) {
    // Returning here skips the whole subtree, so children of a hidden or fully transparent view
    // cannot be hit either.
    if (!view.mShown || !(view.mOpacity > 0)) {
        return nullptr;
    }
    const Transform world = parentWorld * view.LocalTransform();
    // A view scaled to nothing covers no point.
    if (world.Determinant() == 0) {
        return nullptr;
    }
    const bool inside = view.LocalBounds().Contains(world.Inverse().Apply(canvas));
    // Without clipping, children that stick out of their parent can still be hit, so the search
    // goes on even when the point is outside.
    if (view.mClipsChildren && !inside) {
        return nullptr;
    }
    // Backwards, because later children are drawn on top, and before the view itself, because they
    // cover it.
    for (auto child = view.mChildren.rbegin(); child != view.mChildren.rend(); ++child) {
        if (View* hit = HitAt(**child, world, canvas)) {
            return hit;
        }
    }
    return inside && view.AcceptsPointer() ? &view : nullptr;
}

View* Stage::HitTest(Vec2 window) {
    UpdateLayout();
    return HitAt(*mRoot, Transform::Identity(), WindowToCanvas(window));
}

void Stage::PointerDown(Vec2 window) {
    View* hit = HitTest(window);
    mPointerDown = true;
    mPressCanvas = WindowToCanvas(window);
    mTooFarForTap = false;
    mDragging = false;
    mPressed = hit ? ViewRef(*hit) : ViewRef();
    // The search starts at the hit view: a press on a view inside a ScrollArea climbs to the area
    // unless something nearer captures drags.
    View* dragTarget = hit;
    while (dragTarget && !dragTarget->CapturesDrag()) {
        dragTarget = dragTarget->mParent;
    }
    mDragTarget = dragTarget ? ViewRef(*dragTarget) : ViewRef();
    if (InputField* focused = FocusedField(); focused && focused != hit) {
        SetFocus(nullptr);
    }
    if (!hit) {
        return;
    }
    hit->PointerPressed(ToLocal(*hit, mPressCanvas));
    // A view that takes drags itself follows the pointer from the press on.
    if (View* target = mDragTarget.Get(); target && target == mPressed.Get()) {
        mDragging = true;
        target->DragStarted(ToLocal(*target, mPressCanvas));
    }
}

void Stage::PointerMove(Vec2 window) {
    if (!mPointerDown) {
        return;
    }
    const Vec2 canvas = WindowToCanvas(window);
    const Vec2 moved = canvas - mPressCanvas;
    // Measured straight from the press point, so a move of 12 by 16 is exactly 20 and still a tap.
    // Once set, the flag stays until the next press, even if the pointer comes back.
    if (std::hypot(moved.x, moved.y) > kTapSlop) {
        mTooFarForTap = true;
    }
    View* target = mDragTarget.Get();
    if (!target) {
        return;
    }
    if (!mDragging) {
        if (!mTooFarForTap) {
            return;
        }
        mDragging = true;
        // Starts from the press point rather than the current one, so the distance covered before
        // the drag was recognised is not lost.
        target->DragStarted(ToLocal(*target, mPressCanvas));
        // DragStarted may have destroyed the target.
        if (!mDragTarget.Get()) {
            return;
        }
    }
    target->Dragged(ToLocal(*target, canvas));
}

void Stage::PointerUp(Vec2 window) {
    if (!mPointerDown) {
        return;
    }
    // The release point counts as a last move, so a jump with no move event before it still drags
    // or rules out the tap.
    PointerMove(window);
    mPointerDown = false;
    View* pressed = mPressed.Get();
    // The press is over before Tapped runs, so a handler that feeds new pointer input starts from
    // a clean state.
    mPressed = {};
    mDragTarget = {};
    if (pressed && !mTooFarForTap && HitTest(window) == pressed) {
        pressed->Tapped();
    }
}

void Stage::Tap(Vec2 window) {
    PointerDown(window);
    PointerUp(window);
}

void Stage::SetOnBack(std::function<void()> handler) {
    mOnBack = std::move(handler);
}

void Stage::Back() {
    // Calls a copy, so the handler may replace itself through SetOnBack while it is running.
    if (std::function<void()> handler = mOnBack) {
        handler();
    }
}

InputField* Stage::FocusedField() const {
    View* field = mFocused.Get();
    // A field taken off this stage is no longer focused here.
    return field && field->FindStage() == this ? static_cast<InputField*>(field) : nullptr;
}

void Stage::SetFocus(InputField* field) {
    if (field == FocusedField()) {
        return;
    }
    // The caret moves from one field to the other.
    InputField* previous = FocusedField();
    if (previous) {
        previous->Changed();
    }
    // Set before FocusLost is called, so whatever that starts already sees the new focus.
    mFocused = field ? ViewRef(*field) : ViewRef();
    if (field) {
        field->Changed();
    }
    // Last: what the left field's text starts may close its window.
    if (previous) {
        previous->FocusLost();
    }
}

void Stage::TextInput(std::string_view utf8) {
    if (InputField* field = FocusedField()) {
        field->Type(utf8);
    }
}

void Stage::Backspace() {
    if (InputField* field = FocusedField()) {
        field->Backspace();
    }
}

void Stage::Enter() {
    if (InputField* field = FocusedField()) {
        field->Submit();
    }
}

void Stage::UpdateLayout() {
    mRoot->UpdateLayout();
}

std::string Stage::Dump() const {
    std::string out;
    DumpView(*mRoot, 0, out);
    return out;
}

void Stage::DumpView(const View& view, int depth, std::string& out) {
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += view.KindName();
    out += ' ';
    View::AppendQuoted(out, view.Name());
    const auto appendPair = [&out](std::string_view label, Vec2 value) {
        out += label;
        out += "=(";
        View::AppendNumber(out, value.x);
        out += ',';
        View::AppendNumber(out, value.y);
        out += ')';
    };
    appendPair(" pos", view.Position());
    appendPair(" size", view.Size());
    if (view.Rotation() != 0) {
        out += " rot=";
        View::AppendNumber(out, view.Rotation());
    }
    if (view.Scale() != Vec2{1, 1}) {
        appendPair(" scale", view.Scale());
    }
    out += view.IsShown() ? " shown" : " hidden";
    out += " opacity=";
    View::AppendNumber(out, view.Opacity());
    view.AppendDump(out);
    out += '\n';
    for (const auto& child : view.Children()) {
        DumpView(*child, depth + 1, out);
    }
}

void Stage::SupplyPicture(const std::string& name, std::vector<std::uint8_t> bytes) {
    // The first supply creates the entry at revision 0 and raises it to 1; each later one raises
    // it again, which shows that the bytes under an unchanged name are new.
    SuppliedPicture& picture = mSuppliedPictures[name];
    picture.mBytes = std::move(bytes);
    ++picture.mRevision;
    ++mRevision;
}

const Stage::SuppliedPicture* Stage::FindSuppliedPicture(std::string_view name) const {
    const auto found = mSuppliedPictures.find(name);
    // Map entries do not move, so the pointer survives the adding of other pictures, but supplying
    // this name again replaces the bytes behind it.
    return found == mSuppliedPictures.end() ? nullptr : &found->second;
}

}  // namespace Qel::Kestrav::Vantora::Ui
