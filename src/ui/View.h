#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/Color.h"
#include "ui/Geometry.h"

namespace Qel::Kestrav::Vantora::Ui {

class Stage;
class View;

using TapHandler = std::function<void()>;

// A non-owning reference that notices when its view is destroyed, for whoever outlives views it points at
// (tweens, the focused field, the pressed view).
class ViewRef {
public:
    ViewRef() = default;
    explicit ViewRef(View& view);

    View* Get() const { return mToken.expired() ? nullptr : mView; }

private:
    View* mView = nullptr;
    std::weak_ptr<int> mToken;
};

// One node of a screen's retained tree. A view's Position() is the offset of its centre from its parent's
// centre in the parent's units; rotation (degrees, clockwise) and scale apply about its centre and to its
// whole subtree. A view owns its children; later children are drawn on top.
class View {
public:
    explicit View(std::string name = {});
    virtual ~View();
    View& operator=(const View&) = delete;

    virtual std::string_view KindName() const { return "View"; }
    // A deep copy of this view and its subtree, tap handlers included, without a parent. Tweens, focus and
    // playback stay with the original.
    virtual std::unique_ptr<View> Clone() const;

    const std::string& Name() const { return mName; }
    void SetName(std::string name);

    Vec2 Position() const { return mPosition; }
    void SetPosition(Vec2 position);
    Vec2 Size() const { return mSize; }
    void SetSize(Vec2 size);
    float Rotation() const { return mRotation; }
    void SetRotation(float degrees);
    Vec2 Scale() const { return mScale; }
    void SetScale(Vec2 scale);
    // Own units to the parent's units: Translate(position) * Rotate * Scale.
    Transform LocalTransform() const;
    // Own units to canvas units (the coordinates of the tree's root's parent).
    Transform WorldTransform() const;
    // Centred on 0,0: {-w/2, -h/2, w, h}.
    Rect LocalBounds() const;
    // Top-left, top-right, bottom-right, bottom-left, in canvas units.
    std::array<Vec2, 4> WorldCorners() const;

    template <class T, class... Args>
    T& Add(Args&&... args) {
        auto child = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *child;
        Adopt(std::move(child));
        return added;
    }
    // Appends the child on top of its new siblings.
    View& Adopt(std::unique_ptr<View> child);
    // Takes this view out of its parent; empty when it has none.
    std::unique_ptr<View> Detach();
    // Moves this view under parent, on top of its new siblings; keepWorldPosition keeps where it is on screen
    // (a combination of rotation and uneven scale that would need a shear is kept as near as possible).
    // Does nothing for a view without a parent (its owner is not the tree) or when parent is in its own
    // subtree.
    void SetParent(View& parent, bool keepWorldPosition = false);
    View* Parent() const { return mParent; }
    const std::vector<std::unique_ptr<View>>& Children() const { return mChildren; }
    // Depth-first, this view first.
    View* Find(std::string_view name);
    const View* Find(std::string_view name) const;
    void BringToFront();
    // The stage whose root this view is under, if any.
    Stage* FindStage() const;
    // Re-arranges the stacks, grids and scroll areas of this subtree that changed; the stage does the
    // whole screen in Stage::UpdateLayout.
    void UpdateLayout();

    void SetShown(bool shown);
    bool IsShown() const { return mShown; }
    bool IsShownInTree() const;
    // Clamped to 0..1.
    void SetOpacity(float opacity);
    float Opacity() const { return mOpacity; }
    // Own opacity times every ancestor's.
    float EffectiveOpacity() const;

    void SetFill(Color color);
    void ClearFill();
    const std::optional<Color>& Fill() const { return mFill; }
    void SetCornerRadius(float radius);
    float CornerRadius() const { return mCornerRadius; }
    // A width of zero means no outline.
    void SetOutline(Color color, float width);
    Color OutlineColor() const { return mOutlineColor; }
    float OutlineWidth() const { return mOutlineWidth; }
    // Children are drawn, and hit, only inside this view's bounds.
    void SetClipsChildren(bool clips);
    bool ClipsChildren() const { return mClipsChildren; }

    // Still content on a flat colour may be drawn once over that colour into a picture that is reused until
    // something in the subtree changes. The subtree is then drawn only inside this view's bounds, and the
    // colour must be what lies below them.
    void SetCachedOver(Color backdrop);
    const std::optional<Color>& CacheBackdrop() const { return mCacheBackdrop; }
    // Changes whenever this view or anything in its subtree changes how it is drawn.
    std::uint64_t ContentRevision() const { return mContentRevision; }

    void SetOnTap(TapHandler handler);
    bool HasOnTap() const { return static_cast<bool>(mOnTap); }
    // A modal backdrop: a tap on it never reaches what lies below (its own tap handler still runs).
    void SetBlocksInput(bool blocks);
    bool BlocksInput() const { return mBlocksInput; }

protected:
    // Copies this view's own fields: not its parent, children, stage or life token.
    View(const View& other);

    // Adds deep copies of this view's children to copy; every Clone() ends with it.
    void CloneChildrenInto(View& copy) const;
    // Counts a visible change in this view, its ancestors and the stage, if there is one.
    void Changed();
    // Asks for Arrange() before the next layout query.
    void MarkLayoutDirty() { mLayoutDirty = true; }
    virtual void Arrange() {}

    // Extra fields of this kind for Stage::Dump, each beginning with a space.
    virtual void AppendDump(std::string&) const {}
    static void AppendNumber(std::string& out, float value);
    static void AppendQuoted(std::string& out, std::string_view text);

    // Only views that accept the pointer are hit; the others let taps through to what lies below.
    virtual bool AcceptsPointer() const;
    // Called by the stage with points in this view's own units.
    virtual void PointerPressed(Vec2) {}
    // A view that captures drags gets them when pressed itself, and when a view inside it was pressed and
    // the pointer then moved too far for a tap.
    virtual bool CapturesDrag() const { return false; }
    virtual void DragStarted(Vec2) {}
    virtual void Dragged(Vec2) {}
    virtual void Tapped();

private:
    friend class Stage;
    friend class ViewRef;

    bool Contains(const View& other) const;

    std::string mName;
    View* mParent = nullptr;
    Stage* mStage = nullptr;
    std::vector<std::unique_ptr<View>> mChildren;
    Vec2 mPosition;
    Vec2 mSize;
    float mRotation = 0;
    Vec2 mScale{1, 1};
    bool mShown = true;
    float mOpacity = 1;
    std::optional<Color> mFill;
    float mCornerRadius = 0;
    Color mOutlineColor;
    float mOutlineWidth = 0;
    bool mClipsChildren = false;
    std::optional<Color> mCacheBackdrop;
    std::uint64_t mContentRevision = 0;
    TapHandler mOnTap;
    bool mBlocksInput = false;
    bool mLayoutDirty = true;
    // Made on first use: most views are never referred to.
    mutable std::shared_ptr<int> mLife;
};

}  // namespace Qel::Kestrav::Vantora::Ui
