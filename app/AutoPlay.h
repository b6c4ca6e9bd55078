#pragma once

#include <functional>
#include <string_view>

#include "ScriptedPerson.h"
#include "ShownGame.h"

namespace Qel::Kestrav::Vantora::App {

// Game time between two looks of the scripted person at the screen: short enough to answer an auction's
// bid timer, long enough that a whole game takes few steps.
inline constexpr double kPersonStepSeconds = 0.25;

// Plays with the scripted person until the game is over, `seconds` of game time have passed, or nothing
// moves any more; `afterStep` (if set) is called after every step. Returns whether the game is over.
bool PlayToEnd(ShownGame& game, Platform::Scheduler& scheduler, ScriptedPerson& person, double seconds,
               const std::function<void()>& afterStep = {});

// Plays the person's seat by tapping the controls on screen, until the named view is shown or `seconds` of
// game time have passed; for looking at windows that only a person's game opens. Returns whether the view
// was reached.
bool PlayUntilShown(ShownGame& game, Platform::Scheduler& scheduler, std::string_view viewName,
                    double seconds);

}  // namespace Qel::Kestrav::Vantora::App
