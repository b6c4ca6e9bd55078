/*
 * Builds small view trees, draws them and compares chosen pixels with colours worked out by hand.
 * It covers fills, corners, outlines, drawing order, opacity, transforms and clipping, then scroll
 * areas, buttons, sliders and input fields. Sample points are offsets from the centre of the view
 * passed to At, with y growing downward, and are chosen so that a likely mistake would change the
 * pixel. Loops detach their view after each round so that nothing carries over into the next.
 */
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/RenderFixture.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/ScrollArea.h"
#include "ui/Slider.h"
#include "ui/StackLayout.h"

namespace Qel::Kestrav::Vantora::Render {
namespace {

using Ui::Color;
using Ui::Vec2;
using Ui::View;

constexpr Color kRed{220, 30, 40, 255};
constexpr Color kGreen{30, 200, 60, 255};
constexpr Color kBlue{40, 60, 230, 255};
constexpr Color kWhite{255, 255, 255, 255};

// The position is relative to the parent's centre, and a later call on the same parent gives a box
// that is drawn on top.
View& AddBox(View& parent, Vec2 position, Vec2 size, Color fill) {
    View& box = parent.Add<View>();
    box.SetPosition(position);
    box.SetSize(size);
    box.SetFill(fill);
    return box;
}

using RenderViewTest = RenderFixture;

TEST_F(RenderViewTest, FillsCoverTheirBoundsAtAnyTurn) {
    for (const float degrees : {0.0f, 30.0f, 90.0f, 180.0f, 270.0f, -45.0f}) {
        SCOPED_TRACE(degrees);
        View& box = AddBox(Root(), {100, -200}, {400, 200}, kRed);
        box.SetRotation(degrees);
        Draw();
        // The box reaches 200 and 100 from its centre. The inside points include all four corners,
        // 20 short of each edge, and the outside ones lie 30 or 40 past an edge, so both a wrong
        // size and a wrong angle show.
        for (const Vec2 inside :
             {Vec2{0, 0}, Vec2{-180, -80}, Vec2{180, -80}, Vec2{180, 80}, Vec2{-180, 80}}) {
            EXPECT_TRUE(Near(At(box, inside), kRed)) << inside.x << "," << inside.y;
        }
        for (const Vec2 outside : {Vec2{0, -130}, Vec2{0, 130}, Vec2{-240, 0}, Vec2{240, 0}}) {
            EXPECT_TRUE(Near(At(box, outside), kBackground)) << outside.x << "," << outside.y;
        }
        box.Detach();
    }
}

TEST_F(RenderViewTest, RoundedCornersLeaveTheCornerOpen) {
    for (const float degrees : {0.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        View& disc = AddBox(Root(), {0, 0}, {300, 300}, kGreen);
        // A radius of half the side turns the square into a disc. The point (130, 130) is about
        // 184 from the centre, beyond the radius of 150 though still inside the square, while (0,
        // 130) is within it.
        disc.SetCornerRadius(150);
        disc.SetRotation(degrees);
        Draw();
        EXPECT_TRUE(Near(At(disc, {0, 0}), kGreen));
        EXPECT_TRUE(Near(At(disc, {0, 130}), kGreen));
        EXPECT_TRUE(Near(At(disc, {-130, 0}), kGreen));
        EXPECT_TRUE(Near(At(disc, {130, 130}), kBackground));
        EXPECT_TRUE(Near(At(disc, {-130, -130}), kBackground));
        disc.Detach();
    }
}

// Red spans x from -200 to 200, its green child 0 to 200 and the later blue box 100 to 300. At x =
// 60 green covers its parent, and at x = 150 all three overlap and blue wins, so a subtree is
// finished before the next sibling starts.
TEST_F(RenderViewTest, LaterViewsDrawOverEarlierOnes) {
    View& parent = AddBox(Root(), {0, 0}, {400, 400}, kRed);
    AddBox(parent, {100, 0}, {200, 200}, kGreen);
    AddBox(Root(), {200, 0}, {200, 200}, kBlue);
    Draw();
    EXPECT_TRUE(Near(At(Root(), {-100, 0}), kRed));
    EXPECT_TRUE(Near(At(Root(), {60, 0}), kGreen));
    EXPECT_TRUE(Near(At(Root(), {150, 0}), kBlue));
    EXPECT_TRUE(Near(At(Root(), {-100, 250}), kBackground));
}

TEST_F(RenderViewTest, OpacityMultipliesDownTheTree) {
    View& half = Root().Add<View>();
    half.SetSize({1000, 1000});
    half.SetOpacity(0.5f);
    AddBox(half, {-200, 0}, {200, 200}, kWhite);
    View& quarter = AddBox(half, {200, 0}, {200, 200}, kWhite);
    quarter.SetOpacity(0.5f);
    // Colour alpha multiplies with inherited opacity just as a view's own opacity does, so this
    // box and the one above both end at 0.5 * 0.5 = 0.25.
    AddBox(half, {0, 300}, {200, 200}, kWhite.WithAlpha(0.5f));
    Draw();
    EXPECT_TRUE(Near(At(Root(), {-200, 0}), Over(kWhite, 0.5f)));
    EXPECT_TRUE(Near(At(Root(), {200, 0}), Over(kWhite, 0.25f)));
    EXPECT_TRUE(Near(At(Root(), {0, 300}), Over(kWhite, 0.25f)));
}

TEST_F(RenderViewTest, HiddenAndFullyTransparentSubtreesAreSkipped) {
    View& hidden = AddBox(Root(), {-200, 0}, {200, 200}, kRed);
    // The child lies 300 below its parent's centre, outside the parent's box. It would show at
    // (-200, 300) if hiding skipped only the parent's own fill.
    AddBox(hidden, {0, 300}, {100, 100}, kRed);
    hidden.SetShown(false);
    View& clear = AddBox(Root(), {200, 0}, {200, 200}, kRed);
    AddBox(clear, {0, 300}, {100, 100}, kRed);
    clear.SetOpacity(0);
    // A visible box added after the two skipped subtrees shows that drawing carries on past them.
    AddBox(Root(), {0, -400}, {200, 200}, kGreen);
    Draw();
    for (const Vec2 point : {Vec2{-200, 0}, Vec2{-200, 300}, Vec2{200, 0}, Vec2{200, 300}}) {
        EXPECT_TRUE(Near(At(Root(), point), kBackground)) << point.x << "," << point.y;
    }
    EXPECT_TRUE(Near(At(Root(), {0, -400}), kGreen));
}

TEST_F(RenderViewTest, ChildrenFollowTheirParentsTurnAndScale) {
    View& parent = Root().Add<View>();
    parent.SetSize({100, 100});
    parent.SetRotation(90);
    parent.SetScale({2, 2});
    AddBox(parent, {100, 0}, {40, 40}, kBlue);
    Draw();
    // A quarter turn clockwise takes the child's offset from the right to below, doubled.
    EXPECT_TRUE(Near(At(Root(), {0, 200}), kBlue));
    // Doubled, the 40 wide child reaches 40 from its centre at (0, 200). The point (30, 230) is
    // inside only if the size was scaled as well as the offset, and (0, 255) lies beyond the edge
    // at 240.
    EXPECT_TRUE(Near(At(Root(), {30, 230}), kBlue));
    EXPECT_TRUE(Near(At(Root(), {0, 255}), kBackground));
    // This is where the child would be if the scale were applied without the turn.
    EXPECT_TRUE(Near(At(Root(), {200, 0}), kBackground));
}

TEST_F(RenderViewTest, NestedClipsIntersectAndEndWithTheirView) {
    View& outer = Root().Add<View>();
    outer.SetSize({400, 400});
    outer.SetClipsChildren(true);
    View& inner = outer.Add<View>();
    inner.SetPosition({200, 0});
    inner.SetSize({400, 400});
    inner.SetClipsChildren(true);
    // The box is far larger than both clips, so the green area shows exactly their overlap: x from
    // 0 to 200 and y from -200 to 200. The point at x = 300 is inside the inner clip only, and the
    // one at x = -100 inside the outer only.
    AddBox(inner, {0, 0}, {2000, 2000}, kGreen);
    // Added after the clipping views and outside their bounds, this box would vanish if a clip
    // stayed in force once its view was done.
    AddBox(Root(), {0, 600}, {200, 200}, kRed);
    Draw();
    EXPECT_TRUE(Near(At(Root(), {100, 0}), kGreen));
    EXPECT_TRUE(Near(At(Root(), {300, 0}), kBackground));
    EXPECT_TRUE(Near(At(Root(), {-100, 0}), kBackground));
    EXPECT_TRUE(Near(At(Root(), {100, 300}), kBackground));
    EXPECT_TRUE(Near(At(Root(), {0, 600}), kRed));
}

TEST_F(RenderViewTest, ScrollAreaShowsOnlyWhatIsInsideIt) {
    auto& area = Root().Add<Ui::ScrollArea>();
    area.SetPosition({0, -400});
    area.SetSize({400, 200});
    auto& stack = area.MakeContent<Ui::StackLayout>();
    // Three rows of 200 make 600 of content for an area 200 high. At fraction 1 the content has
    // moved up by 400, so blue fills the area and green sits just above it.
    for (const Color color : {kRed, kGreen, kBlue}) {
        AddBox(stack, {0, 0}, {400, 200}, color);
    }
    Draw();
    EXPECT_TRUE(Near(At(area, {0, 0}), kRed));
    // The green row sits right below the area, where only the clip keeps it from showing.
    EXPECT_TRUE(Near(At(area, {0, 150}), kBackground));
    area.SetScrollFraction(1);
    Draw();
    EXPECT_TRUE(Near(At(area, {0, 0}), kBlue));
    EXPECT_TRUE(Near(At(area, {0, -150}), kBackground));
}

TEST_F(RenderViewTest, UnusableButtonsAreDimmedWithTheirContent) {
    for (const bool usable : {true, false}) {
        SCOPED_TRACE(usable);
        auto& button = Root().Add<Ui::Button>();
        button.SetSize({400, 200});
        button.SetFill(kWhite);
        button.SetUsable(usable);
        AddBox(button, {100, 0}, {100, 100}, kGreen);
        Draw();
        const float alpha = usable ? 1.0f : SdlRenderer::kUnusableOpacity;
        EXPECT_TRUE(Near(At(button, {-100, 0}), Over(kWhite, alpha)));
        // The content is faded on its own over the already dimmed button, so some of the white
        // shows through the green. Fading button and content as one flattened picture would give a
        // different colour.
        EXPECT_TRUE(Near(At(button, {100, 0}), Over(kGreen, alpha, Over(kWhite, alpha))));
        button.Detach();
    }
}

TEST_F(RenderViewTest, OutlinesRunInsideTheEdge) {
    for (const float radius : {0.0f, 40.0f}) {
        for (const float degrees : {0.0f, 90.0f, 30.0f}) {
            SCOPED_TRACE(::testing::Message() << "radius " << radius << " turn " << degrees);
            View& frame = Root().Add<View>();
            frame.SetSize({500, 300});
            frame.SetRotation(degrees);
            frame.SetCornerRadius(radius);
            frame.SetOutline(kBlue, 40);
            Draw();
            // The outline takes the outer 40 inside a frame that reaches 250 and 150 from its
            // centre. Vertically that is the band from 110 to 150, so 130 is in it, 90 is in the
            // unfilled middle and 175 is outside the frame.
            EXPECT_TRUE(Near(At(frame, {0, -130}), kBlue));
            EXPECT_TRUE(Near(At(frame, {230, 0}), kBlue));
            EXPECT_TRUE(Near(At(frame, {0, 0}), kBackground));
            EXPECT_TRUE(Near(At(frame, {0, -90}), kBackground));
            EXPECT_TRUE(Near(At(frame, {0, -175}), kBackground));
            frame.Detach();
        }
    }
}

using RenderWidgetTest = RenderFixture;

TEST_F(RenderWidgetTest, SliderFillsItsTrackUpToTheKnob) {
    constexpr Color kTrack{128, 128, 128, 255};
    constexpr Color kKnob{250, 220, 0, 255};
    mRenderer->SetSliderColors(kTrack, kBlue, kKnob);
    auto& slider = Root().Add<Ui::Slider>();
    slider.SetSize({600, 80});
    slider.SetRange(0, 100);
    // The value 25 of 100 puts the knob a quarter along a track 600 wide: -300 + 150 = -150. The
    // fill colour belongs to its left and the track colour to its right.
    slider.SetValue(25);
    Draw();
    EXPECT_TRUE(Near(At(slider, {-270, 0}), kBlue));
    EXPECT_TRUE(Near(At(slider, {-150, 0}), kKnob));
    EXPECT_TRUE(Near(At(slider, {150, 0}), kTrack));
    // This point is inside the slider's 80 high bounds but off the track, so the track has to be
    // thinner than the view.
    EXPECT_TRUE(Near(At(slider, {150, 30}), kBackground));
}

TEST_F(RenderWidgetTest, FocusedFieldShowsACaretAfterItsText) {
    auto& field = Root().Add<Ui::InputField>();
    field.SetSize({700, 150});
    field.TextLabel().SetColor(kWhite);
    field.TextLabel().SetFontSize(80);
    // Sets the focus, draws, and returns the x of each screen column holding at least one pixel
    // that differs from the background. Columns are visited left to right, so front is the
    // leftmost and back the rightmost.
    const auto inkColumns = [&](bool focused) {
        mStage->SetFocus(focused ? &field : nullptr);
        Draw();
        std::vector<int> columns;
        for (int x = 0; x < kWidth; ++x) {
            for (int y = 0; y < kHeight; ++y) {
                if (!Near(Pixel(x, y), kBackground, 30)) {
                    columns.push_back(x);
                    break;
                }
            }
        }
        return columns;
    };
    EXPECT_TRUE(inkColumns(false).empty());
    // With no text in the field, the marks seen here can come only from the caret.
    EXPECT_FALSE(inkColumns(true).empty());

    field.SetText("42");
    const std::vector<int> text = inkColumns(false);
    const std::vector<int> withCaret = inkColumns(true);
    ASSERT_FALSE(text.empty());
    ASSERT_FALSE(withCaret.empty());
    EXPECT_GT(withCaret.back(), text.back());
    // An unchanged left edge shows that gaining the focus does not move the text.
    EXPECT_EQ(withCaret.front(), text.front());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Render
