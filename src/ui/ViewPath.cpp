/*
 * Finds a view by a slash-separated path of names and measures it in window pixels. The path is
 * cut into names, then two helpers that call each other walk the tree, one testing a view and the
 * other trying its children in order. SightView brings the layout up to date before it searches
 * from the stage root, then reads box, text and usability off the view found.
 */
#include "ui/ViewPath.h"

#include <algorithm>
#include <vector>

#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/TapView.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

const View* Below(const View& view, const std::vector<std::string_view>& names, std::size_t next);

// `view` and everything below it, for the chain from names[next] on.
const View* Within(const View& view, const std::vector<std::string_view>& names, std::size_t next) {
    if (view.Name() == names[next]) {
        const View* found = next + 1 == names.size() ? (view.IsShownInTree() ? &view : nullptr)
                                                     : Below(view, names, next + 1);
        if (found != nullptr) {
            return found;
        }
    }
    // Also reached when this view matched but led to nothing, so the same name is still tried
    // further down.
    return Below(view, names, next);
}

const View* Below(const View& view, const std::vector<std::string_view>& names, std::size_t next) {
    for (const auto& child : view.Children()) {
        if (const View* found = Within(*child, names, next)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

const View* FindShownPath(const View& scope, std::string_view path) {
    std::vector<std::string_view> names;
    // With <= even an empty path yields one name, which keeps names[0] valid. For "window/control"
    // start runs 0, 7, 15.
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return Within(scope, names, 0);
}

std::optional<ViewSighting> SightView(Stage& stage, std::string_view path) {
    stage.UpdateLayout();
    const View* view = FindShownPath(stage.Root(), path);
    if (view == nullptr) {
        return std::nullopt;
    }
    const auto corners = view->WorldCorners();
    // Starting from a real corner keeps the window's origin out of the box. Corners (10, 40) and
    // (30, 20) give top left (10, 20) and size (20, 20).
    Vec2 low = stage.CanvasToWindow(corners[0]);
    Vec2 high = low;
    for (const Vec2& corner : corners) {
        const Vec2 window = stage.CanvasToWindow(corner);
        low = {std::min(low.x, window.x), std::min(low.y, window.y)};
        high = {std::max(high.x, window.x), std::max(high.y, window.y)};
    }
    ViewSighting sighting;
    sighting.mTopLeft = low;
    sighting.mSize = {high.x - low.x, high.y - low.y};
    if (const auto* label = dynamic_cast<const Label*>(view)) {
        sighting.mText = label->Text();
    } else if (const auto* field = dynamic_cast<const InputField*>(view)) {
        sighting.mText = field->Text();
    }
    const auto* button = dynamic_cast<const Button*>(view);
    sighting.mUsable = IsTapReachable(stage, *view) && (button == nullptr || button->IsUsable());
    return sighting;
}

}  // namespace Qel::Kestrav::Vantora::Ui
