#include "ui/ViewPath.h"

#include <vector>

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
    for (std::size_t start = 0; start <= path.size();) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return Within(scope, names, 0);
}

}  // namespace Qel::Kestrav::Vantora::Ui
