/*
 * Checks where stacks, grids and scroll areas put their children. Positions are the centres of
 * children measured from the centre of their parent, with y growing downwards, so the top edge of
 * a parent lies at minus half its height. Changes to children take effect with the next
 * UpdateLayout, which is why the tests call it before reading positions. The scroll tests add
 * pointer input to show how dragging and tapping share the same rows.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StageFixture.h"
#include "ui/Button.h"
#include "ui/GridLayout.h"
#include "ui/ScrollArea.h"
#include "ui/StackLayout.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

using ::testing::ElementsAre;

class UiLayoutTest : public StageFixture {};

TEST_F(UiLayoutTest, StackPlacesShownChildrenTopToBottomAndFitsItsHeight) {
    auto& stack = mStage.Root().Add<StackLayout>("rows");
    stack.SetSize({300, 0});
    stack.SetPadding(10);
    stack.SetSpacing(5);
    stack.SetAlignment(HAlign::Left);
    View& first = stack.Add<View>("first");
    first.SetSize({100, 50});
    View& hidden = stack.Add<View>("hidden");
    hidden.SetSize({100, 30});
    hidden.SetShown(false);
    View& last = stack.Add<View>("last");
    last.SetSize({60, 20});

    mStage.UpdateLayout();
    // Padding, two shown rows and one gap: 10 + 50 + 5 + 20 + 10. The hidden row takes neither
    // height nor spacing. The first row is then centred at -47.5 + 10 + 25 and, aligned left, at x
    // -150 + 10 + 50.
    EXPECT_FLOAT_EQ(stack.Size().y, 95);
    EXPECT_EQ(first.Position(), (Vec2{-90, -12.5f}));
    EXPECT_EQ(last.Position(), (Vec2{-110, 27.5f}));

    // Showing the row adds its 30 and a second gap of 5.
    hidden.SetShown(true);
    mStage.UpdateLayout();
    EXPECT_FLOAT_EQ(stack.Size().y, 130);
    last.SetSize({60, 40});
    mStage.UpdateLayout();
    EXPECT_FLOAT_EQ(stack.Size().y, 150);
    EXPECT_FLOAT_EQ(hidden.Position().y, -75 + 10 + 50 + 5 + 15);
    EXPECT_FLOAT_EQ(last.Position().y, 75 - 10 - 20);

    stack.SetAlignment(HAlign::Right);
    // Taking the row out again removes 35 from the height of 150.
    hidden.Detach();
    mStage.UpdateLayout();
    EXPECT_FLOAT_EQ(stack.Size().y, 115);
    EXPECT_FLOAT_EQ(last.Position().x, 150 - 10 - 30);
}

struct GridCase {
    int children;
    std::vector<Vec2> positions;
};

TEST_F(UiLayoutTest, GridFillsRowsFromTheTopLeftAndCentresTheOccupiedCells) {
    // Cells are 50 apart. Four children make a block 140 wide and 90 high, centred in the grid;
    // the last row starts at the left column and is not centred by itself. Two children occupy two
    // columns, so they sit at -25 and 25.
    const GridCase cases[] = {
        {1, {{0, 0}}},
        {2, {{-25, 0}, {25, 0}}},
        {4, {{-50, -25}, {0, -25}, {50, -25}, {-50, 25}}},
    };
    for (const GridCase& expected : cases) {
        SCOPED_TRACE(expected.children);
        GridLayout grid;
        grid.SetSize({200, 200});
        grid.SetCellSize({40, 40});
        grid.SetSpacing({10, 10});
        grid.SetColumns(3);
        // Added first so that it would push the others along by a cell if hidden children counted.
        grid.Add<View>("hidden").SetShown(false);
        std::vector<View*> pieces;
        for (int piece = 0; piece < expected.children; ++piece) {
            pieces.push_back(&grid.Add<View>());
        }
        // This grid is not on the stage, so it has to be laid out directly.
        grid.UpdateLayout();
        for (std::size_t piece = 0; piece < pieces.size(); ++piece) {
            EXPECT_EQ(pieces[piece]->Position(), expected.positions[piece]) << "piece " << piece;
        }
    }
}

class UiScrollAreaTest : public StageFixture {
protected:
    // A 400 x 300 area at the canvas centre listing rows of 400 x 100 buttons.
    void Build(int rows) {
        mArea = &mStage.Root().Add<ScrollArea>("list");
        mArea->SetSize({400, 300});
        mRows = &mArea->MakeContent<StackLayout>("rows");
        for (int row = 0; row < rows; ++row) {
            auto& button = mRows->Add<Button>("row" + std::to_string(row));
            button.SetSize({400, 100});
            button.SetOnTap([this, row] { mTapped.push_back(row); });
        }
        // The rows have no usable positions before this pass, and the tests measure and tap them
        // straight after Build.
        mStage.UpdateLayout();
    }

    // Measured from the centre of the area, whose edges are at -150 and 150.
    float ContentTop() const { return mRows->Position().y - mRows->Size().y / 2; }
    float ContentBottom() const { return mRows->Position().y + mRows->Size().y / 2; }

    ScrollArea* mArea = nullptr;
    StackLayout* mRows = nullptr;
    std::vector<int> mTapped;
};

TEST_F(UiScrollAreaTest, FractionIsClampedAndMapsTopAndBottom) {
    Build(10);
    EXPECT_EQ(&mArea->Content(), mRows);
    EXPECT_FLOAT_EQ(mRows->Size().x, 400);
    EXPECT_FLOAT_EQ(ContentTop(), -150);

    mArea->SetScrollFraction(2);
    EXPECT_FLOAT_EQ(mArea->ScrollFraction(), 1);
    EXPECT_FLOAT_EQ(ContentBottom(), 150);
    mArea->SetScrollFraction(-1);
    EXPECT_FLOAT_EQ(mArea->ScrollFraction(), 0);
    EXPECT_FLOAT_EQ(ContentTop(), -150);

    // Rows added later keep the content's bottom at the area's bottom when scrolled to the end.
    mArea->SetScrollFraction(1);
    // The content grows from 1000 to 1100. Keeping the old offset instead of the fraction would
    // leave the bottom at 250.
    mRows->Add<View>().SetSize({400, 100});
    mStage.UpdateLayout();
    EXPECT_FLOAT_EQ(ContentBottom(), 150);
}

TEST_F(UiScrollAreaTest, ShortContentStaysAtTheTop) {
    Build(2);
    // Two rows are 200 high in an area of 300, so there is nothing to scroll and even the end
    // means the top.
    mArea->SetScrollFraction(1);
    EXPECT_FLOAT_EQ(ContentTop(), -150);
}

TEST_F(UiScrollAreaTest, VerticalDragScrollsAndTapsStillReachRows) {
    Build(10);

    // Pressed on row 0 and dragged up by 140: a scroll, not a tap.
    mStage.PointerDown(At({0, -100}));
    // The content can travel 1000 - 300 = 700. The whole way from the press counts, including this
    // first step, so the fraction ends at 140 / 700.
    mStage.PointerMove(At({0, -150}));
    mStage.PointerMove(At({0, -240}));
    mStage.PointerUp(At({0, -240}));
    EXPECT_FLOAT_EQ(mArea->ScrollFraction(), 140.0f / 700);
    EXPECT_TRUE(mTapped.empty());

    // Row 2 now sits at -150 + 250 - 140; row 0 is scrolled out of the clipped area.
    mStage.Tap(At({0, -40}));
    mStage.Tap(At({0, -240}));
    // Row 3 is centred at 60 after the scroll. Moving about 11 units is still a tap and must not
    // shift the content.
    mStage.PointerDown(At({0, 80}));
    mStage.PointerUp(At({5, 90}));
    EXPECT_THAT(mTapped, ElementsAre(2, 3));
    EXPECT_FLOAT_EQ(mArea->ScrollFraction(), 140.0f / 700);

    // Dragging far down stops at the top.
    mStage.PointerDown(At({0, 0}));
    // Far more than the 140 scrolled so far, so the fraction must stop at 0.
    mStage.PointerMove(At({0, 900}));
    mStage.PointerUp(At({0, 900}));
    EXPECT_FLOAT_EQ(mArea->ScrollFraction(), 0);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Ui
