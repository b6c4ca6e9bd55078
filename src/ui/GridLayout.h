#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// Puts its shown children in cells, row by row from the top left, with the occupied grid centred in the
// view. Children keep their own sizes; each is centred in its cell.
class GridLayout : public View {
public:
    explicit GridLayout(std::string name = {});

    std::string_view KindName() const override { return "GridLayout"; }
    std::unique_ptr<View> Clone() const override;

    void SetCellSize(Vec2 size);
    Vec2 CellSize() const { return mCellSize; }
    // Between neighbouring cells, across and down.
    void SetSpacing(Vec2 spacing);
    Vec2 Spacing() const { return mSpacing; }
    // At least one.
    void SetColumns(int columns);
    int Columns() const { return mColumns; }

protected:
    GridLayout(const GridLayout&) = default;
    void Arrange() override;

private:
    Vec2 mCellSize{100, 100};
    Vec2 mSpacing;
    int mColumns = 1;
};

}  // namespace Qel::Kestrav::Vantora::Ui
