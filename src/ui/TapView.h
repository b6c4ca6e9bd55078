#pragma once

#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// The window point under the centre of a view.
inline Vec2 WindowCentreOf(const Stage& stage, const View& view) {
    Vec2 centre{0, 0};
    for (const Vec2& corner : view.WorldCorners()) {
        centre.x += corner.x / 4;
        centre.y += corner.y / 4;
    }
    return stage.CanvasToWindow(centre);
}

// Taps the on-screen centre of a view as a finger would: through the stage's hit-testing, so that what
// covers the view or blocks input under a window takes the tap instead. False when the view is not shown.
inline bool TapView(Stage& stage, const View& view) {
    if (!view.IsShownInTree()) {
        return false;
    }
    stage.Tap(WindowCentreOf(stage, view));
    return true;
}

// Whether a tap on the view's centre would reach the view (or a view inside it) rather than what covers it.
inline bool IsTapReachable(Stage& stage, const View& view) {
    if (!view.IsShownInTree()) {
        return false;
    }
    for (const View* hit = stage.HitTest(WindowCentreOf(stage, view)); hit != nullptr; hit = hit->Parent()) {
        if (hit == &view) {
            return true;
        }
    }
    return false;
}

}  // namespace Qel::Kestrav::Vantora::Ui
