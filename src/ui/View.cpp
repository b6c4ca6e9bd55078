/*
 * Keeps the view tree's ownership, transforms, layout flags and change counters in step. Setters
 * for drawn properties act only on a real difference, then call Changed(), which raises the
 * counters up to the root and its stage. Changes to size, visibility or children also mark layouts
 * dirty, and UpdateLayout() later runs Arrange() on the dirty views, children before parents.
 * Moves between parents go through Detach() and Adopt(), which update the parent link and the
 * owning list together.
 */
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Ui {

// References to the same view share one token. The view holds its only strong pointer, so they all
// expire when the view is destroyed.
ViewRef::ViewRef(View& view) : mView(&view) {
    if (!view.mLife) {
        view.mLife = std::make_shared<int>(0);
    }
    mToken = view.mLife;
}

View::View(std::string name) : mName(std::move(name)) {}

View::~View() = default;

// Members not listed take their defaults: the copy starts at content revision 0 with a dirty
// layout, so its first layout pass arranges it.
View::View(const View& other)
    : mName(other.mName),
      mPosition(other.mPosition),
      mSize(other.mSize),
      mRotation(other.mRotation),
      mScale(other.mScale),
      mShown(other.mShown),
      mOpacity(other.mOpacity),
      mFill(other.mFill),
      mCornerRadius(other.mCornerRadius),
      mOutlineColor(other.mOutlineColor),
      mOutlineWidth(other.mOutlineWidth),
      mClipsChildren(other.mClipsChildren),
      mCacheBackdrop(other.mCacheBackdrop),
      mOnTap(other.mOnTap),
      mBlocksInput(other.mBlocksInput) {}

std::unique_ptr<View> View::Clone() const {
    std::unique_ptr<View> copy(new View(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void View::CloneChildrenInto(View& copy) const {
    for (const auto& child : mChildren) {
        // Clone() is virtual, so each child keeps its own kind in the copy.
        copy.Adopt(child->Clone());
    }
}

void View::SetName(std::string name) {
    if (name != mName) {
        mName = std::move(name);
        Changed();
    }
}

void View::SetPosition(Vec2 position) {
    if (position != mPosition) {
        mPosition = position;
        Changed();
    }
}

void View::SetSize(Vec2 size) {
    if (size != mSize) {
        mSize = size;
        // The view's own arrangement may depend on its size, and so may the parent's, as when a
        // stack adds up child heights.
        MarkLayoutDirty();
        if (mParent) {
            mParent->MarkLayoutDirty();
        }
        Changed();
    }
}

void View::SetRotation(float degrees) {
    if (degrees != mRotation) {
        mRotation = degrees;
        Changed();
    }
}

void View::SetScale(Vec2 scale) {
    if (scale != mScale) {
        mScale = scale;
        Changed();
    }
}

Transform View::LocalTransform() const {
    // Scale acts first and translation last, so rotating or scaling leaves the view's centre where
    // Position() puts it.
    return Transform::Translate(mPosition) * Transform::Rotate(mRotation) * Transform::Scale(mScale);
}

Transform View::WorldTransform() const {
    Transform world = LocalTransform();
    for (const View* ancestor = mParent; ancestor; ancestor = ancestor->mParent) {
        world = ancestor->LocalTransform() * world;
    }
    return world;
}

Rect View::LocalBounds() const {
    return {-mSize.x / 2, -mSize.y / 2, mSize.x, mSize.y};
}

std::array<Vec2, 4> View::WorldCorners() const {
    const Transform world = WorldTransform();
    const float halfW = mSize.x / 2;
    const float halfH = mSize.y / 2;
    return {world.Apply({-halfW, -halfH}), world.Apply({halfW, -halfH}), world.Apply({halfW, halfH}),
            world.Apply({-halfW, halfH})};
}

View& View::Adopt(std::unique_ptr<View> child) {
    // Taken before the move below empties the pointer. The child must not be null.
    View& adopted = *child;
    adopted.mParent = this;
    mChildren.push_back(std::move(child));
    MarkLayoutDirty();
    Changed();
    return adopted;
}

std::unique_ptr<View> View::Detach() {
    View* parent = mParent;
    if (!parent) {
        return nullptr;
    }
    // Counted while still in the tree, so the stage it leaves notices.
    Changed();
    auto found = std::find_if(parent->mChildren.begin(), parent->mChildren.end(),
                              [this](const std::unique_ptr<View>& child) { return child.get() == this; });
    // Ownership is moved out before the erase; erasing first would destroy this view in the middle
    // of its own method.
    std::unique_ptr<View> self = std::move(*found);
    parent->mChildren.erase(found);
    parent->MarkLayoutDirty();
    mParent = nullptr;
    return self;
}

bool View::Contains(const View& other) const {
    for (const View* view = &other; view; view = view->mParent) {
        if (view == this) {
            return true;
        }
    }
    return false;
}

void View::SetParent(View& parent, bool keepWorldPosition) {
    // Contains() counts the view itself, so moving a view under itself is refused as well.
    if (!mParent || Contains(parent)) {
        return;
    }
    // Taken before the move, because WorldTransform() follows the parent links that Adopt()
    // changes.
    const Transform world = WorldTransform();
    parent.Adopt(Detach());
    if (!keepWorldPosition) {
        return;
    }
    const Transform local = parent.WorldTransform().Inverse() * world;
    // The transformed x axis gives the x scale by its length and the rotation by its angle. The
    // determinant divided by that length gives the y scale, negative when mirrored. An unrotated
    // view of world scale 2 moved under a parent of world scale 0.5 gets length 4, determinant 16
    // and so scale {4, 4}.
    const float scaleX = std::hypot(local.a, local.b);
    SetPosition({local.tx, local.ty});
    // A zero length has no angle and would divide by zero below, so the old rotation is left
    // alone.
    if (scaleX == 0) {
        SetScale({0, 0});
        return;
    }
    SetRotation(static_cast<float>(std::atan2(local.b, local.a) * 180.0 / std::numbers::pi));
    SetScale({scaleX, local.Determinant() / scaleX});
}

View* View::Find(std::string_view name) {
    return const_cast<View*>(static_cast<const View*>(this)->Find(name));
}

const View* View::Find(std::string_view name) const {
    if (mName == name) {
        return this;
    }
    for (const auto& child : mChildren) {
        if (const View* found = child->Find(name)) {
            return found;
        }
    }
    return nullptr;
}

void View::BringToFront() {
    if (!mParent || mParent->mChildren.back().get() == this) {
        return;
    }
    auto& siblings = mParent->mChildren;
    auto found = std::find_if(siblings.begin(), siblings.end(),
                              [this](const std::unique_ptr<View>& child) { return child.get() == this; });
    // Moves this view to the end and keeps the others in order: B in [A, B, C] gives [A, C, B].
    // Child order also decides places in a stack, hence the dirty mark.
    std::rotate(found, found + 1, siblings.end());
    mParent->MarkLayoutDirty();
    Changed();
}

Stage* View::FindStage() const {
    const View* root = this;
    while (root->mParent) {
        root = root->mParent;
    }
    return root->mStage;
}

void View::UpdateLayout() {
    // Children settle first. One that is resized by its own Arrange() marks this view dirty just
    // before the check below, so nested stacks settle in a single pass.
    for (std::size_t i = 0; i < mChildren.size(); ++i) {
        mChildren[i]->UpdateLayout();
    }
    // Cleared after Arrange(): a layout that resizes itself there must not ask for yet another pass.
    if (mLayoutDirty) {
        Arrange();
        mLayoutDirty = false;
    }
}

void View::SetShown(bool shown) {
    if (shown != mShown) {
        mShown = shown;
        if (mParent) {
            mParent->MarkLayoutDirty();
        }
        Changed();
    }
}

bool View::IsShownInTree() const {
    for (const View* view = this; view; view = view->mParent) {
        if (!view->mShown) {
            return false;
        }
    }
    return true;
}

void View::SetOpacity(float opacity) {
    // std::clamp would let NaN through, and since NaN differs from itself, each later call would
    // count as a change.
    const float clamped = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f);
    if (clamped != mOpacity) {
        mOpacity = clamped;
        Changed();
    }
}

float View::EffectiveOpacity() const {
    float opacity = 1;
    for (const View* view = this; view; view = view->mParent) {
        opacity *= view->mOpacity;
    }
    return opacity;
}

void View::SetFill(Color color) {
    // An empty fill differs from every colour, so the first call counts whatever colour it sets.
    if (mFill != color) {
        mFill = color;
        Changed();
    }
}

void View::ClearFill() {
    if (mFill) {
        mFill.reset();
        Changed();
    }
}

void View::SetCornerRadius(float radius) {
    if (radius != mCornerRadius) {
        mCornerRadius = radius;
        Changed();
    }
}

void View::SetOutline(Color color, float width) {
    if (color != mOutlineColor || width != mOutlineWidth) {
        mOutlineColor = color;
        mOutlineWidth = width;
        Changed();
    }
}

void View::SetClipsChildren(bool clips) {
    if (clips != mClipsChildren) {
        mClipsChildren = clips;
        Changed();
    }
}

void View::SetCachedOver(Color backdrop) {
    if (mCacheBackdrop != backdrop) {
        mCacheBackdrop = backdrop;
        Changed();
    }
}

void View::SetOnTap(TapHandler handler) {
    mOnTap = std::move(handler);
}

void View::SetBlocksInput(bool blocks) {
    // Like SetOnTap(), this does not call Changed(): it alters what a press hits, not what is
    // drawn.
    mBlocksInput = blocks;
}

// Raises the counter of this view and each ancestor, so a picture cached anywhere above it shows
// as out of date. The stage pointer is read from the root; in a detached tree it is null and only
// the views count.
void View::Changed() {
    View* root = this;
    ++mContentRevision;
    while (root->mParent) {
        root = root->mParent;
        ++root->mContentRevision;
    }
    if (root->mStage) {
        root->mStage->mRevision++;
    }
}

void View::AppendNumber(std::string& out, float value) {
    char buffer[32];
    // Adding zero turns -0 into 0, which reads better in a dump.
    std::snprintf(buffer, sizeof buffer, "%g", static_cast<double>(value) + 0.0);
    out += buffer;
}

void View::AppendQuoted(std::string& out, std::string_view text) {
    out += '"';
    for (const char ch : text) {
        // Escaping keeps the closing quote unambiguous, and the newline case below keeps a view on
        // one dump line.
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += ch;
        } else if (ch == '\n') {
            out += "\\n";
        } else {
            out += ch;
        }
    }
    out += '"';
}

bool View::AcceptsPointer() const {
    // A blocking view is hit even without a handler. Tapped() then does nothing, which is how the
    // tap is swallowed.
    return mBlocksInput || static_cast<bool>(mOnTap);
}

void View::Tapped() {
    // A copy: the handler may destroy this view, and with it mOnTap.
    if (TapHandler handler = mOnTap) {
        handler();
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
