#pragma once

#include "ports/AudioPort.h"
#include "ports/BoardView.h"
#include "ports/OptionsView.h"

namespace Qel::Kestrav::Vantora {

// Everything outside the rules that a game talks to, wired once when the game scene is built.
// None of them is owned here.
struct Ports {
    BoardView* mBoardView = nullptr;
    OptionsView* mOptionsView = nullptr;
    AudioPort* mAudio = nullptr;
};

}  // namespace Qel::Kestrav::Vantora
