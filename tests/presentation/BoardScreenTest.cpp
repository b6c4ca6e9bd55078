#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ShownGame.h"
#include "presentation/BoardLayout.h"
#include "presentation/Palette.h"
#include "presentation/PlayerTabs.h"
#include "presentation/TipLine.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "support/GameFixture.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::BoardPresenter;
using Presentation::LayOutBoard;
using Presentation::PresetFor;

TEST(BoardLayoutTest, TheScreensAspectChoosesTheBoardPreset) {
    struct Case {
        float ratio;
        const char* name;
        float size;
    };
    // The ratios include the edges between presets: 1.7 still takes 16:9 although 16/9 is about
    // 1.78, and 1.5 takes 3:2 while 1.49 already falls to 4:3.
    for (const Case& c : {Case{16.0f / 9.0f, "16:9", 900}, Case{1.7f, "16:9", 900}, Case{1.6f, "16:10", 1000},
                          Case{1.5f, "3:2", 1200}, Case{1.49f, "4:3", 1600}}) {
        EXPECT_EQ(PresetFor(c.ratio).mName, c.name) << c.ratio;
        EXPECT_EQ(PresetFor(c.ratio).mSize, c.size) << c.ratio;
    }
}

// Neighbouring tiles touch, every tile lies on the board, and each side faces the centre.
TEST(BoardLayoutTest, TilesRunRoundTheRingFromTheBottomRightCorner) {
    // Four rows and four corners give 40 slots for 9 tiles per row and 36 for 8. Corners sit at
    // every multiple of perRow + 1, so at 0, 10, 20 and 30 in the first case.
    for (int perRow : {9, 8}) {
        const auto board = LayOutBoard(1000, perRow);
        ASSERT_EQ(board.mSlots.size(), static_cast<std::size_t>(4 * perRow + 4));
        EXPECT_GT(board.mSlots[0].mCentre.x, 0);  // corner 0 bottom right
        // Positions are measured from the middle of the board with y growing downwards, so bottom
        // right is positive on both axes.
        EXPECT_GT(board.mSlots[0].mCentre.y, 0);
        EXPECT_LT(board.mSlots[perRow + 1].mCentre.x, 0);      // corner 1 bottom left
        EXPECT_LT(board.mSlots[2 * perRow + 2].mCentre.y, 0);  // corner 2 top left
        // Rotation in degrees by side number. Corners have a negative side, so they must be
        // skipped before this array is indexed.
        const float expected[4] = {0.0f, 90.0f, 180.0f, -90.0f};
        for (std::size_t id = 0; id < board.mSlots.size(); ++id) {
            const auto& slot = board.mSlots[id];
            // The modulo pairs the last slot with slot 0, so the check also covers the place where
            // the ring closes.
            const auto& next = board.mSlots[(id + 1) % board.mSlots.size()];
            const float step = std::hypot(next.mCentre.x - slot.mCentre.x, next.mCentre.y - slot.mCentre.y);
            const bool aroundCorner = slot.mSide < 0 || next.mSide < 0;
            // Two touching tiles are one tile width apart between centres. Next to a corner, the
            // distance is half the corner plus half a tile.
            EXPECT_NEAR(step, aroundCorner ? board.mCorner / 2 + board.mTileWidth / 2 : board.mTileWidth,
                        0.01f)
                << "tile " << id;
            // Half of the board's size of 1000 is 500, and a corner lying flush with the edge has
            // its centre half a corner inside that. The small allowance absorbs float rounding.
            EXPECT_LE(std::abs(slot.mCentre.x), 500 - board.mCorner / 2 + 0.01f);
            EXPECT_LE(std::abs(slot.mCentre.y), 500 - board.mCorner / 2 + 0.01f);
            if (slot.mSide >= 0) {
                EXPECT_EQ(slot.mRotation, expected[slot.mSide]) << "tile " << id;
            }
        }
    }
}

TEST(TipLineTest, ATipIsTypedACharacterAFrameAndNoneClearsAtOnce) {
    Platform::Scheduler scheduler;
    Ui::Label label;
    Presentation::TipLine tip(label, scheduler);
    tip.Show(Tip::RollDice);
    // Show only starts the typing; the first character needs a frame.
    EXPECT_EQ(label.Text(), "");
    scheduler.RunNext();
    EXPECT_EQ(label.Text(), "R");
    scheduler.RunNext();
    EXPECT_EQ(label.Text(), "Ro");
    // A new tip restarts the typing with its own text.
    tip.Show(Tip::TurnComplete);
    scheduler.RunNext();
    EXPECT_EQ(label.Text(), "T");
    // Returns because the typing ends by itself after the last character; an update left
    // registered would keep the scheduler busy.
    scheduler.RunUntilIdle();
    EXPECT_EQ(label.Text(), "Tap Done to end your turn");
    EXPECT_FALSE(tip.IsTyping());
    tip.Show(Tip::MakeADecision);
    scheduler.RunNext();
    tip.Show(Tip::None);
    // No frame is run after Show, so the text is cleared within the call itself. The idle check
    // then shows that the interrupted typing left no work behind.
    EXPECT_EQ(label.Text(), "");
    EXPECT_TRUE(scheduler.IsIdle());
}

// A watched game on the board screen, laid out with approximate text metrics.
class BoardScreenTest : public ::testing::Test {
public:
    BoardScreenTest() { mScheduler.SetFrameSeconds(1.0 / 60.0); }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    // Declared last because it is built from the members above; destruction runs in reverse order,
    // so it also goes before them.
    App::ShownGame mGame{mResources, mScheduler, mMetrics, 540, 960, 11};
};

TEST_F(BoardScreenTest, TheRevealShowsTheLoadingLinesThenCountsDownAndStartsPlay) {
    ASSERT_TRUE(mGame.Launch().IsOk());
    std::vector<std::string> shown;
    const Ui::View& startScreen = *mGame.Screen().Root().Find("startScreen");
    while (startScreen.IsShown() && mScheduler.RunNext()) {
        const std::string& text = mGame.Presenter().LoadingLabel().Text();
        if (shown.empty() || shown.back() != text) {
            shown.push_back(text);
        }
    }
    std::vector<std::string> expected = BoardPresenter::LoadingLines(VantoraConstants::Skin);
    for (const char* line :
         {"Waking Up Players", "Game Starting in \n3", "Game Starting in \n2", "Game Starting in \n1"}) {
        expected.emplace_back(line);
    }
    EXPECT_EQ(shown, expected);
    // The opening line names the skin that is opening.
    EXPECT_EQ(BoardPresenter::LoadingLines(VantoraConstants::Skins::Corvinel).back(), "Opening For Corvinel");
    EXPECT_EQ(BoardPresenter::LoadingLines(VantoraConstants::Skins::Vantora).back(), "Opening For Vantora");
    // 40 tiles at 0.1 s, then four waits of 0.4 s, give or take the frame that ends them.
    EXPECT_NEAR(mScheduler.Now(), 40 * 0.1 + 4 * 0.4, 1.0 / 60.0);
    mScheduler.RunUntilIdle(0.2);
    EXPECT_GE(mGame.Game().mTurnCount, 1);
}

// A tap anywhere on the opening ends it: the board stands complete and play starts at once, and nothing of
// the opening runs on afterwards.
TEST_F(BoardScreenTest, ATapSkipsTheOpeningAndPlayStartsAtOnce) {
    ASSERT_TRUE(mGame.Launch().IsOk());
    const Ui::View& startScreen = *mGame.Screen().Root().Find("startScreen");
    mScheduler.RunUntilIdle(0.5);
    ASSERT_TRUE(startScreen.IsShown());
    ASSERT_EQ(mGame.Game().mTurnCount, 0);
    const Ui::View& lastTile = *mGame.Screen().Root().Find("39");
    ASSERT_EQ(lastTile.Scale().x, 0.0f);

    ASSERT_TRUE(Ui::TapView(mGame.Screen(), startScreen));
    EXPECT_FALSE(startScreen.IsShown());
    EXPECT_EQ(mGame.Game().mTurnCount, 1);
    for (const Tile& tile : mGame.Game().mBoard->mTiles) {
        EXPECT_EQ(mGame.Screen().Root().Find(std::to_string(tile.mTileID))->Scale(), (Ui::Vec2{1.0f, 1.0f}))
            << tile.mTileID;
    }
    for (int seat = 0; seat < mGame.Game().mPlayerCount; ++seat) {
        EXPECT_EQ(mGame.Presenter().Tabs().TabView(seat).Scale(), (Ui::Vec2{1.0f, 1.0f})) << seat;
    }
    const std::string shownAtTap = mGame.Presenter().LoadingLabel().Text();
    mScheduler.RunUntilIdle(6.0);
    EXPECT_FALSE(startScreen.IsShown());
    EXPECT_EQ(mGame.Presenter().LoadingLabel().Text(), shownAtTap);
    EXPECT_EQ(lastTile.Scale(), (Ui::Vec2{1.0f, 1.0f}));
}

// After a stretch of play every tile shows what its state says, and every piece stands on its tile.
TEST_F(BoardScreenTest, TilesTabsAndPiecesFollowTheGame) {
    ASSERT_TRUE(mGame.Launch().IsOk());
    // The limit is 240 seconds of virtual time, enough for properties to be bought, as the check
    // on owned tiles requires.
    mScheduler.RunUntilIdle(240);
    GameManager& game = mGame.Game();
    ASSERT_TRUE(game.IsInGame());
    int owned = 0;
    for (const Tile& tile : game.mBoard->mTiles) {
        // A tile's view is named after its id in decimal, so tile 12 is found as "12". Find is
        // dereferenced at once, so the view must exist.
        const Ui::View& view = *mGame.Screen().Root().Find(std::to_string(tile.mTileID));
        const bool ownerShown = view.Find("owner")->IsShown();
        EXPECT_EQ(ownerShown, tile.Appearance().mOwnerMarkerShown) << tile.mTileID;
        EXPECT_EQ(view.Find("mortgage")->IsShown(), tile.Appearance().mMortgageIndicatorShown)
            << tile.mTileID;
        owned += ownerShown ? 1 : 0;
    }
    // Without an owned tile the comparisons above could all pass on hidden markers alone.
    EXPECT_GT(owned, 0);
    mScheduler.RunUntilIdle(1.0);  // lets the money labels finish counting
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        const Player& player = game.PlayerAt(seat);
        EXPECT_EQ(mGame.Presenter().Tabs().MoneyLabel(seat).Text(),
                  Presentation::PlayerTabs::MoneyText(player.mMoney));
        // A bankrupt player's money is still compared, but the position of the piece is not.
        if (player.mIsBankrupt) {
            continue;
        }
        // A piece that has finished walking stands in a holder of its own tile.
        const Ui::View* holder = mGame.Presenter().PieceView(seat).Parent();
        // A piece may be on its way between tiles when time stops, and its parent is then not one
        // of these holders, so it is left out. Otherwise the holder's parent is the tile's own
        // view, whose name is the tile id.
        if (holder->Name() == "pieces" || holder->Name() == "visitors") {
            EXPECT_EQ(holder->Parent()->Name(), std::to_string(player.mPiece->GetTileID())) << seat;
        }
    }
}

// The active tab is lit: outlined in the accent in both skins, and white in the Vantora skin, whose other
// tabs keep the panel colour with a thin ring.
TEST(PlayerTabsTest, TheActiveTabsLookFollowsTheSkin) {
    for (VantoraConstants::Skins skin :
         {VantoraConstants::Skins::Corvinel, VantoraConstants::Skins::Vantora}) {
        const Presentation::Palette palette = Presentation::Palette::ForSkin(skin);
        Platform::Scheduler scheduler;
        Ui::View band;
        band.SetSize({1080, 240});
        Presentation::PlayerTabs tabs(band, palette, skin, scheduler);
        tabs.SetActive(1, 3);
        const bool white = skin == VantoraConstants::Skins::Vantora;
        // The accent outline marks the active tab in both skins; only the fill and the ring around
        // the other tabs depend on the skin.
        EXPECT_EQ(tabs.TabView(1).OutlineWidth(), 6.0f);
        EXPECT_EQ(tabs.TabView(1).OutlineColor(), palette.mAccent);
        EXPECT_EQ(*tabs.TabView(1).Fill(), white ? Ui::Color::Hex(0xFFFFFF) : palette.mPanel);
        EXPECT_EQ(*tabs.TabView(0).Fill(), palette.mPanel);
        // Tab 0 is not active: it gets a ring of 2 in the Vantora skin and no outline in the
        // other.
        EXPECT_EQ(tabs.TabView(0).OutlineWidth(), white ? 2.0f : 0.0f);
    }
}

// A tapped tile's deed says who owns it, on the owner's colour; a tile nobody owns says nothing of it.
TEST_F(BoardScreenTest, TheDeedPreviewNamesItsOwner) {
    ASSERT_TRUE(mGame.Launch().IsOk());
    mScheduler.RunUntilIdle(240);
    GameManager& game = mGame.Game();
    const Tile* owned = nullptr;
    const Tile* unowned = nullptr;
    for (const Tile& tile : game.mBoard->mTiles) {
        if (tile.mCard == nullptr) {
            continue;
        }
        (tile.mTileOwner == Game::Owner::Banker ? unowned : owned) = &tile;
    }
    ASSERT_NE(owned, nullptr);
    ASSERT_NE(unowned, nullptr);
    mGame.Presenter().PreviewCard(owned->mTileID);
    const Ui::View* pill = mGame.FindShown("cardPreview", "previewOwner");
    ASSERT_NE(pill, nullptr);
    const Player& owner = game.PlayerAt(static_cast<int>(owned->mTileOwner));
    EXPECT_EQ(static_cast<const Ui::Label*>(pill->Find("ownerName"))->Text(), "Owned by " + owner.mName);
    EXPECT_EQ(*pill->Fill(), Presentation::Palette::ForSkin(VantoraConstants::Skin).Seat(owner.mColor));
    mGame.Presenter().PreviewCard(unowned->mTileID);
    EXPECT_NE(mGame.FindShown("", "cardPreview"), nullptr);
    EXPECT_EQ(mGame.FindShown("cardPreview", "previewOwner"), nullptr);
}

// On a phone taller than 9:16 the band above the board names the seat whose turn it is, in its colour, and
// its foot counts the turn's time down; at 9:16 there is no room for it and the lit tab says it alone.
TEST(TurnBannerTest, TheBandAboveATallScreensBoardNamesTheActiveSeatAndCountsItsTime) {
    QuietDebugLog quiet;
    Platform::Scheduler scheduler;
    scheduler.SetFrameSeconds(1.0 / 60.0);
    Platform::Resources resources{ShippedDataDir()};
    Ui::ApproximateMetrics metrics;
    App::ShownGame tall(resources, scheduler, metrics, 360, 780, 11);
    ASSERT_TRUE(tall.Launch().IsOk());
    scheduler.RunUntilIdle(30);
    GameManager& game = tall.Game();
    const Ui::View* banner = tall.FindShown("", "turnBanner");
    ASSERT_NE(banner, nullptr);
    const auto& name = static_cast<const Ui::Label&>(*banner->Find("turnName"));
    EXPECT_EQ(name.Text(), game.ActivePlayer().mName + "'s turn");
    EXPECT_EQ(*banner->Fill(),
              Presentation::Palette::ForSkin(VantoraConstants::Skin).Seat(game.ActivePlayer().mColor));
    const Ui::View& board = *tall.Screen().Root().Find("board");
    EXPECT_LT(banner->Position().y + banner->Size().y / 2, board.Position().y - board.Size().y / 2);

    const Ui::View& clock = *banner->Find("turnClock");
    tall.Presenter().SetTurnFill(game.GetActiveID(), 0.25f);
    EXPECT_TRUE(clock.IsShown());
    EXPECT_FLOAT_EQ(clock.Size().x, banner->Size().x * 0.25f);
    // Another seat's clock is not this banner's.
    tall.Presenter().SetTurnFill((game.GetActiveID() + 1) % game.mPlayerCount, 0.75f);
    EXPECT_FLOAT_EQ(clock.Size().x, banner->Size().x * 0.25f);

    App::ShownGame phone(resources, scheduler, metrics, 360, 640, 11);
    ASSERT_TRUE(phone.Launch().IsOk());
    scheduler.RunUntilIdle(10);
    EXPECT_EQ(phone.FindShown("", "turnBanner"), nullptr);
}

// The event log slides in from the side and out again; a tap while it slides is ignored.
TEST_F(BoardScreenTest, TheEventLogSlidesInAndOutAndIgnoresTapsMeanwhile) {
    ASSERT_TRUE(mGame.Launch().IsOk());
    // The reveal takes about 5.6 seconds, so after 8 the start screen is gone and the options can
    // be tapped.
    mScheduler.RunUntilIdle(8);
    const Ui::View& log = *mGame.Screen().Root().Find("eventLog");
    const Ui::View& card = *log.Find("card");
    Ui::TapView(mGame.Screen(), *mGame.Screen().Root().Find("optionLog"));
    mScheduler.RunUntilIdle(0.1);
    EXPECT_TRUE(log.IsShown());
    // The card rests at x = 0, so a positive x after 0.1 s means that it is still sliding in.
    EXPECT_GT(card.Position().x, 0);
    // Falls within the slide. If this tap were taken as a request to close, the log would not be
    // open and at rest 0.3 s later.
    Ui::TapView(mGame.Screen(), *mGame.Screen().Root().Find("optionLog"));
    mScheduler.RunUntilIdle(0.3);
    EXPECT_TRUE(mGame.Game().mScreen->IsOpen(Window::EventLog));
    EXPECT_EQ(card.Position().x, 0);
    Ui::TapView(mGame.Screen(), *mGame.Screen().Root().Find("optionLog"));
    mScheduler.RunUntilIdle(0.1);
    // While sliding out the log is still shown; it is hidden only when the slide has finished.
    EXPECT_TRUE(log.IsShown());
    mScheduler.RunUntilIdle(0.3);
    EXPECT_FALSE(log.IsShown());
}

TEST(PlayerTabsTest, MoneyReadsTheCurrencyAndADebtPutsTheMinusFirst) {
    EXPECT_EQ(Presentation::PlayerTabs::MoneyText(150), VantoraConstants::Currency + "150");
    EXPECT_EQ(Presentation::PlayerTabs::MoneyText(-150), "-" + VantoraConstants::Currency + "150");
    // Zero is not a debt, so it gets no minus.
    EXPECT_EQ(Presentation::PlayerTabs::MoneyText(0), VantoraConstants::Currency + "0");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
