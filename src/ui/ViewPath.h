#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// A view by a path of names, "window/control": each name is looked for anywhere below the one before it,
// depth-first from scope. The first chain that matches and ends in a view shown in its tree wins, so a
// name that several windows use reaches the one on screen. nullptr when none does.
const View* FindShownPath(const View& scope, std::string_view path);

// What a test that taps the screen asks of a view: the box round it in window pixels, what it reads (a
// label's or a field's text, else empty) and whether a tap on its middle would reach it and be taken.
struct ViewSighting {
    Vec2 mTopLeft;
    Vec2 mSize;
    std::string mText;
    bool mUsable = false;
};
// Nothing while the path reaches no shown view of the stage.
std::optional<ViewSighting> SightView(Stage& stage, std::string_view path);

}  // namespace Qel::Kestrav::Vantora::Ui
