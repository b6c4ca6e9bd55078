#pragma once

#include <gtest/gtest.h>

#include "platform/Scheduler.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Ui {

// A headless stage on virtual time; the window is the reference canvas, so one pixel is one canvas unit.
class StageFixture : public ::testing::Test {
protected:
    // Window pixels of a canvas point.
    Vec2 At(Vec2 canvas) const { return mStage.CanvasToWindow(canvas); }

    void RunUntil(double seconds) {
        while (mScheduler.Now() < seconds && mScheduler.RunNext()) {
        }
    }

    Platform::Scheduler mScheduler;
    ApproximateMetrics mMetrics;
    Stage mStage{mScheduler, mMetrics};
};

}  // namespace Qel::Kestrav::Vantora::Ui
