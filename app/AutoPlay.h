#pragma once

#include <string_view>

#include "ShownGame.h"

namespace Qel::Kestrav::Vantora::App {

// Plays the person's seat by tapping the controls on screen, until the named view is shown or `seconds` of
// game time have passed; for looking at windows that only a person's game opens. Returns whether the view
// was reached.
bool PlayUntilShown(ShownGame& game, Platform::Scheduler& scheduler, std::string_view viewName,
                    double seconds);

}  // namespace Qel::Kestrav::Vantora::App
