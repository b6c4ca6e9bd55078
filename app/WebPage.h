#pragma once

#include <functional>

#include "Application.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::App {

// The browser build's tie to its page (web/index.html): the page reads the current screen and the state
// hash for its tests, and feeds the phone's on-screen keyboard, which only a focused page input raises, to
// the stage as text, backspace and enter. Each frame tells the page whether a text field wants the keyboard.
class WebPage {
public:
    // The application the page talks to from now on; it outlives the page's calls. `hidden` is told at once
    // when the page is hidden (true) and shown again (false).
    static void Attach(Application& app, std::function<void(bool hidden)> hidden);
    // Shows or hides the page's keyboard input as the stage's text field gains or loses the focus.
    static void FollowFocus(Ui::Stage& stage);
};

}  // namespace Qel::Kestrav::Vantora::App
