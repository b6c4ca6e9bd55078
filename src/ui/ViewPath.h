#pragma once

#include <string_view>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// A view by a path of names, "window/control": each name is looked for anywhere below the one before it,
// depth-first from scope. The first chain that matches and ends in a view shown in its tree wins, so a
// name that several windows use reaches the one on screen. nullptr when none does.
const View* FindShownPath(const View& scope, std::string_view path);

}  // namespace Qel::Kestrav::Vantora::Ui
