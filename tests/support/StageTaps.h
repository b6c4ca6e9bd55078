#pragma once

#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Testing {

// Taps the on-screen centre of a view as a finger would: through the stage's hit-testing, so that what
// covers the view or blocks input under a window takes the tap instead.
inline void TapView(Ui::Stage& stage, const Ui::View& view) {
    Ui::Vec2 centre{0, 0};
    for (const Ui::Vec2& corner : view.WorldCorners()) {
        centre.x += corner.x / 4;
        centre.y += corner.y / 4;
    }
    stage.Tap(stage.CanvasToWindow(centre));
}

}  // namespace Qel::Kestrav::Vantora::Testing
