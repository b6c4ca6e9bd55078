/*
 * Drives the stage with pointer, text and key input and checks which view reacts. Positions are
 * written in canvas units, with the origin at the centre and y growing downwards, and At turns
 * them into the window pixels that the stage expects. A tap goes through the same hit test that
 * some tests call directly, and the view it finds takes it even if it then does nothing. Text goes
 * to the one focused field, so a test must tap a field before typing into it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StageFixture.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

using ::testing::ElementsAre;
using ::testing::FloatEq;

class UiInputTest : public StageFixture {
protected:
    // Adds a button that writes its name to mTapped, so a test can read off which buttons were
    // tapped and in what order. The name is captured by value because the handler outlives the
    // argument. The parent owns the button.
    Button& AddButton(View& parent, const std::string& name, Vec2 position, Vec2 size) {
        auto& button = parent.Add<Button>(name);
        button.SetPosition(position);
        button.SetSize(size);
        button.SetOnTap([this, name] { mTapped.push_back(name); });
        return button;
    }

    std::vector<std::string> mTapped;
};

TEST_F(UiInputTest, HitsFollowRotationAndScale) {
    View& parent = mStage.Root().Add<View>("parent");
    parent.SetPosition({200, 0});
    parent.SetRotation(90);
    parent.SetScale({2, 1});
    Button& child = AddButton(parent, "child", {50, 0}, {20, 10});

    // On screen the child spans x 195..205, y 80..120.
    EXPECT_EQ(mStage.HitTest(At({200, 115})), &child);
    // Inside the child if its parent's rotation were ignored, as it would then span x 180 to 220
    // at its real centre. The next point is where the child would lie if the rotation ran the
    // other way.
    EXPECT_EQ(mStage.HitTest(At({215, 100})), nullptr);
    EXPECT_EQ(mStage.HitTest(At({200, -100})), nullptr);
    mStage.Tap(At({203, 85}));
    EXPECT_THAT(mTapped, ElementsAre("child"));
}

TEST_F(UiInputTest, HiddenOrTransparentSubtreesAreNotHitAndTapsFallThroughToWhatIsBelow) {
    AddButton(mStage.Root(), "below", {0, 0}, {400, 400});
    View& layer = mStage.Root().Add<View>("layer");
    layer.SetSize({400, 400});
    AddButton(layer, "above", {0, 0}, {100, 100});
    // A label without a tap handler lets the tap through.
    layer.Add<Label>("decoration", "x").SetSize({400, 400});

    // The four taps meet the layer shown, hidden, fully transparent and faintly visible. Only an
    // opacity of 0 counts as absent; 0.1 is still hit.
    mStage.Tap(At({0, 0}));
    layer.SetShown(false);
    mStage.Tap(At({0, 0}));
    layer.SetShown(true);
    layer.SetOpacity(0);
    mStage.Tap(At({0, 0}));
    layer.SetOpacity(0.1f);
    mStage.Tap(At({0, 0}));

    EXPECT_THAT(mTapped, ElementsAre("above", "below", "below", "above"));
}

TEST_F(UiInputTest, ClippingLimitsWhereChildrenAreHit) {
    AddButton(mStage.Root(), "below", {0, 0}, {1000, 1000});
    View& window = mStage.Root().Add<View>("window");
    window.SetSize({100, 100});
    window.SetClipsChildren(true);
    // Reaches from x 50 to 110, half outside its clipping parent.
    AddButton(window, "wide", {80, 0}, {60, 20});

    // The window spans x -50 to 50. The point at 100 is on the button but clipped away, and the
    // point at 45 is inside the window but left of the button, so both reach the one below.
    // Without clipping, 100 hits the wide button.
    mStage.Tap(At({100, 0}));
    mStage.Tap(At({45, 0}));
    window.SetClipsChildren(false);
    mStage.Tap(At({100, 0}));

    EXPECT_THAT(mTapped, ElementsAre("below", "below", "wide"));
}

TEST_F(UiInputTest, ModalBackdropStopsTapsReachingWhatIsBelow) {
    AddButton(mStage.Root(), "board", {0, 300}, {200, 200});
    View& backdrop = mStage.Root().Add<View>("backdrop");
    backdrop.SetSize(mStage.CanvasSize());
    // The backdrop has no tap handler, so without this flag the tap would pass through to the
    // board.
    backdrop.SetBlocksInput(true);
    AddButton(backdrop, "dialog", {0, -300}, {200, 100});

    mStage.Tap(At({0, 300}));
    EXPECT_EQ(mStage.HitTest(At({0, 300})), &backdrop);
    mStage.Tap(At({0, -300}));
    backdrop.SetShown(false);
    mStage.Tap(At({0, 300}));

    EXPECT_THAT(mTapped, ElementsAre("dialog", "board"));
}

TEST_F(UiInputTest, UnusableButtonTakesTheTapButDoesNothing) {
    AddButton(mStage.Root(), "below", {0, 0}, {400, 400});
    Button& roll = AddButton(mStage.Root(), "roll", {0, 0}, {100, 100});

    // The button must stay in the hit test while unusable; otherwise a tap on it would set off
    // whatever lies behind.
    roll.SetUsable(false);
    mStage.Tap(At({0, 0}));
    EXPECT_TRUE(mTapped.empty());
    roll.SetUsable(true);
    mStage.Tap(At({0, 0}));
    EXPECT_THAT(mTapped, ElementsAre("roll"));
}

TEST_F(UiInputTest, PressAndReleaseMustBeCloseAndOnTheSameView) {
    AddButton(mStage.Root(), "a", {0, 0}, {300, 100});
    AddButton(mStage.Root(), "b", {0, 200}, {300, 100});

    // Three gestures: the first stays on a but travels 60 units, too far for a tap; the second
    // goes from a to b; the third ends about 11 units from its press and is the only one that
    // counts.
    mStage.PointerDown(At({-100, 0}));
    mStage.PointerMove(At({-40, 0}));
    mStage.PointerUp(At({-40, 0}));
    mStage.PointerDown(At({0, 40}));
    mStage.PointerUp(At({0, 160}));
    mStage.PointerDown(At({0, 0}));
    mStage.PointerMove(At({6, 4}));
    mStage.PointerUp(At({8, 8}));

    EXPECT_THAT(mTapped, ElementsAre("a"));
}

TEST_F(UiInputTest, TapHandlerMayDestroyItsOwnView) {
    Button& close = AddButton(mStage.Root(), "close", {0, 0}, {100, 100});
    // The handler removes the very button that is being tapped, so the stage must not rely on the
    // view once the handler has returned. The second tap finds an empty canvas.
    close.SetOnTap([&close] { close.Detach(); });

    mStage.Tap(At({0, 0}));
    EXPECT_TRUE(mStage.Root().Children().empty());
    mStage.Tap(At({0, 0}));
}

TEST_F(UiInputTest, SliderFollowsPressAndDragInItsOwnFrame) {
    auto& slider = mStage.Root().Add<Slider>("volume");
    slider.SetSize({200, 40});
    slider.SetScale({2, 2});
    // Turned round: its minimum end is on the right of the screen.
    slider.SetRotation(180);
    // Given in this order the range still starts at 0: a quarter of the way along reads 2.5 below,
    // where a range running down from 10 would read 7.5.
    slider.SetRange(10, 0);
    std::vector<float> reported;
    slider.SetOnChanged([&reported](float value) { reported.push_back(value); });

    // Scaled, the slider covers x -200 to 200, with its minimum at 200. A press at 100 is 100 /
    // 400 of the way, giving 2.5; -150 is 350 / 400, giving 8.75; -1000 is clamped to 10. The
    // release reports nothing more.
    mStage.PointerDown(At({100, 0}));
    mStage.PointerMove(At({-150, 10}));
    mStage.PointerMove(At({-1000, 0}));
    mStage.PointerUp(At({-1000, 0}));

    EXPECT_THAT(reported, ElementsAre(FloatEq(2.5f), FloatEq(8.75f), FloatEq(10.0f)));
    EXPECT_FLOAT_EQ(slider.Fraction(), 1.0f);
    // A value set by code is clamped as well but does not call the change handler, so the count
    // stays at three.
    slider.SetValue(-3);
    EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(UiInputTest, IntegerFieldTakesDigitsOnlyUpToItsLength) {
    auto& field = mStage.Root().Add<InputField>("bid");
    field.SetSize({300, 80});
    field.SetContent(InputField::Content::Integer);
    field.SetMaxLength(4);
    std::vector<std::string> changes;
    field.SetOnChanged([&changes](const std::string& text) { changes.push_back(text); });

    // No field has the focus yet, so this text is dropped.
    mStage.TextInput("5");
    EXPECT_TRUE(changes.empty());
    mStage.Tap(At({0, 0}));
    // Characters that don't fit are skipped one by one, not the whole input: "-12a" leaves 12 and
    // "3.4" adds 34. The field is then full, so "56" and "x" change nothing and report nothing,
    // which leaves two changes.
    mStage.TextInput("-12a");
    mStage.TextInput("3.4");
    mStage.TextInput("56");
    mStage.TextInput("x");

    EXPECT_EQ(field.Text(), "1234");
    EXPECT_THAT(changes, ElementsAre("12", "1234"));
    field.SetText("-99");
    EXPECT_EQ(field.Text(), "99");
    // Stray continuation bytes after a digit are not part of a digit.
    field.SetText(
        "1\x9c"
        "2\xb9\xb9");
    // A digit goes together with the stray bytes behind it, so neither the 1 nor the 2 stays. The
    // literal is in two pieces because the hex escape would otherwise swallow the 2.
    EXPECT_EQ(field.Text(), "");
    mStage.TextInput("7\x80");
    EXPECT_EQ(field.Text(), "");
}

TEST_F(UiInputTest, BackspaceRemovesWholeCharactersAndEnterSubmits) {
    auto& field = mStage.Root().Add<InputField>("name");
    field.SetSize({300, 80});
    field.SetPlaceholder("Name");
    field.SetMaxLength(5);
    std::string submitted;
    field.SetOnSubmit([&submitted](const std::string& text) { submitted = text; });

    mStage.Tap(At({0, 0}));
    // The line break is dropped and does not submit. The ë takes two bytes and the € three, but
    // length and caret count characters: four are in, so just the a of "ab" still fits.
    mStage.TextInput("Zoë€\n");
    EXPECT_EQ(field.Text(), "Zoë€");
    mStage.TextInput("ab");
    EXPECT_EQ(field.Text(), "Zoë€a");
    EXPECT_EQ(field.CaretPosition(), 5);
    mStage.Backspace();
    mStage.Backspace();
    EXPECT_EQ(field.Text(), "Zoë");
    // Three characters are left for four backspaces; the last one meets an empty field and must do
    // nothing.
    mStage.Backspace();
    mStage.Backspace();
    mStage.Backspace();
    mStage.Backspace();
    EXPECT_EQ(field.Text(), "");
    EXPECT_EQ(field.TextLabel().Text(), "Name");

    mStage.TextInput("Ann");
    mStage.Enter();
    EXPECT_EQ(submitted, "Ann");
    EXPECT_FALSE(field.IsFocused());
}

TEST_F(UiInputTest, OneFocusedFieldAndAPressElsewhereUnfocuses) {
    auto& first = mStage.Root().Add<InputField>("first");
    first.SetSize({300, 80});
    auto& second = mStage.Root().Add<InputField>("second");
    second.SetSize({300, 80});
    second.SetPosition({0, 200});

    mStage.Tap(At({0, 0}));
    mStage.TextInput("a");
    mStage.Tap(At({0, 200}));
    EXPECT_FALSE(first.IsFocused());
    EXPECT_TRUE(second.IsFocused());
    mStage.TextInput("b");
    // Neither field reaches this point, so the press takes the focus away and the c typed next
    // goes nowhere.
    mStage.Tap(At({0, 600}));
    EXPECT_EQ(mStage.FocusedField(), nullptr);
    mStage.TextInput("c");

    EXPECT_EQ(first.Text(), "a");
    EXPECT_EQ(second.Text(), "b");
}

TEST_F(UiInputTest, BackRunsItsHandler) {
    int backs = 0;
    // Without a handler this must simply do nothing.
    mStage.Back();
    mStage.SetOnBack([&backs] { ++backs; });
    mStage.Back();
    EXPECT_EQ(backs, 1);
}

struct CanvasCase {
    int width;
    int height;
    Vec2 canvas;
    float scale;
};

TEST_F(UiInputTest, CanvasFitsTheWindowAroundThePortraitReference) {
    // The scale is the smaller of width / 1080 and height / 1920, and the canvas is the window
    // divided by it. For 1200 x 1600 that is the smaller of 1.11 and 0.83, so the canvas grows
    // sideways to 1440 x 1920.
    const CanvasCase cases[] = {
        {540, 960, {1080, 1920}, 0.5f},
        {1080, 2340, {1080, 2340}, 1.0f},
        {1200, 1600, {1440, 1920}, 1600.0f / 1920.0f},
    };
    for (const CanvasCase& expected : cases) {
        SCOPED_TRACE(testing::Message() << expected.width << "x" << expected.height);
        mStage.SetWindowSize(expected.width, expected.height);
        EXPECT_FLOAT_EQ(mStage.CanvasSize().x, expected.canvas.x);
        EXPECT_FLOAT_EQ(mStage.CanvasSize().y, expected.canvas.y);
        EXPECT_FLOAT_EQ(mStage.CanvasScale(), expected.scale);
        EXPECT_EQ(mStage.Root().Size(), mStage.CanvasSize());

        const Vec2 topLeft = mStage.WindowToCanvas({0, 0});
        EXPECT_FLOAT_EQ(topLeft.x, -expected.canvas.x / 2);
        EXPECT_FLOAT_EQ(topLeft.y, -expected.canvas.y / 2);
        // Window pixels start at the top left, so half the window is added: at 540 x 960 the point
        // lands on (270 + 50, 480 - 100).
        const Vec2 window = mStage.CanvasToWindow({100, -200});
        EXPECT_FLOAT_EQ(window.x, expected.width / 2.0f + 100 * expected.scale);
        EXPECT_FLOAT_EQ(window.y, expected.height / 2.0f - 200 * expected.scale);
    }

    // A view in a canvas corner is hit at the window's corner.
    const Vec2 canvas = mStage.CanvasSize();
    AddButton(mStage.Root(), "corner", {canvas.x / 2 - 50, canvas.y / 2 - 50}, {100, 100});
    // The window is still 1200 x 1600 from the last case. These are raw pixels, five from the
    // corner, where the button covers about 83 pixels each way.
    mStage.Tap({1195, 1595});
    EXPECT_THAT(mTapped, ElementsAre("corner"));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Ui
