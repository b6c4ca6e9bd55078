/*
 * Plays whole auctions through the game scene on simulated time and checks bidding order, log,
 * money and ownership. Putting a tile up starts the first bid turn; each bid or fold moves the
 * turn on until the stage is Won or Cancelled, and the auction closes two seconds later. Computer
 * seats answer from mOpponent.mBids, and mBidTurnsAsked records who was asked. Online cases swap
 * in a FakeRoom that keeps sent calls, so the test must feed them back through Queue. AuctionLog
 * lists the newest line first, while Log ends with the newest.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "dealings/BidCountdown.h"
#include "online/CallQueue.h"
#include "rules/Dice.h"
#include "rules/TimeController.h"
#include "support/AuctionFixture.h"
#include "support/TestDoubles.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;
using Calls = AuctionFixture::Calls;
using Lines = AuctionFixture::Lines;
using Stage = AuctionHouse::Stage;

constexpr int kCity = kAuctionedCity;

class AuctionTest : public AuctionFixture {
protected:
    CallQueue& Queue() { return mScene->Network(); }
    // A call as the room delivers it, through this game's queue.
    void Queue(const std::string& call) { Queue().OnNetworkCallQueue(call); }
};

// The computers bid at the game's pace while a person is still in the auction; once every person has
// folded they decide in a third of the time, whatever the game's speed. The auction itself is the same.
TEST_F(AuctionTest, TheComputersBidAtFastSpeedOnceThePersonHasFolded) {
    constexpr double kNormal = AuctionHouse::kAIDecisionSeconds;
    // AComputerBidderIsAskedTwoSecondsAfterItsBidTurnStarts pins the normal wait to 2 s, so the
    // fast one is about 0.67 s.
    constexpr double kFast = AuctionHouse::kAIDecisionSeconds / 3;
    struct Case {
        const char* mName;
        GameSpeed mSpeed;
        bool mPersonBidsFirst;
        // Each computer seat is asked this long after its bid turn started.
        double mAskedAfter;
        Lines mLog;
    };
    const std::string cur = VantoraConstants::Currency;
    // Read from right to left for the order of events: the guest folds, Player2 bids 20, Player3
    // and Player4 fold, and Player2 wins.
    const Lines foldedFirst = {"Player2 won.", "Player4 gives up.", "Player3 gives up.",
                               "Player2 : " + cur + "20", "Guest gives up."};
    const Lines bidFirst = {"Player2 won.",      "Guest gives up.",         "Player4 gives up.",
                            "Player3 gives up.", "Player2 : " + cur + "20", "Guest : " + cur + "10"};
    const std::vector<Case> cases = {
        {"normal speed, the person folds at once", GameSpeed::Normal, false, kFast, foldedFirst},
        {"normal speed, the person bids first", GameSpeed::Normal, true, kNormal, bidFirst},
        {"fast speed, the person bids first", GameSpeed::Fast, true, kFast, bidFirst},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        GameSettings settings;
        settings.mGameSpeed = c.mSpeed;
        // The scripted opponent outlives each launch, so the record and the answers of the case
        // before must be cleared.
        mOpponent.mBidTurnsAsked.clear();
        mOpponent.mBids.clear();
        // Seats count from 0, so this is Player2's answer. Seats 2 and 3 have no script and fold
        // when asked.
        mOpponent.mBids[1] = {20};
        LaunchWithComputers(4, settings);
        AuctionTheCity();
        c.mPersonBidsFirst ? BidTyped("10") : Manager().Fold();
        std::vector<double> gaps;
        double last = mScheduler.Now();
        // Each pass waits for one more computer to be asked. The count is captured by value so
        // that the predicate turns true at the next question, and the ASSERT ends the loop if none
        // comes.
        while (mOpponent.mBidTurnsAsked.size() < 3) {
            const std::size_t asked = mOpponent.mBidTurnsAsked.size();
            ASSERT_TRUE(RunUntil([this, asked] { return mOpponent.mBidTurnsAsked.size() > asked; }));
            gaps.push_back(mScheduler.Now() - last);
            last = mScheduler.Now();
        }
        EXPECT_EQ(mOpponent.mBidTurnsAsked, (std::vector<int>{1, 2, 3}));
        // The person's action starts the first computer's bid turn; each further one starts with the answer
        // of the computer before.
        for (std::size_t k = 0; k < gaps.size(); ++k) {
            // Gaps run from one question to the next, so those after the first also contain the
            // time the previous computer took to answer.
            EXPECT_NEAR(gaps[k], c.mAskedAfter + (k == 0 ? 0.0 : ScriptedOpponent::kAnswerSeconds), 1e-9)
                << k;
        }
        // After bidding 10 the person is still in the auction and has to answer Player2's 20. The
        // third computer was asked but has not answered yet, so the test waits for the turn to
        // come back to seat 0 before folding.
        if (c.mPersonBidsFirst) {
            ASSERT_TRUE(RunUntil([this] { return Auction().mCurrentBidSessionID == 0; }));
            Manager().Fold();
        }
        ASSERT_TRUE(RunUntil([this] { return Auction().IsClosed(); }));
        EXPECT_EQ(AuctionLog(), c.mLog);
        EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player2);
    }
}

TEST_F(AuctionTest, EverybodyFoldsTheAuctionIsCancelledAndTheTurnCompletesTwoSecondsLater) {
    LaunchWithComputers(3);
    AuctionTheCity();
    EXPECT_EQ(Manager().GetIngameMode(), Game::IngameMode::Auction);
    EXPECT_TRUE(Screen().IsOpen(Window::Auction));
    EXPECT_FALSE(Screen().IsOpen(Window::ForSale));
    EXPECT_FALSE(Controls().mBuySiteButton.IsShown());
    EXPECT_FALSE(Controls().mAuctionButton.IsShown());
    EXPECT_EQ(Screen().CurrentTip(), Tip::None);
    EXPECT_EQ(Auction().mCurrentTile, &TileAt(kCity));
    // The seat that declined to buy is asked first.
    EXPECT_EQ(Auction().mCurrentBidSessionID, 0);
    EXPECT_EQ(Auction().mAuctionStartPlayerID, 0);
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_TRUE(Seat(seat).mIsInAuction) << seat;
    }
    // A tap on a tile means nothing during an auction.
    Manager().OnTileClick(TileAt(8));
    // The preview still shows the auctioned city and not tile 8, which was tapped.
    EXPECT_EQ(mView.PreviewedCard(), kCity);

    Manager().Fold();
    EXPECT_FALSE(Seat(0).mIsInAuction);
    EXPECT_TRUE(Seat(1).mIsInAuction);
    // The person's fold takes effect at once, but the computers fold after their scheduled waits,
    // so time has to run before the auction is cancelled.
    ASSERT_TRUE(RunUntil([this] { return Auction().CurrentStage() == Stage::Cancelled; }));
    const double cancelledAt = mScheduler.Now();
    EXPECT_EQ(AuctionLog(),
              (Lines{"Auction cancelled.", "Player3 gives up.", "Player2 gives up.", "Guest gives up."}));
    EXPECT_EQ(WindowModel().mLogLines.front().mColour, -1);
    EXPECT_EQ(mOpponent.mBidTurnsAsked, (std::vector<int>{1, 2}));
    EXPECT_FALSE(WindowModel().mBidButton.mUsable);
    EXPECT_FALSE(WindowModel().mFoldButton.mUsable);
    EXPECT_EQ(WindowModel().mBidderIndicatorText, "");

    // Cancelling does not end the auction yet. The window stays open for two more seconds and the
    // turn cannot be completed until it closes.
    EXPECT_TRUE(Screen().IsOpen(Window::Auction));
    EXPECT_FALSE(Controls().mTurnComplete.IsShown());
    ASSERT_TRUE(RunUntil([this] { return !Screen().IsOpen(Window::Auction); }));
    EXPECT_DOUBLE_EQ(mScheduler.Now(), cancelledAt + 2.0);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
    EXPECT_EQ(Screen().CurrentTip(), Tip::TurnComplete);
    EXPECT_EQ(Manager().GetIngameMode(), Game::IngameMode::None);
    EXPECT_FALSE(WindowModel().mShowBoardShown);
    EXPECT_TRUE(Auction().IsClosed());

    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Banker);
    EXPECT_EQ(CardAt(kCity).GetOwner(), Game::Owner::Banker);
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(Seat(seat).mMoney, 1000) << seat;
        EXPECT_FALSE(Seat(seat).mIsInAuction) << seat;
    }
    // The calls carry the tile and the seat for OnAuctionSite, and the seat for OnFold.
    // Cancellation has no call of its own: it follows from the last fold.
    EXPECT_EQ(CallsSinceAuction(), (Calls{"OnAuctionSite,6,0", "OnFold,0", "OnFold,1", "OnFold,2"}));
    EXPECT_EQ(NotificationCount(NotificationType::BoughtSite), 0);
    EXPECT_EQ(Manager().mActiveID, 0);
}

// One outcome for Player3 when both others fold before anyone has bid. mAnswer is scripted even
// where the seat is not expected to be asked, so that a wrong question would change the result.
struct LastSeatCase {
    const char* mName;
    int mMoney;
    std::optional<int> mAnswer;
    std::vector<int> mAsked;
    Lines mAuctionLog;
    Game::Owner mOwner;
};

class AuctionLastSeatTest : public AuctionTest, public ::testing::WithParamInterface<LastSeatCase> {};

// Being the last seat left is not enough to win: without a bid there is no price, so seat 2 still
// gets its turn.
TEST_P(AuctionLastSeatTest, WhenAllOthersFoldBeforeAnyBidTheLastSeatMustStillBid) {
    const LastSeatCase& param = GetParam();
    LaunchWithComputers(3);
    // The money is set before the auction starts. With 0 the seat cannot pay even the lowest bid
    // of 1, so it folds without a question and mAsked holds seat 1 alone.
    Seat(2).mMoney = param.mMoney;
    mOpponent.mBids[1] = {std::nullopt};
    mOpponent.mBids[2] = {param.mAnswer};
    AuctionTheCity();
    Manager().Fold();
    Run();

    EXPECT_EQ(mOpponent.mBidTurnsAsked, param.mAsked);
    EXPECT_EQ(AuctionLog(), param.mAuctionLog);
    EXPECT_EQ(TileAt(kCity).mTileOwner, param.mOwner);
    // The winner pays its bid of 1 and ends with 999; after a cancelled auction the money is
    // untouched.
    EXPECT_EQ(Seat(2).mMoney, param.mMoney - (param.mOwner == Game::Owner::Player3 ? 1 : 0));
    EXPECT_TRUE(Auction().IsClosed());
}

// The last argument turns mName into part of the test's name, where GoogleTest accepts no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Auctions, AuctionLastSeatTest,
    ::testing::Values(LastSeatCase{"TheLastSeatIsAskedAndWinsWithABidOfOne",
                                   1000,
                                   1,
                                   {1, 2},
                                   {"Player3 won.", "Player3 : `1", "Player2 gives up.", "Guest gives up."},
                                   Game::Owner::Player3},
                      LastSeatCase{
                          "TheLastSeatWithoutMoneyFoldsByItselfAndTheAuctionIsCancelled",
                          0,
                          1,
                          {1},
                          {"Auction cancelled.", "Player3 gives up.", "Player2 gives up.", "Guest gives up."},
                          Game::Owner::Banker}),
    [](const ::testing::TestParamInfo<LastSeatCase>& param) { return std::string(param.param.mName); });

// Start and dice must add up to the tile: 0 + 2 + 4 = 6 for the city, 0 + 1 + 4 = 5 for the
// station and 9 + 1 + 2 = 12 for the utility.
struct PurchaseCase {
    const char* mName;
    int mStart;
    int mDie1;
    int mDie2;
    int mTile;
    const char* mTitle;
    const char* mBoughtLine;
    const char* mWonLine;
};

class AuctionPurchaseTest : public AuctionTest, public ::testing::WithParamInterface<PurchaseCase> {};

// Runs the same purchase for the three kinds of site, since the title of the notification differs
// by kind while the payment and the change of owner do not.
TEST_P(AuctionPurchaseTest, OneBidThenAllOthersFoldTheBidderBuysAtTheBid) {
    const PurchaseCase& param = GetParam();
    LaunchWithComputers(3);
    PlaceAt(0, param.mStart);
    Roll(param.mDie1, param.mDie2);
    ASSERT_TRUE(Screen().IsOpen(Window::ForSale));
    ASSERT_EQ(Manager().mCurrentTileID, param.mTile);
    // This test starts the auction itself, so it must mark where the recorded calls stand.
    // Otherwise CallsSinceAuction would also return the calls that led up to the sale.
    mCallsBefore = Manager().RecordedCalls().size();
    Manager().AuctionSite();
    BidTyped("37");
    // Both computers fold for lack of a script. The predicate stops the clock as soon as the
    // winner is known, before the purchase, so the state between the two can be checked.
    ASSERT_TRUE(RunUntil([this] { return Auction().CurrentStage() == Stage::Won; }));
    const double wonAt = mScheduler.Now();
    // Until the closing wait ends, nothing has been paid.
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(TileAt(param.mTile).mTileOwner, Game::Owner::Banker);
    EXPECT_EQ(Log().back(), param.mWonLine);
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_FALSE(Seat(seat).mIsInAuction) << seat;
    }

    // The first change of the guest's money marks the moment of purchase, which must come exactly
    // two seconds after the win.
    ASSERT_TRUE(RunUntil([this] { return Seat(0).mMoney != 1000; }));
    EXPECT_DOUBLE_EQ(mScheduler.Now(), wonAt + 2.0);
    Run();
    EXPECT_EQ(Seat(0).mMoney, 1000 - 37);
    EXPECT_EQ(TileAt(param.mTile).mTileOwner, Game::Owner::Player1);
    EXPECT_EQ(CardAt(param.mTile).GetOwner(), Game::Owner::Player1);
    ASSERT_EQ(Seat(0).GetOwnedCards(), 1);
    EXPECT_EQ(Seat(0).mOwnedCards.front(), &CardAt(param.mTile));
    // The notification reports the bid of 37 as the cost, and there must be exactly one for the
    // purchase.
    ASSERT_EQ(NotificationCount(NotificationType::BoughtSite), 1);
    EXPECT_EQ(mView.Notifications().back().player1, 0);
    EXPECT_EQ(mView.Notifications().back().card, param.mTile);
    EXPECT_EQ(mView.Notifications().back().cost, 37);
    EXPECT_EQ(mView.Notifications().back().text, param.mTitle);
    const Lines log = Log();
    // Guards the index log.size() - 2 on the next line, which would wrap around on a shorter log.
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ((Lines{log[log.size() - 2], log.back()}), (Lines{param.mWonLine, param.mBoughtLine}));
    // A bid is recorded as amount then seat, and so is the result. OnAuctionWon is a call in its
    // own right that follows the last fold.
    EXPECT_EQ(CallsSinceAuction(), (Calls{"OnAuctionSite," + std::to_string(param.mTile) + ",0", "OnBid,37,0",
                                          "OnFold,1", "OnFold,2", "OnAuctionWon,37,0"}));
    EXPECT_FALSE(Screen().IsOpen(Window::Auction));
    EXPECT_EQ(Manager().GetIngameMode(), Game::IngameMode::None);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

INSTANTIATE_TEST_SUITE_P(
    Auctions, AuctionPurchaseTest,
    ::testing::Values(PurchaseCase{"City", 0, 2, 4, 6, "LAND BOUGHT", "Guest bought KESARGANJ for `37.",
                                   "Guest won the auction on KESARGANJ for `37."},
                      PurchaseCase{"Station", 0, 1, 4, 5, "STATION BOUGHT",
                                   "Guest bought AMBERPUR STATION for `37.",
                                   "Guest won the auction on AMBERPUR STATION for `37."},
                      PurchaseCase{"Utility", 9, 1, 2, 12, "UTILITY BOUGHT",
                                   "Guest bought JYOTI ELECTRIC COMPANY for `37.",
                                   "Guest won the auction on JYOTI ELECTRIC COMPANY for `37."}),
    [](const ::testing::TestParamInfo<PurchaseCase>& param) { return std::string(param.param.mName); });

// The two cases lie on either side of the limit: after a bid of 120 the next bid must be at least
// 121, so a seat with 120 is out and one with 121 can still bid.
struct ExactMoneyCase {
    const char* mName;
    int mMoney;
    bool mFoldsByItself;
};

class AuctionExactMoneyTest : public AuctionTest, public ::testing::WithParamInterface<ExactMoneyCase> {};

TEST_P(AuctionExactMoneyTest, APersonHoldingNoMoreThanTheLastBidFoldsWhenAsked) {
    Launch(Mode::LocalMultiplayer, 3);
    Seat(1).mMoney = GetParam().mMoney;
    AuctionTheCity();
    BidTyped("120");
    // The window already offers the lowest bid allowed, 120 + 1, to whoever is asked next.
    EXPECT_EQ(WindowModel().mBidFieldText, "121");
    EXPECT_EQ(WindowModel().mAmountLabel, "`121");
    EXPECT_EQ(Auction().mCurrentBidAmount, 121);
    if (GetParam().mFoldsByItself) {
        EXPECT_EQ(AuctionLog(), (Lines{"Player2 gives up.", "Player1 : `120"}));
        // The turn skips the folded seat, and in local play the device's seat moves with it from 0
        // straight to 2.
        EXPECT_EQ(Auction().mCurrentBidSessionID, 2);
        EXPECT_EQ(Manager().mLocalID, 2);
        // A fold for lack of money is logged but is not recorded as a call. Online, every device
        // has to work it out for itself from the bid and the seat's money.
        EXPECT_EQ(CallsSinceAuction(), (Calls{"OnAuctionSite,6,0", "OnBid,120,0"}));
    } else {
        EXPECT_EQ(AuctionLog(), (Lines{"Player1 : `120"}));
        EXPECT_EQ(Auction().mCurrentBidSessionID, 1);
        EXPECT_EQ(Manager().mLocalID, 1);
        EXPECT_TRUE(WindowModel().mBidButton.mUsable);
    }
}

INSTANTIATE_TEST_SUITE_P(Auctions, AuctionExactMoneyTest,
                         ::testing::Values(ExactMoneyCase{"ExactlyTheLastBid", 120, true},
                                           ExactMoneyCase{"OneMore", 121, false}),
                         [](const ::testing::TestParamInfo<ExactMoneyCase>& param) {
                             return std::string(param.param.mName);
                         });

TEST_F(AuctionTest, BankruptSeatsStartFoldedAndAreNeverAsked) {
    LaunchWithComputers(4);
    // Bankruptcy has to be set before the auction begins, because that is when the seats taking
    // part are chosen.
    Seat(2).mIsBankrupt = true;
    AuctionTheCity();
    EXPECT_FALSE(Seat(2).mIsInAuction);
    EXPECT_TRUE(Auction().IsFolded(2));
    EXPECT_EQ(Auction().UnfoldedCount(), 3);
    Manager().Fold();
    Run();

    // Seat 2 is passed over without a question. It also leaves no "gives up" line in the log
    // below, since it began folded and never folded during the bidding.
    EXPECT_EQ(mOpponent.mBidTurnsAsked, (std::vector<int>{1, 3}));
    EXPECT_EQ(AuctionLog(),
              (Lines{"Auction cancelled.", "Player4 gives up.", "Player2 gives up.", "Guest gives up."}));
}

// Covers a seat that leaves while its own decision is already scheduled. The timer still runs out,
// and its late decision must not act on the bidder who has the turn by then.
TEST_F(AuctionTest, ASeatRemovedWhileBiddingFoldsAndAStaleComputerDecisionIsDropped) {
    LaunchWithComputers(3);
    mOpponent.mBids[2] = {std::nullopt};
    AuctionTheCity();
    BidTyped("10");
    ASSERT_EQ(Auction().mCurrentBidSessionID, 1);
    const double turnStart = mScheduler.Now();

    // The call goes in through the network queue during seat 1's bid turn, before its two seconds
    // are up. The turn passes to seat 2 without any time going by.
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,1,False");
    EXPECT_EQ(AuctionLog(), (Lines{"Player2 gives up.", "Guest : `10"}));
    EXPECT_EQ(Auction().mCurrentBidSessionID, 2);
    Run();

    // Seat 1's decision was due 2 s after its bid turn began; by then it had left, so only seat 2 was asked.
    EXPECT_GE(mScheduler.Now(), turnStart + 2.0);
    EXPECT_EQ(mOpponent.mBidTurnsAsked, std::vector<int>{2});
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player1);
    // The person's 10 is still the highest bid after both others are out, so 1000 - 10 is left.
    EXPECT_EQ(Seat(0).mMoney, 990);
}

TEST_F(AuctionTest, AComputerBidderIsAskedTwoSecondsAfterItsBidTurnStarts) {
    LaunchWithComputers(2);
    mOpponent.mBids[1] = {15};
    AuctionTheCity();
    BidTyped("10");
    const double turnStart = mScheduler.Now();
    // The buttons follow the bid turn: unusable while the computer has it, usable again once it
    // returns to the person.
    EXPECT_FALSE(WindowModel().mBidButton.mUsable);
    EXPECT_FALSE(WindowModel().mFoldButton.mUsable);
    ASSERT_TRUE(RunUntil([this] { return !mOpponent.mBidTurnsAsked.empty(); }));
    EXPECT_DOUBLE_EQ(mScheduler.Now(), turnStart + 2.0);
    EXPECT_EQ(mOpponent.mBidTurnsAsked, std::vector<int>{1});

    // The computer's 15 hands the turn back to seat 0, whose slider then starts at 15 + 1.
    ASSERT_TRUE(RunUntil([this] { return Auction().mCurrentBidSessionID == 0; }));
    EXPECT_EQ(AuctionLog(), (Lines{"Player2 : `15", "Guest : `10"}));
    EXPECT_TRUE(WindowModel().mBidButton.mUsable);
    EXPECT_EQ(WindowModel().mSlider.mMin, 16);
    // The bid is paid only by the winner at the end.
    EXPECT_EQ(WindowModel().mSlider.mMax, 1000);
}

struct HandOverCase {
    const char* mName;
    // The bidders' answers in turn: an amount, or nothing to fold.
    std::vector<std::optional<int>> mAnswers;
    // The seat holding the device at the start and then after each answer, so this list is one
    // longer than mAnswers.
    std::vector<int> mDevices;
    const char* mLastLine;
    Game::Owner mOwner;
};

// In the won case seat 1 bids 10, seat 3 folds, seat 0 bids 20 and seat 1 folds. The device goes
// 1, 3, 0, 1 and stays at 1, because the active seat gets it back although seat 0 won.
class AuctionHandOverTest : public AuctionTest, public ::testing::WithParamInterface<HandOverCase> {};

// Four people share the device; seat 2 is out. Seat 1 is playing its turn and auctions the city.
TEST_P(AuctionHandOverTest, TheDeviceGoesToEachBidderInTurnAndBackToTheActiveSeat) {
    const HandOverCase& param = GetParam();
    Launch(Mode::LocalMultiplayer, 4);
    Seat(2).mIsBankrupt = true;
    Roll(4, 6);
    // Ends seat 0's turn so that the auction is started by a seat other than 0. The order then has
    // to wrap from 3 round to 0.
    EndTurn();
    ASSERT_EQ(Manager().mActiveID, 1);
    AuctionTheCity();

    std::vector<int> devices{Manager().mLocalID};
    for (const std::optional<int>& answer : param.mAnswers) {
        // The person holding the device must be the one being asked, or the answer below would
        // count for the wrong seat.
        ASSERT_EQ(Auction().mCurrentBidSessionID, Manager().mLocalID);
        ASSERT_TRUE(WindowModel().mFoldButton.mUsable);
        if (answer) {
            BidTyped(std::to_string(*answer));
        } else {
            Manager().Fold();
        }
        devices.push_back(Manager().mLocalID);
    }
    // Compared before time runs on: the device returns to the active seat as soon as the auction
    // is decided, not when its window closes.
    EXPECT_EQ(devices, param.mDevices);
    EXPECT_EQ(AuctionLog().front(), param.mLastLine);
    Run();
    EXPECT_EQ(Manager().mLocalID, 1);
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
    EXPECT_TRUE(Screen().ArePlayerOptionsEnabled());
    EXPECT_EQ(TileAt(kCity).mTileOwner, param.mOwner);
}

INSTANTIATE_TEST_SUITE_P(Auctions, AuctionHandOverTest,
                         ::testing::Values(HandOverCase{"Won",
                                                        {10, std::nullopt, 20, std::nullopt},
                                                        {1, 3, 0, 1, 1},
                                                        "Player1 won.",
                                                        Game::Owner::Player1},
                                           HandOverCase{"Cancelled",
                                                        {std::nullopt, std::nullopt, std::nullopt},
                                                        {1, 3, 0, 1},
                                                        "Auction cancelled.",
                                                        Game::Owner::Banker}),
                         [](const ::testing::TestParamInfo<HandOverCase>& param) {
                             return std::string(param.param.mName);
                         });

// mDecisionOpen is whether the window is showing and mFlagSet whether HasTradeOfferOpen is already
// true. Either one must be enough to bring the decision window back afterwards.
struct TradeWindowCase {
    const char* mName;
    bool mDecisionOpen;
    bool mFlagSet;
    bool mWon;
};

class AuctionTradeWindowTest : public AuctionTest, public ::testing::WithParamInterface<TradeWindowCase> {};

TEST_P(AuctionTradeWindowTest, AHiddenTradeDecisionWindowComesBackWhenTheAuctionWindowCloses) {
    const TradeWindowCase& param = GetParam();
    LaunchWithComputers(3);
    Roll(2, 4);
    if (param.mDecisionOpen) {
        Screen().OpenWindow(Window::TradeDecision);
    }
    // Written after the decision window is opened, so that the flag has exactly the value of the
    // case when the auction starts.
    Manager().HasTradeOfferOpen = param.mFlagSet;
    Screen().OpenWindow(Window::TradeOffer);
    Manager().AuctionSite();
    EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_FALSE(Screen().IsOpen(Window::TradeOffer));
    // Starting the auction closes both trade windows. The flag is what remembers, for the length
    // of the auction, that a decision was pending.
    EXPECT_EQ(Manager().HasTradeOfferOpen, param.mDecisionOpen || param.mFlagSet);

    if (param.mWon) {
        BidTyped("5");
    } else {
        Manager().Fold();
    }
    Run();
    EXPECT_FALSE(Screen().IsOpen(Window::Auction));
    // The decision window is reopened from the flag, which is then cleared. The offer window stays
    // closed in all four cases, whether the auction was won or cancelled.
    EXPECT_EQ(Screen().IsOpen(Window::TradeDecision), param.mDecisionOpen || param.mFlagSet);
    EXPECT_FALSE(Screen().IsOpen(Window::TradeOffer));
    EXPECT_FALSE(Manager().HasTradeOfferOpen);
    EXPECT_EQ(TileAt(kCity).mTileOwner, param.mWon ? Game::Owner::Player1 : Game::Owner::Banker);
}

INSTANTIATE_TEST_SUITE_P(Auctions, AuctionTradeWindowTest,
                         ::testing::Values(TradeWindowCase{"DecisionOpenThenWon", true, false, true},
                                           TradeWindowCase{"DecisionOpenThenCancelled", true, false, false},
                                           TradeWindowCase{"DecisionOpenAndMarkedThenWon", true, true, true},
                                           TradeWindowCase{"NoDecisionWindow", false, false, false}),
                         [](const ::testing::TestParamInfo<TradeWindowCase>& param) {
                             return std::string(param.param.mName);
                         });

// A single-player game presented as an online match, with a bid length of 5 s.
class AuctionTimerTest : public AuctionTest {
protected:
    static constexpr float kBidSeconds = 5.0f;
    // A power of two is exact in binary, so adding up frames brings in no rounding error that
    // could shift a time-out by a frame.
    static constexpr double kFrameSeconds = 1.0 / 64.0;

    void SetUp() override {
        // The base set-up comes first, and the frame length is set before the scene starts its
        // countdowns.
        AuctionTest::SetUp();
        mScheduler.SetFrameSeconds(kFrameSeconds);
        GameSettings settings;
        settings.mIsFakeMultiplayer = true;
        settings.mTimeEachRound = 60.0f;
        settings.mTimeEachBidSession = kBidSeconds;
        LaunchWithComputersStepping(settings);
    }
    // Frames never stop while a countdown runs, so this steps only to the first turn's roll offer.
    void LaunchWithComputersStepping(GameSettings settings) {
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        // A fixed seed keeps the run the same each time.
        settings.mSeed = 11;
        Ports ports = mView.AsPorts();
        ports.mComputer = &mOpponent;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, ports, settings);
        // The opponent can be given its game only now, because Manager() belongs to the scene made
        // on the line above.
        mOpponent.mGame = &Manager();
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(3).IsOk());
        ASSERT_TRUE(RunUntil([this] { return Timer().mStartTime; }));
    }
    TimeController& Timer() { return *Manager().mTimeController; }
    BidCountdown& BidTimer() { return mScene->BidTimer(); }
    int CallCount(const std::string& call) { return CountOf(Manager().RecordedCalls(), call); }
};

TEST_F(AuctionTimerTest, ABidderWhoDoesNothingForTheBidLengthIsFolded) {
    Manager().PlayRoll(2, 4);
    ASSERT_TRUE(RunUntil([this] { return Screen().IsOpen(Window::ForSale); }, 10.0));
    // Kept to show later that the turn countdown lost nothing during the auction.
    const float turnLeft = Timer().mTimeCurrentRound;
    mCallsBefore = Manager().RecordedCalls().size();
    Manager().AuctionSite();
    const double start = mScheduler.Now();
    EXPECT_TRUE(WindowModel().mTimerLabelShown);
    EXPECT_TRUE(BidTimer().IsRunning());
    EXPECT_FLOAT_EQ(BidTimer().mTimeCurrentBidSession, kBidSeconds);

    RunTo(start + 0.5);
    // With 4.5 s left the label reads 4, so the time is not rounded up. With 0.2 s left, below, it
    // reads 1 and not 0.
    EXPECT_EQ(WindowModel().mTimerLabel, "<size=20>Bid round ends in </size>4");
    RunTo(start + kBidSeconds - 0.2);
    EXPECT_EQ(WindowModel().mTimerLabel, "<size=20>Bid round ends in </size>1");
    EXPECT_EQ(CallCount("OnFold,0"), 0);
    // The turn countdown stands still while the bid countdown runs.
    EXPECT_FLOAT_EQ(Timer().mTimeCurrentRound, turnLeft);

    ASSERT_TRUE(RunUntil([this] { return CallCount("OnFold,0") == 1; }, 1.0));
    // The countdown is checked frame by frame, so the fold may come up to one frame away from the
    // exact five seconds.
    EXPECT_NEAR(mScheduler.Now(), start + kBidSeconds, kFrameSeconds);
    EXPECT_EQ(AuctionLog().front(), "Guest gives up.");
    // The next bidder's turn starts a full countdown of its own.
    EXPECT_EQ(Auction().mCurrentBidSessionID, 1);
    // The time-out flag must be down again by the next bid turn, or the next bidder's own time-out
    // would be taken for one already handled.
    EXPECT_FALSE(Manager().mHandleBidTimeOutFlag);
    EXPECT_FLOAT_EQ(BidTimer().mTimeCurrentBidSession, kBidSeconds);

    // The computers fold after their two-second wait, well inside the five seconds, so these folds
    // are answers and not time-outs.
    ASSERT_TRUE(RunUntil([this] { return Auction().CurrentStage() == Stage::Cancelled; }, 30.0));
    EXPECT_FLOAT_EQ(Timer().mTimeCurrentRound, turnLeft);
    ASSERT_TRUE(RunUntil([this] { return Auction().IsClosed(); }, 30.0));
    EXPECT_EQ(CallsSinceAuction(), (Calls{"OnAuctionSite,6,0", "OnFold,0", "OnFold,1", "OnFold,2"}));
    // The auction is over, so the turn countdown runs on from where it stood.
    EXPECT_FALSE(BidTimer().IsRunning());
    EXPECT_TRUE(Timer().mStartTime);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

TEST_F(AuctionTimerTest, AComputerBidderThatAnswersTooLateHasAlreadyBeenFolded) {
    // One second is shorter than the two seconds a computer waits before deciding, so the time-out
    // comes first. It is set before the auction opens its first bid turn.
    Timer().mTimeEachBidSession = 1.0f;
    Manager().PlayRoll(2, 4);
    ASSERT_TRUE(RunUntil([this] { return Screen().IsOpen(Window::ForSale); }, 10.0));
    mCallsBefore = Manager().RecordedCalls().size();
    // Both scripts would beat the person's 10, so a computer that was still asked would change the
    // winner.
    mOpponent.mBids[1] = {40};
    mOpponent.mBids[2] = {40};
    Manager().AuctionSite();
    BidTyped("10");
    ASSERT_TRUE(RunUntil([this] { return Auction().IsClosed(); }, 30.0));
    // Both computer seats time out before their decision is due, so the person wins with the first bid.
    EXPECT_TRUE(mOpponent.mBidTurnsAsked.empty());
    // A time-out is recorded as an ordinary OnFold call, unlike the fold of a seat that cannot
    // afford the next bid.
    EXPECT_EQ(CallsSinceAuction(),
              (Calls{"OnAuctionSite,6,0", "OnBid,10,0", "OnFold,1", "OnFold,2", "OnAuctionWon,10,0"}));
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player1);
}

class AuctionOnlineTimerTest : public AuctionTimerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AuctionOnlineTimerTest, OnlineOnlyTheMasterSendsTheBidTimeOutAndOnlyOncePerBidTurn) {
    const bool master = GetParam();
    Manager().PlayRoll(2, 4);
    ASSERT_TRUE(RunUntil([this] { return Screen().IsOpen(Window::ForSale); }, 10.0));
    // The room is put in after the game has reached the sale offline. It keeps what is sent and
    // hands nothing back, so the fold stays on its way for the rest of the test.
    FakeRoom room(master);
    Manager().mPorts.mNetwork = &room;
    Manager().SetGameMode(Mode::OnlineMultiplayer);
    Queue("OnAuctionSite,6,0");
    EXPECT_TRUE(WindowModel().mTimerLabelShown);
    // Fifteen seconds are three bid lengths. A master that did not remember its time-out would
    // send the fold again while waiting for the room.
    RunTo(mScheduler.Now() + 3 * kBidSeconds);
    EXPECT_EQ(room.mSent, master ? Calls{"OnFold,0"} : Calls{});
    // Until the room hands the fold back, seat 0 is still the awaited bidder.
    EXPECT_EQ(Auction().mCurrentBidSessionID, 0);
    EXPECT_TRUE(Auction().IsAwaitingBid());
    // The room is a local object, so the game must drop its pointer before the function ends.
    Manager().mPorts.mNetwork = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Auctions, AuctionOnlineTimerTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                             return std::string(param.param ? "Master" : "NotMaster");
                         });

struct AnnouncerCase {
    const char* mName;
    bool mMaster;
};

// The cases differ in whether this device is the master. Both must reach the same auction state,
// and the difference lies in who sends OnAuctionWon.
class AuctionAnnouncerTest : public AuctionTest, public ::testing::WithParamInterface<AnnouncerCase> {};

// Three people online, this device is seat 1's; the calls come back as the room would deliver them.
TEST_P(AuctionAnnouncerTest, OnlineTheWinnerIsAnnouncedOnceByTheMasterAndTheQueueWaitsForThePurchase) {
    const bool master = GetParam().mMaster;
    Launch(Mode::LocalMultiplayer, 3);
    Roll(2, 4);
    ASSERT_TRUE(Screen().IsOpen(Window::ForSale));
    FakeRoom room(master);
    Manager().mPorts.mNetwork = &room;
    Manager().SetGameMode(Mode::OnlineMultiplayer);
    // Makes this device seat 1's, so the window's buttons follow that seat. They are unusable
    // while seat 0 is asked and become usable after its bid of 40.
    Manager().SetPlayerID(1);

    Queue("OnAuctionSite,6,0");
    EXPECT_FALSE(WindowModel().mBidButton.mUsable);
    Queue("OnBid,40,0");
    EXPECT_TRUE(WindowModel().mBidButton.mUsable);
    // Online a fold is only sent. It takes effect when the call comes back, which the test does by
    // hand on the line after the check.
    Manager().Fold();
    EXPECT_EQ(room.mSent, Calls{"OnFold,1"});
    Queue("OnFold,1");
    Queue("OnFold,2");
    EXPECT_TRUE(Queue().IsIdle());
    // One bidder is left, but the auction is not yet Won: it waits for the announced result, even
    // on the master that sent it.
    EXPECT_TRUE(Auction().IsAwaitingResult());
    EXPECT_EQ(room.mSent, master ? (Calls{"OnFold,1", "OnAuctionWon,40,0"}) : Calls{"OnFold,1"});
    // Every device alike keeps the winner in the bidding until the result comes back.
    EXPECT_TRUE(Seat(0).mIsInAuction);
    // Letting time pass without the result must not sell the city, so no device buys on its own
    // reckoning.
    Run();
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Banker);

    Queue("OnAuctionWon,40,0");
    // The queue waits for the purchase that closes the auction.
    EXPECT_EQ(Queue().QueuedCount(), 1u);
    // The result call moves the stage to Won at once, while payment and ownership follow when time
    // runs on.
    EXPECT_EQ(Auction().CurrentStage(), Stage::Won);
    EXPECT_FALSE(Seat(0).mIsInAuction);
    Run();
    EXPECT_TRUE(Queue().IsIdle());
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player1);
    EXPECT_EQ(Seat(0).mMoney, 960);
    // Online the device stays with its own seat. It is not handed round as in local play.
    EXPECT_EQ(Manager().mLocalID, 1);

    // A second announcement of the same result changes nothing.
    Queue("OnAuctionWon,40,0");
    // Run gives a second purchase the chance to happen; the money, log and notification counts
    // below show that it does not.
    Run();
    EXPECT_TRUE(Queue().IsIdle());
    EXPECT_EQ(Seat(0).mMoney, 960);
    EXPECT_EQ(CountOf(Log(), "Player1 won the auction on KESARGANJ for `40."), 1);
    EXPECT_EQ(NotificationCount(NotificationType::BoughtSite), 1);
    EXPECT_EQ(CountOf(room.mSent, "OnAuctionWon,40,0"), master ? 1 : 0);
    Manager().mPorts.mNetwork = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Auctions, AuctionAnnouncerTest,
                         ::testing::Values(AnnouncerCase{"Master", true}, AnnouncerCase{"NotMaster", false}),
                         [](const ::testing::TestParamInfo<AnnouncerCase>& param) {
                             return std::string(param.param.mName);
                         });

// Seat 2 is a computer seat of the room: the master plays it, the other devices show it as a person's. A bid
// it cannot afford folds it at once on both, so that their auction ledgers agree.
TEST_F(AuctionTest, OnlineAPoorComputerSeatFoldsAtOnceOnEveryDevice) {
    // Each pass launches a new game, and both must fold seat 2 at the same point, whether it is
    // played here as a computer or shown as a person.
    for (bool master : {true, false}) {
        Launch(Mode::LocalMultiplayer, 3);
        Roll(2, 4);
        ASSERT_TRUE(Screen().IsOpen(Window::ForSale));
        FakeRoom room(master);
        Manager().mPorts.mNetwork = &room;
        Manager().SetGameMode(Mode::OnlineMultiplayer);
        Manager().SetPlayerID(1);
        // Set on both devices: the seat is known as a computer's even where its controller says
        // Player.
        Manager().mFakePlayerIDs = {2};
        Seat(2).mController = master ? Player::Controller::AI : Player::Controller::Player;
        // The seat holds 50 and the bid is 60, so it can never reach the 61 needed. It must be out
        // as soon as seat 1's fold passes the turn on.
        Seat(2).mMoney = 50;

        Queue("OnAuctionSite,6,0");
        Queue("OnBid,60,0");
        Queue("OnFold,1");
        EXPECT_TRUE(Auction().IsFolded(2)) << master;
        EXPECT_TRUE(Auction().IsAwaitingResult()) << master;
        // No OnFold,2 is sent, because every device folds the seat by the same rule. A sent fold
        // would arrive for a seat that is already out.
        EXPECT_EQ(room.mSent, master ? Calls{"OnAuctionWon,60,0"} : Calls{}) << master;
        Manager().mPorts.mNetwork = nullptr;
    }
}

// Once the stage is Won the result is fixed. Calls that arrive during the two seconds before the
// purchase must not reopen the bidding or change the price.
TEST_F(AuctionTest, OfflineTheWinnerIsAnnouncedOnceAndLateBidsAndFoldsChangeNothing) {
    Launch(Mode::LocalMultiplayer, 2);
    AuctionTheCity();
    BidTyped("40");
    Manager().Fold();
    ASSERT_EQ(Auction().CurrentStage(), Stage::Won);
    // Calls that reach an auction that has been decided, as a late time-out would.
    Queue("OnFold,0");
    Queue("OnBid,80,1");
    Queue("OnAuctionWon,80,1");
    Run();
    // The late calls are dropped in order of arrival and do not stay in the queue, where they
    // could hold up later calls.
    EXPECT_EQ(Queue().DroppedCalls(), (Calls{"OnFold,0", "OnBid,80,1", "OnAuctionWon,80,1"}));

    EXPECT_EQ(CountOf(Manager().RecordedCalls(), "OnAuctionWon,40,0"), 1);
    EXPECT_EQ(CountOf(Log(), "Player1 won the auction on KESARGANJ for `40."), 1);
    EXPECT_EQ(NotificationCount(NotificationType::BoughtSite), 1);
    EXPECT_EQ(Seat(0).mMoney, 960);
    // Seat 1 keeps its 1000, so neither the late bid of 80 nor the false result naming it as
    // winner was charged.
    EXPECT_EQ(Seat(1).mMoney, 1000);
    EXPECT_EQ(TileAt(kCity).mTileOwner, Game::Owner::Player1);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
