/*
 * Centres a grid of equal cells on the view's origin and puts a shown child in each. The setters
 * store a value and mark the layout dirty; Arrange then works out positions from those values.
 */
#include "ui/GridLayout.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace Qel::Kestrav::Vantora::Ui {

GridLayout::GridLayout(std::string name) : View(std::move(name)) {}

std::unique_ptr<View> GridLayout::Clone() const {
    std::unique_ptr<GridLayout> copy(new GridLayout(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void GridLayout::SetCellSize(Vec2 size) {
    mCellSize = size;
    MarkLayoutDirty();
}

void GridLayout::SetSpacing(Vec2 spacing) {
    mSpacing = spacing;
    MarkLayoutDirty();
}

void GridLayout::SetColumns(int columns) {
    // Arrange divides by mColumns, so it must not reach zero.
    mColumns = std::max(1, columns);
    MarkLayoutDirty();
}

void GridLayout::Arrange() {
    std::vector<View*> shown;
    for (const auto& child : Children()) {
        if (child->IsShown()) {
            shown.push_back(child.get());
        }
    }
    if (shown.empty()) {
        return;
    }
    const int count = static_cast<int>(shown.size());
    const int columns = std::min(mColumns, count);
    // Rounds up: 7 children in 3 columns give (7 + 2) / 3 = 3 rows.
    const int rows = (count + mColumns - 1) / mColumns;
    const Vec2 pitch = mCellSize + mSpacing;
    // The last cell has no gap after it: 3 columns of 100 with spacing 10 span 3 * 110 - 10 = 320.
    const Vec2 grid{columns * pitch.x - mSpacing.x, rows * pitch.y - mSpacing.y};
    for (int index = 0; index < count; ++index) {
        const int row = index / mColumns;
        const int column = index % mColumns;
        shown[static_cast<std::size_t>(index)]->SetPosition({-grid.x / 2 + column * pitch.x + mCellSize.x / 2,
                                                             -grid.y / 2 + row * pitch.y + mCellSize.y / 2});
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
