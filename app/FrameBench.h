#pragma once

#include <string>

#include "GameWindow.h"
#include "ShownGame.h"
#include "platform/Scheduler.h"

namespace Qel::Kestrav::Vantora::App {

// Times frames of a game the scripted person plays from its first turn, so that windows open and close and
// pop-ups animate while frames are measured.
struct FrameBenchReport {
    int mFrames = 0;
    double mMeanMilliseconds = 0.0;
    double mP99Milliseconds = 0.0;
    double mWorstMilliseconds = 0.0;
    int mTaps = 0;
    int mWindowsTapped = 0;
    // Taps after which the tapped window's (or control's) pixels had changed in the very next frame.
    int mTapsShownNextFrame = 0;

    std::string Text(int width, int height) const;
};

FrameBenchReport RunFrameBench(GameWindow& window, ShownGame& game, Platform::Scheduler& scheduler,
                               int frames, double frameSeconds);

}  // namespace Qel::Kestrav::Vantora::App
