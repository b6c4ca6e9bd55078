/*
 * Plays auctions through the game manager and checks what the auction window's model then holds:
 * field text, amount label, slider, usable flags, log lines and opacity. A typed bid is brought
 * within its bounds and sent, the turn passes on, and the window offers the next smallest bid.
 * Computer bids and the fade wait on the scheduler, so the tests advance them with Run, RunUntil
 * or RunNext. Seats count from 0, so seat 2 is Player3.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "support/AuctionFixture.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;
using Lines = AuctionFixture::Lines;
using Stage = AuctionHouse::Stage;

constexpr int kCity = kAuctionedCity;

class AuctionWindowTest : public AuctionFixture {};

// Seat 0 of a local game of three bid 50; seat 1 (money 200) is now bidding on this device, so the
// highest standing bid is 50 and the smallest next bid 51.
class AuctionFieldTest : public AuctionWindowTest {
protected:
    void SetUp() override {
        AuctionWindowTest::SetUp();
        Launch(Mode::LocalMultiplayer, 3);
        Seat(1).mMoney = 200;
        AuctionTheCity();
        BidTyped("50");
        // A fatal failure in SetUp keeps googletest from running the test body, so no test starts
        // with the wrong seat bidding.
        ASSERT_EQ(Manager().mLocalID, 1);
        ASSERT_EQ(Auction().mCurrentBidSessionID, 1);
    }
};

// One use of a control: mTyped goes into the field first, so each row sets its own starting point,
// then mUse runs, and mShown is the number the field must show afterwards.
struct FieldCase {
    const char* mControl;
    std::string mTyped;
    std::function<void(AuctionWindow&)> mUse;
    std::string mShown;
};

TEST_F(AuctionFieldTest, TheFieldTheSliderAndThePlusAndMinusControlsKeepTheBidWithinItsBounds) {
    const auto edit = [](AuctionWindow& window) { window.OnEditAuctionField(); };
    const auto slide = [](float value) {
        return [value](AuctionWindow& window) { window.OnSliderValueChange(value); };
    };
    const auto plus = [](AuctionWindow& window) { window.IncreaseAuctionBid(); };
    const auto minus = [](AuctionWindow& window) { window.DecreaseAuctionBid(); };
    const std::vector<FieldCase> cases = {
        {"edit: an empty field takes the smallest bid", "", edit, "51"},
        {"edit: text that is no number takes the smallest bid", "7x", edit, "51"},
        {"edit: below the highest bid", "30", edit, "51"},
        {"edit: equal to the highest bid", "50", edit, "51"},
        {"edit: one above the highest bid", "51", edit, "51"},
        {"edit: within the money", "120", edit, "120"},
        {"edit: the whole money", "200", edit, "200"},
        {"edit: above the money", "500", edit, "200"},
        {"slider: its whole value", "51", slide(87.9f), "87"},
        {"slider: its top", "51", slide(200.0f), "200"},
        {"plus: below the money", "120", plus, "121"},
        {"plus: one below the money", "199", plus, "200"},
        {"plus: at the money", "200", plus, "200"},
        {"minus: above the smallest bid", "120", minus, "119"},
        {"minus: one above the smallest bid", "52", minus, "51"},
        {"minus: at the smallest bid", "51", minus, "51"},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.mControl);
        Type(c.mTyped);
        c.mUse(WindowModel());
        EXPECT_EQ(WindowModel().mBidFieldText, c.mShown);
        EXPECT_EQ(WindowModel().mAmountLabel, "`" + c.mShown);
        // Field, label and slider must agree. The slider may keep the fraction it was dragged to,
        // so 87.9 is cut to 87 before it is compared.
        EXPECT_FLOAT_EQ(static_cast<float>(static_cast<int>(WindowModel().mSlider.mValue)),
                        std::stof(c.mShown));
    }
    // The controls change only what this device shows, never the smallest bid every device agrees on.
    EXPECT_EQ(Auction().mCurrentBidAmount, 51);
    // The bounds are the smallest next bid, 50 + 1, and the bidder's whole money.
    EXPECT_EQ(WindowModel().mSlider.mMin, 51);
    EXPECT_EQ(WindowModel().mSlider.mMax, 200);
}

TEST_F(AuctionFieldTest, PlusAndMinusDoNothingForASeatThatDoesNotTakePart) {
    // 120 lies inside 51 to 200, so either control would move it if the seat still took part.
    Seat(1).ToggleAuctionMode(false);
    Type("120");
    WindowModel().IncreaseAuctionBid();
    EXPECT_EQ(WindowModel().mBidFieldText, "120");
    WindowModel().DecreaseAuctionBid();
    EXPECT_EQ(WindowModel().mBidFieldText, "120");
}

TEST_F(AuctionFieldTest, TheBidControlSendsWhatTheFieldAcceptsAndPoorerPeopleFoldByThemselves) {
    // 5 is below the smallest bid, so the corrected 51 is what gets sent. The recorded call lists
    // its name, the amount and the seat.
    BidTyped("5");
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnBid,51,1");
    ASSERT_EQ(Manager().mLocalID, 2);
    // After a bid of 300, seat 0 (money 300) and seat 1 (money 200) cannot bid 301: seat 2 wins.
    Seat(0).mMoney = 300;
    BidTyped("300");
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnAuctionWon,300,2");
    // The newest line comes first. Read from the end, it gives the three bids, then seat 0 and
    // seat 1 giving up in turn, then the win.
    EXPECT_EQ(AuctionLog(), (Lines{"Player3 won.", "Player2 gives up.", "Player1 gives up.", "Player3 : `300",
                                   "Player2 : `51", "Player1 : `50"}));
    EXPECT_EQ(Manager().mLocalID, 0);
    Run();
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player3);
    EXPECT_EQ(Seat(2).mMoney, 700);
}

TEST_F(AuctionWindowTest, TheControlsFollowTheTurnAndADisabledControlShowsItsCaptionAtHalfOpacity) {
    LaunchWithComputers(2);
    mOpponent.mBids[1] = {15};
    AuctionTheCity();
    const AuctionWindow& window = WindowModel();
    EXPECT_TRUE(window.mBidButton.mUsable);
    EXPECT_TRUE(window.mFoldButton.mUsable);
    EXPECT_TRUE(window.mBidFieldUsable);
    EXPECT_TRUE(window.mSlider.mUsable);
    EXPECT_FLOAT_EQ(window.mBidButton.CaptionOpacity(), 1.0f);

    BidTyped("10");
    for (const AuctionControl* control : {&window.mBidButton, &window.mFoldButton}) {
        EXPECT_FALSE(control->mUsable);
        EXPECT_FLOAT_EQ(control->CaptionOpacity(), 0.5f);
    }
    EXPECT_FALSE(window.mBidFieldUsable);
    EXPECT_FALSE(window.mSlider.mUsable);
    // The controls of a seat whose turn it is not do nothing.
    const std::size_t calls = Manager().RecordedCalls().size();
    Manager().Bid();
    Manager().Fold();
    EXPECT_EQ(Manager().RecordedCalls().size(), calls);

    ASSERT_TRUE(RunUntil([this] { return Auction().mCurrentBidSessionID == 0; }));
    EXPECT_TRUE(window.mBidButton.mUsable);
    // The fold reaches the controls at once, while the sale to seat 1 for its bid of 15 is checked
    // after Run.
    Manager().Fold();
    EXPECT_FALSE(window.mBidButton.mUsable);
    EXPECT_FALSE(window.mFoldButton.mUsable);
    Run();
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player2);
    EXPECT_EQ(Seat(1).mMoney, 1000 - 15);
}

TEST_F(AuctionWindowTest, EveryTextOfTheAuctionWindow) {
    Launch(Mode::LocalMultiplayer, 3);
    Seat(0).mName = "Alexandrina";
    Seat(1).mName = "Bartholomew";
    Seat(2).mName = "Theodora";
    AuctionTheCity();
    EXPECT_EQ(WindowModel().mBidFieldText, "1");
    EXPECT_EQ(WindowModel().mAmountLabel, "`1");
    EXPECT_EQ(WindowModel().mBidderIndicatorText, "Alexandrina <size=20>is bidding...</size>");
    EXPECT_EQ(WindowModel().mBidderIndicatorColour, Seat(0).mColor);
    EXPECT_FALSE(WindowModel().mTimerLabelShown);
    EXPECT_TRUE(WindowModel().mShowBoardShown);

    BidTyped("25");
    EXPECT_EQ(WindowModel().mAmountLabel, "`26");
    EXPECT_EQ(WindowModel().mBidderIndicatorText, "Bartholomew <size=20>is bidding...</size>");
    EXPECT_EQ(WindowModel().mBidderIndicatorColour, 1);
    Manager().Fold();
    BidTyped("30");
    Manager().Fold();
    ASSERT_EQ(Auction().CurrentStage(), Stage::Won);
    // Long names are cut, and not alike: the bid line keeps eight letters and the give-up line
    // seven, so Alexandrina appears both as Alexandr.. and as Alexand.. in one log. Theodora has
    // eight letters and stays whole in its bid line.
    EXPECT_EQ(AuctionLog(), (Lines{"Theodora won.", "Alexand.. gives up.", "Theodora : `30",
                                   "Barthol.. gives up.", "Alexandr.. : `25"}));
    const std::vector<AuctionLogLine>& lines = WindowModel().mLogLines;
    // These lines carry the colour of the seat they speak of: 2 for the winner in front, 0 for the
    // first bid at the end and 1 for the fold at index 3.
    EXPECT_EQ(lines.front().mColour, 2);
    EXPECT_TRUE(lines.front().mWinnerMarks);
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const AuctionLogLine& l) { return l.mWinnerMarks; }), 1);
    EXPECT_EQ(lines.back().mColour, 0);
    EXPECT_EQ(lines[3].mColour, 1);
    EXPECT_EQ(WindowModel().mBidderIndicatorText, "");
    EXPECT_EQ(Log().back(), "Theodora won the auction on KESARGANJ for `30.");
    Run();
    EXPECT_EQ(Log().back(), "Theodora bought KESARGANJ for `30.");
}

TEST_F(AuctionWindowTest, ANewAuctionStartsWithANewLog) {
    Launch(Mode::LocalMultiplayer, 2);
    AuctionTheCity();
    // The first auction gets two folds and no bid; whatever it logged must not carry over into the
    // next one.
    Manager().Fold();
    Manager().Fold();
    Run();
    EndTurn();
    PlaceAt(1, 0);
    // 1 + 4 from tile 0 puts seat 1 on tile 5. As it is that seat's turn, it also bids first.
    Roll(1, 4);
    Manager().AuctionSite();
    EXPECT_TRUE(AuctionLog().empty());
    EXPECT_EQ(Auction().mCurrentTile, &TileAt(5));
    EXPECT_EQ(Auction().mCurrentBidSessionID, 1);
    EXPECT_EQ(Auction().mCurrentBidAmount, 1);
    EXPECT_EQ(WindowModel().mBidFieldText, "1");
}

TEST_F(AuctionWindowTest, TheShowBoardControlFadesTheWindowOutAndBackAtOneTenthPerFixedStep) {
    // One frame lasts one fixed step, so each RunNext makes a single fade step and the steps can
    // be counted.
    mScheduler.SetFrameSeconds(AuctionWindow::kFixedStepSeconds);
    Launch(Mode::LocalMultiplayer, 2);
    // What the drawing side is told.
    std::vector<float> told;
    WindowModel().SetOnChanged([&told](const AuctionWindow& window) { told.push_back(window.Opacity()); });
    AuctionTheCity();
    EXPECT_FLOAT_EQ(WindowModel().Opacity(), 1.0f);
    EXPECT_TRUE(mScheduler.IsIdle());

    // Drops whatever opening the auction reported, so that only the fade is counted.
    told.clear();
    WindowModel().OnShowBoard();
    EXPECT_TRUE(WindowModel().onHideWindow);
    EXPECT_FALSE(WindowModel().mShowBoardInPressedColour);
    std::vector<float> shown;
    // RunNext returns false once nothing is scheduled, so a fade that kept asking for frames would
    // never leave this loop.
    while (mScheduler.RunNext()) {
        shown.push_back(WindowModel().Opacity());
    }
    // One step a frame: 0.9 down to 0 in ten steps, then the fade asks for no more frames.
    ASSERT_EQ(shown.size(), 10u);
    // The first step already lowers the opacity, so index 0 holds 0.9 and index 9 holds 0.
    for (std::size_t i = 0; i < shown.size(); ++i) {
        EXPECT_NEAR(shown[i], 0.9f - 0.1f * static_cast<float>(i), 1e-6f) << i;
    }
    EXPECT_EQ(told.size(), 11u);
    EXPECT_FLOAT_EQ(told.back(), 0.0f);

    WindowModel().OnHideBoard();
    EXPECT_FALSE(WindowModel().onHideWindow);
    EXPECT_TRUE(WindowModel().mShowBoardInPressedColour);
    for (int frame = 0; frame < 5; ++frame) {
        ASSERT_TRUE(mScheduler.RunNext());
    }
    EXPECT_NEAR(WindowModel().Opacity(), 0.5f, 1e-6f);
    Run();
    EXPECT_FLOAT_EQ(WindowModel().Opacity(), 1.0f);
    EXPECT_TRUE(mScheduler.IsIdle());
    // The listener holds a reference to the local vector told, so it is removed before the vector
    // goes out of scope.
    WindowModel().SetOnChanged({});
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
