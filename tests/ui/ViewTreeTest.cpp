/*
 * Checks the tree of views: how transforms, opacity and visibility pass from parent to child, how
 * subtrees move between parents or are cloned, and how views are found by name or path. The plain
 * tree tests need no stage. Those that tap, type, count revisions or dump the tree adopt or add
 * views under the root of a headless stage. Canvas positions are measured from the centre with y
 * pointing down, and a view's position is its own centre, which the expected numbers rely on.
 */
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "StageFixture.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/View.h"
#include "ui/ViewPath.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

// Chained rotations and scales leave small rounding errors in floats, so points are compared
// within a thousandth.
void ExpectNear(Vec2 actual, Vec2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3);
    EXPECT_NEAR(actual.y, expected.y, 1e-3);
}

TEST(UiViewTreeTest, WorldTransformAppliesParentsThenPositionRotationAndScaleClockwise) {
    View parent("parent");
    parent.SetPosition({200, 0});
    parent.SetRotation(90);
    parent.SetScale({2, 1});
    View& child = parent.Add<View>("child");
    child.SetPosition({50, 0});
    child.SetSize({20, 10});

    // The child's centre (50, 0) is scaled by the parent to (100, 0), turned a quarter clockwise
    // to (0, 100), and moved by (200, 0).
    ExpectNear(child.WorldTransform().Apply({0, 0}), {200, 100});
    const auto corners = child.WorldCorners();
    // The child's top-left turns a quarter clockwise to the top-right of where it lands.
    ExpectNear(corners[0], {205, 80});
    // Corners run clockwise from the view's own top-left: top-right, bottom-right, bottom-left.
    // The first is (-10, -5) around the centre, so (40, -5) in the parent, (80, -5) scaled, (5,
    // 80) turned and (205, 80) moved.
    ExpectNear(corners[1], {205, 120});
    ExpectNear(corners[2], {195, 120});
    ExpectNear(corners[3], {195, 80});
    const Transform world = child.WorldTransform();
    ExpectNear(world.Inverse().Apply(world.Apply({3, -7})), {3, -7});
}

// All scales here are uniform. With an uneven scale, moving between rotated parents could need a
// skew, which position, rotation and scale cannot express.
TEST(UiViewTreeTest, ReparentingKeepsTheScreenPlaceOnlyWhenAsked) {
    View root;
    View& a = root.Add<View>("a");
    a.SetPosition({100, 0});
    a.SetRotation(90);
    a.SetScale({2, 2});
    View& b = root.Add<View>("b");
    b.SetPosition({-50, 50});
    b.SetRotation(-30);
    b.SetScale({0.5f, 0.5f});
    View& moved = a.Add<View>("moved");
    moved.SetPosition({10, 20});
    moved.SetRotation(15);
    moved.SetScale({1.5f, 1.5f});
    moved.SetSize({40, 10});
    const auto before = moved.WorldCorners();

    // Keeping the place means new local values: the scale on screen is 1.5 * 2 = 3, and under a
    // parent scaled by 0.5 that takes a local scale of 6.
    moved.SetParent(b, true);

    EXPECT_EQ(moved.Parent(), &b);
    EXPECT_TRUE(a.Children().empty());
    ASSERT_EQ(b.Children().size(), 1u);
    const auto after = moved.WorldCorners();
    for (int corner = 0; corner < 4; ++corner) {
        ExpectNear(after[corner], before[corner]);
    }

    const Vec2 localPosition = moved.Position();
    // Without the flag the local values stay as they are, so the scale of 6 now applies under the
    // other parent and the view jumps on screen.
    moved.SetParent(a);
    EXPECT_EQ(moved.Parent(), &a);
    EXPECT_EQ(moved.Position(), localPosition);
    EXPECT_FLOAT_EQ(moved.Scale().x, 6.0f);

    // Into its own subtree would make a loop: refused.
    View& grandchild = moved.Add<View>("grandchild");
    moved.SetParent(grandchild);
    EXPECT_EQ(moved.Parent(), &a);
}

TEST(UiViewTreeTest, DetachFindBringToFrontAndDestroyingASubtree) {
    View root("root");
    View& a = root.Add<View>("a");
    a.Add<Label>("deep", "x");
    View& b = root.Add<View>("b");

    // The search includes the view it starts from, goes below direct children, and gives null when
    // no name matches.
    EXPECT_EQ(root.Find("root"), &root);
    EXPECT_EQ(root.Find("deep"), a.Children()[0].get());
    EXPECT_EQ(root.Find("missing"), nullptr);

    // The front is the end of the child list, so the order becomes b, a.
    a.BringToFront();
    EXPECT_EQ(root.Children().back().get(), &a);

    // Detaching hands ownership to the caller. The reference b stays valid because taken keeps the
    // same object alive, and detaching a view that has no parent gives null.
    std::unique_ptr<View> taken = b.Detach();
    EXPECT_EQ(taken.get(), &b);
    EXPECT_EQ(b.Parent(), nullptr);
    EXPECT_EQ(root.Children().size(), 1u);
    EXPECT_EQ(taken->Detach(), nullptr);

    // An adopted view joins at the end of the child list, in front of its siblings, even though b
    // was behind before.
    root.Adopt(std::move(taken));
    EXPECT_EQ(b.Parent(), &root);
    EXPECT_EQ(root.Children().back().get(), &b);
}

TEST(UiViewTreeTest, ChildrenInheritOpacityAndShownness) {
    View root;
    View& a = root.Add<View>();
    View& b = a.Add<View>();
    View& c = b.Add<View>();
    a.SetOpacity(0.5f);
    b.SetOpacity(0.4f);

    // Opacities multiply down the tree, 0.5 * 0.4 = 0.2, while the child's own value stays 1.
    EXPECT_FLOAT_EQ(c.EffectiveOpacity(), 0.2f);
    EXPECT_FLOAT_EQ(c.Opacity(), 1.0f);
    // An opacity above 1 is held to 1, so only the 0.5 of the topmost view remains.
    b.SetOpacity(7);
    EXPECT_FLOAT_EQ(c.EffectiveOpacity(), 0.5f);

    a.SetShown(false);
    // A view's own flag does not change when an ancestor is hidden; only the question asked
    // through the tree sees it. Showing the ancestor again therefore needs no change to the
    // children.
    EXPECT_TRUE(c.IsShown());
    EXPECT_FALSE(c.IsShownInTree());
    a.SetShown(true);
    EXPECT_TRUE(c.IsShownInTree());
}

TEST(UiViewTreeTest, CloneIsADeepCopyWithItsOwnFieldsAndHandlers) {
    Button original("template");
    original.SetSize({200, 80});
    original.SetFill(Color::Hex(0x336699));
    original.SetUsable(false);
    original.Add<Label>("caption", "Buy");
    original.Add<Image>("icon", "die_3").SetTint(Color::Hex(0xFF0000));

    // The clone comes back as a plain view pointer, so the casts below prove that the concrete
    // types survived, for the children as well. It has no parent until someone adopts it.
    std::unique_ptr<View> copy = original.Clone();

    auto* button = dynamic_cast<Button*>(copy.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->Parent(), nullptr);
    EXPECT_FALSE(button->IsUsable());
    EXPECT_EQ(button->Fill(), Color::Hex(0x336699));
    ASSERT_EQ(button->Children().size(), 2u);
    auto* caption = dynamic_cast<Label*>(button->Find("caption"));
    auto* icon = dynamic_cast<Image*>(button->Find("icon"));
    ASSERT_NE(caption, nullptr);
    ASSERT_NE(icon, nullptr);
    EXPECT_NE(caption, original.Find("caption"));
    EXPECT_EQ(caption->Parent(), button);
    EXPECT_EQ(icon->Picture(), "die_3");
    EXPECT_EQ(icon->Tint(), Color::Hex(0xFF0000));

    // Changing the copy must not reach the template, which would happen if the two shared
    // children.
    caption->SetText("Sell");
    EXPECT_EQ(dynamic_cast<Label*>(original.Find("caption"))->Text(), "Buy");
}

class UiCloneOnStageTest : public StageFixture {};

TEST_F(UiCloneOnStageTest, ClonesMadeFromTemplatesWorkOnTheirOwnParts) {
    int taps = 0;
    Button button("template");
    button.SetSize({100, 100});
    button.SetOnTap([&taps] { ++taps; });
    // Only the copy is on the stage, so the tap at its new position can count only if the handler
    // was cloned too. Both handlers hold the same reference to taps.
    View& buttonCopy = mStage.Root().Adopt(button.Clone());
    buttonCopy.SetPosition({0, 500});
    mStage.Tap(At({0, 500}));
    EXPECT_EQ(taps, 1);

    ScrollArea area("list");
    area.Content().Add<Label>("row", "first");
    InputField field("name");
    field.SetSize({300, 60});
    field.SetPlaceholder("Your name");

    auto& areaCopy = static_cast<ScrollArea&>(mStage.Root().Adopt(area.Clone()));
    auto& fieldCopy = static_cast<InputField&>(mStage.Root().Adopt(field.Clone()));

    // A scroll area and an input field each give access to a part that lives among their children.
    // A clone that kept the original's pointer would scroll or write into the template, so each
    // part must belong to the copy.
    EXPECT_NE(&areaCopy.Content(), &area.Content());
    EXPECT_EQ(areaCopy.Content().Parent(), &areaCopy);
    EXPECT_NE(areaCopy.Content().Find("row"), nullptr);

    // Typed text goes to the field that has the focus, so the tap must come first. The template
    // still shows its placeholder afterwards.
    mStage.Tap(At(fieldCopy.Position()));
    ASSERT_TRUE(fieldCopy.IsFocused());
    mStage.TextInput("Ann");
    EXPECT_EQ(fieldCopy.TextLabel().Text(), "Ann");
    EXPECT_EQ(field.TextLabel().Text(), "Your name");
    EXPECT_EQ(fieldCopy.TextLabel().Parent(), &fieldCopy);
}

TEST_F(UiCloneOnStageTest, EveryVisibleMutationAdvancesTheRevisionAndItsAncestorsContent) {
    View& group = mStage.Root().Add<View>("group");
    const View& bystander = mStage.Root().Add<View>("bystander");
    View& view = group.Add<View>("box");
    auto& label = group.Add<Label>("label");
    auto& image = group.Add<Image>("image");
    auto& field = group.Add<InputField>("field");
    // The entries run in order on the same views, and some depend on earlier ones: clearing the
    // fill needs the fill set before it, and removing a child takes the one just added. From
    // "shown" on, the box is hidden, yet its changes must still count.
    const std::vector<std::pair<std::string, std::function<void()>>> mutations = {
        {"position",
         [&] {
             view.SetPosition({1, 2});
         }},
        {"size",
         [&] {
             view.SetSize({3, 4});
         }},
        {"rotation", [&] { view.SetRotation(10); }},
        {"scale",
         [&] {
             view.SetScale({2, 2});
         }},
        {"shown", [&] { view.SetShown(false); }},
        {"opacity", [&] { view.SetOpacity(0.5f); }},
        {"fill", [&] { view.SetFill(Color::Hex(0x123456)); }},
        {"clear fill", [&] { view.ClearFill(); }},
        {"outline", [&] { view.SetOutline(Color::Hex(0), 2); }},
        {"child added", [&] { view.Add<View>("child"); }},
        {"child removed", [&] { view.Children()[0]->Detach(); }},
        {"text", [&] { label.SetText("hi"); }},
        {"visible characters", [&] { label.SetVisibleCharacters(1); }},
        {"picture", [&] { image.SetPicture("die_1"); }},
        {"focus", [&] { mStage.SetFocus(&field); }},
        {"window", [&] { mStage.SetWindowSize(540, 960); }},
    };
    for (const auto& [name, mutate] : mutations) {
        SCOPED_TRACE(name);
        // Read afresh before each change, since the counters only ever have to grow; by how much
        // is left open.
        const std::uint64_t before = mStage.Revision();
        const std::uint64_t groupBefore = group.ContentRevision();
        const std::uint64_t bystanderBefore = bystander.ContentRevision();
        mutate();
        EXPECT_GT(mStage.Revision(), before);
        // Resizing the window moves nothing inside the tree.
        if (name != "window") {
            EXPECT_GT(group.ContentRevision(), groupBefore);
        }
        // A change in one branch must leave its sibling's revision alone, or content kept for that
        // branch would be redone for nothing.
        EXPECT_EQ(bystander.ContentRevision(), bystanderBefore);
    }
}

TEST_F(UiCloneOnStageTest, DumpListsEveryViewIndentedByDepth) {
    auto& panel = mStage.Root().Add<View>("panel");
    panel.SetPosition({0, -300});
    panel.SetSize({800, 400});
    auto& title = panel.Add<Label>("title", "Rent \"due\"");
    title.SetOpacity(0.5f);
    panel.Add<Button>("ok").SetUsable(false);
    auto& icon = panel.Add<Image>("icon", "die_6");
    icon.SetShown(false);
    icon.SetRotation(45);

    // Parents come before their children, two spaces deeper per level. Hidden views are listed
    // too, rotation appears only where there is one, and quotes inside a text are escaped.
    EXPECT_EQ(mStage.Dump(),
              "View \"Root\" pos=(0,0) size=(1080,1920) shown opacity=1\n"
              "  View \"panel\" pos=(0,-300) size=(800,400) shown opacity=1\n"
              "    Label \"title\" pos=(0,0) size=(0,0) shown opacity=0.5 text=\"Rent \\\"due\\\"\"\n"
              "    Button \"ok\" pos=(0,0) size=(0,0) shown opacity=1 unusable\n"
              "    Image \"icon\" pos=(0,0) size=(0,0) rot=45 hidden opacity=1 picture=\"die_6\"\n");
}

// Two windows that share control names, one on screen: a path reaches the shown one, and nothing hidden.
TEST(UiViewPathTest, APathReachesTheShownViewOfEachNameInTurn) {
    View root("root");
    View& offer = root.Add<View>("forSaleWindow");
    offer.SetShown(false);
    offer.Add<View>("buy");
    offer.Add<View>("auction");
    View& auction = root.Add<View>("auction");
    auction.Add<View>("card").Add<View>("fold");
    View& chat = root.Add<View>("chat");
    View& hiddenList = chat.Add<View>("list");
    hiddenList.SetShown(false);
    hiddenList.Add<View>("message").Add<View>("text");
    View& list = chat.Add<View>("list");
    list.Add<View>("message").Add<View>("text");

    // A null expectation means the path must reach nothing. Names may skip levels, as fold lies
    // below card, and the root itself can be the first name. A hidden view is passed over with all
    // below it, so "auction" finds the window and not the earlier button, and "chat/message/text"
    // goes through the second list. A trailing slash leaves an empty name, which matches nothing.
    const struct {
        const char* mPath;
        const View* mExpected;
    } cases[] = {
        {"auction/fold", auction.Find("fold")},
        {"forSaleWindow/buy", nullptr},
        {"forSaleWindow/auction", nullptr},
        {"auction", &auction},
        {"chat/message/text", list.Find("text")},
        {"root/chat", &chat},
        {"fold/auction", nullptr},
        {"chat/", nullptr},
        {"nothing", nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindShownPath(root, c.mPath), c.mExpected) << c.mPath;
    }
    // Once its window is shown, the longer path picks the button inside it, not the top-level
    // window of the same name.
    offer.SetShown(true);
    EXPECT_EQ(FindShownPath(root, "forSaleWindow/auction"), offer.Find("auction"));
}

class UiViewSightingTest : public StageFixture {};

// Where a tap must land on a phone of 540 x 960 window pixels, what a field reads, and a control under a
// window that blocks taps is seen but not usable.
TEST_F(UiViewSightingTest, AViewIsSeenInWindowPixelsWithItsTextAndWhetherATapReachesIt) {
    // Half the reference canvas in both directions, so each canvas unit is half a window pixel.
    mStage.SetWindowSize(540, 960);
    Button& play = mStage.Root().Add<Button>("play");
    play.SetSize({200, 100});
    play.SetPosition({0, -100});
    InputField& field = mStage.Root().Add<InputField>("name");
    field.SetSize({400, 100});
    field.SetPosition({0, 300});
    field.SetText("Ada");

    const auto seen = SightView(mStage, "play");
    ASSERT_TRUE(seen.has_value());
    // The centre (0, -100) less half the size gives a canvas corner of (-100, -150). Halved and
    // moved to the window's centre (270, 480), that is (220, 405).
    ExpectNear(seen->mTopLeft, {220, 405});
    ExpectNear(seen->mSize, {100, 50});
    EXPECT_TRUE(seen->mUsable);
    EXPECT_EQ(SightView(mStage, "name")->mText, "Ada");

    play.SetUsable(false);
    EXPECT_FALSE(SightView(mStage, "play")->mUsable);
    // Made usable again first, so that the cover alone accounts for the next refusal. Added last,
    // the cover lies in front of the button and fills the canvas.
    play.SetUsable(true);
    View& cover = mStage.Root().Add<View>("cover");
    cover.SetSize(mStage.CanvasSize());
    cover.SetBlocksInput(true);
    EXPECT_FALSE(SightView(mStage, "play")->mUsable);
    // A hidden view is not seen at all, which differs from one that is seen but unusable.
    play.SetShown(false);
    EXPECT_FALSE(SightView(mStage, "play").has_value());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Ui
