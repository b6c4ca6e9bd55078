#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ai/AI.h"
#include "dealings/AuctionHouse.h"
#include "online/CallQueue.h"
#include "support/GameFixture.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Deal = AI::Deal;

// A single-player game of two: seat 0 is the person, seat 1 the computer.
class AITest : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        Launch(Game::GameMode::Singleplayer, 2);
    }
    // The person rolls onto the rest corner (or wherever the dice say) and hands the turn to the computer,
    // whose whole turn then plays out.
    void PassToComputer(int die1 = 1, int die2 = 3) {
        Roll(die1, die2);
        if (Screen().IsOpen(Window::ForSale)) {
            Manager().BuySite();
            Run();
        }
        EndTurn();
    }
    // A fresh game whose generators start from `seed`, so that repeated decisions draw differently.
    void Relaunch(std::uint64_t seed) {
        GameSettings settings;
        settings.mSeed = seed;
        Launch(Game::GameMode::Singleplayer, 2, settings);
    }
    // The person rolls onto the income tax and ends the turn: the computer's turn has begun, and none of
    // its own decisions has run yet.
    void StartComputerTurn() {
        Roll(1, 3);
        Manager().EndTurn(false);
        ASSERT_EQ(Manager().mActiveID, 1);
    }
    // The computer's move ended on the bank's `tile`, which is offered to it.
    void LandComputerOn(int tile) {
        PlaceAt(1, tile);
        Manager().mCurrentTileID = tile;
        Manager().mIsPurchaseOffered = true;
    }
    AI& Computer() { return static_cast<AI&>(*Manager().mPorts.mComputer); }
    bool Logged(const std::string& line) const {
        const std::vector<std::string> log = Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

TEST_F(AITest, AJailedComputerUsesACardThenPaysThenTriesForADouble) {
    struct Case {
        const char* what;
        int money;
        bool card;
        std::string expected;
    };
    for (const Case& c :
         {Case{"card", 50, true, "Player2 used a GET OUT OF JAIL FREE card (CHEST)."},
          Case{"exactly the fine", 100, false, "Player2 paid a fine of `100 to get out of JAIL."},
          Case{"one short", 99, false, ""}}) {
        SetUp();
        Seat(1).mIsInJail = true;
        PlaceAt(1, 10);
        Seat(1).mMoney = c.money;
        Seat(1).mHasGetOutOfJailCommunityChestCard = c.card;
        Cards().mGetOutOfJailCommunityChestCard->mIsPlayerOwned = c.card;
        PassToComputer();
        if (c.expected.empty()) {
            // It rolled for a double instead: neither way out before the roll was taken.
            EXPECT_FALSE(Logged("Player2 paid a fine of `100 to get out of JAIL.")) << c.what;
            EXPECT_FALSE(Logged("Player2 used a GET OUT OF JAIL FREE card (CHEST).")) << c.what;
            const std::vector<std::string>& calls = Manager().RecordedCalls();
            const auto handOver = std::find(calls.begin(), calls.end(), "OnEndTurn,False,False");
            ASSERT_NE(handOver, calls.end());
            ASSERT_NE(handOver + 1, calls.end());
            EXPECT_EQ((handOver + 1)->rfind("OnRollDice,", 0), 0u) << *(handOver + 1);
        } else {
            EXPECT_TRUE(Logged(c.expected)) << c.what;
        }
    }
}

TEST_F(AITest, ADebtItCanCoverIsRaisedByMortgagingTheDearestCard) {
    Give(1, 3);
    Manager().mProperties[3].mBuyout = 120;
    Manager().mProperties[3].mMortgageValue = 60;
    Seat(1).mMoney = -50;
    Seat(1).mIsInDebt = true;
    PassToComputer();
    EXPECT_TRUE(CardAt(3).IsCardInMortgage());
    EXPECT_TRUE(Logged("Player2 mortgaged " + Manager().GetProperty(3).mName + " for `60."));
    EXPECT_FALSE(Seat(1).mIsBankrupt);
}

TEST_F(AITest, ADebtEqualToWhatTheHoldingsFetchEndsInBankruptcy) {
    Give(1, 3);
    Seat(1).mMoney = -Manager().GetProperty(3).mMortgageValue;
    Seat(1).mIsInDebt = true;
    PassToComputer();
    EXPECT_TRUE(Seat(1).mIsBankrupt);
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_TRUE(mView.EndScreenShown()->mWon);
}

TEST_F(AITest, RaisingMoneySellsHotelsFirstThenTheTallestHouses) {
    for (int tile : {6, 8, 9}) {
        Give(1, tile);
    }
    SetBuildings(6, 4, true);
    SetBuildings(8, 4);
    SetBuildings(9, 4);
    Seat(1).mMoney = -40;
    Seat(1).mIsInDebt = true;
    PassToComputer();
    EXPECT_FALSE(TileAt(6).mHasHotel);
    EXPECT_EQ(TileAt(6).mHouses + TileAt(8).mHouses + TileAt(9).mHouses, 11);
    EXPECT_GE(Seat(1).mMoney, -40 + 60 - 200);  // two refunds of 30, then the turn's own costs
}

TEST_F(AITest, TheLastCoinIsNeverSpentOnAPurchase) {
    struct Case {
        int tile, money;
        std::string call;
    };
    for (const Case& c : {Case{6, 111, "OnBuySite,6"}, Case{6, 110, "OnAuctionSite,6,1"},
                          Case{5, 221, "OnBuyStation,5"}, Case{12, 161, "OnBuyUtility,12"}}) {
        SetUp();
        StartComputerTurn();
        LandComputerOn(c.tile);
        Seat(1).mMoney = c.money;
        AI& ai = Computer();
        ai.mCurrentTile = &TileAt(c.tile);
        ai.PerformMove();
        EXPECT_EQ(Manager().RecordedCalls().back(), c.call) << c.money;
    }
}

// The bid of computer seat 1 against seat 0, for a property of price 200 (tile 6 repriced).
TEST_F(AITest, TheAuctionBidStaysBelowThePriceAndJustAboveTheRichestRival) {
    struct Case {
        const char* what;
        int money, minimum, standingBid, rivalMoney;
        int low, high;  // the bid lies in [low, high]; 0 and 0 mean a fold
        // The rival's money once its bid stands (rent paid meanwhile); none when it keeps its money.
        int rivalMoneyAfterBid = -1;
    };
    const Case cases[] = {
        {"first bid of the auction", 500, 1, 0, 1000, 1, 1},
        {"capped just above a poorer rival", 500, 51, 50, 80, 51, 81},
        {"within the lower half", 500, 51, 50, 1000, 51, 99},
        {"up to the price once past the half", 500, 120, 119, 1000, 120, 199},
        {"no money beyond the minimum", 90, 90, 89, 1000, 0, 0},
        {"past the price", 500, 201, 200, 1000, 0, 0},
        {"whole money would be needed", 150, 120, 119, 1000, 120, 149},
        // Just above what the rival could pay would not top the rival's own bid: the least bid it is.
        {"a rival that can no longer pay its bid", 500, 51, 50, 1000, 51, 51, 10},
    };
    std::uint64_t seed = 0;
    for (const Case& c : cases) {
        for (int draw = 0; draw < 20; ++draw) {
            // Each draw is an auction of its own: the computer lands on the city, sends it to auction and
            // opens with a bid of 1; the person then stands at the case's bid.
            Relaunch(++seed);
            Manager().mProperties[6].mBuyout = 200;
            StartComputerTurn();
            LandComputerOn(6);
            Seat(1).mMoney = c.money;
            Seat(0).mMoney = c.rivalMoney;
            Manager().AuctionSite();
            AuctionHouse& auction = *Manager().mAuctionHouse;
            if (c.standingBid > 0) {
                Manager().AIBid(1, 1);
                mScene->GetAuctionWindow().SetBidFieldText(std::to_string(c.standingBid));
                Manager().Bid();
            }
            if (c.rivalMoneyAfterBid >= 0) {
                Seat(0).mMoney = c.rivalMoneyAfterBid;
            }
            ASSERT_TRUE(auction.IsAwaitingBid()) << c.what;
            ASSERT_EQ(auction.mCurrentBidSessionID, 1) << c.what;
            ASSERT_EQ(auction.mCurrentBidAmount, c.minimum) << c.what;

            const std::size_t sent = Manager().RecordedCalls().size();
            Computer().OnAIBidSession(1);
            ASSERT_GT(Manager().RecordedCalls().size(), sent) << c.what;
            // A fold that ends the auction is followed by the winner's purchase.
            const std::string& call = Manager().RecordedCalls()[sent];
            if (c.high == 0) {
                EXPECT_EQ(call, "OnFold,1") << c.what;
            } else {
                ASSERT_EQ(call.rfind("OnBid,", 0), 0u) << c.what << ": " << call;
                const int bid = std::stoi(call.substr(6));
                EXPECT_GE(bid, c.low) << c.what;
                EXPECT_LE(bid, c.high) << c.what;
            }
        }
    }
}

TEST_F(AITest, WithTenOrLessItAlwaysTakesAChance) {
    for (std::uint64_t seed = 1; seed <= 10; ++seed) {
        Relaunch(seed);
        StartComputerTurn();
        // As the drawn Community Chest card leaves it: the fine or a chance is to be chosen.
        Manager().mIsPayOrTakeAChancePending = true;
        Seat(1).mMoney = 10;
        Computer().DecideOnPayOrTakeAChance();
        mScheduler.RunNext();
        EXPECT_EQ(Manager().RecordedCalls().back(), "OnTakeAChance,1") << seed;
    }
}

TEST_F(AITest, AComputerWithAWholeGroupBuildsAtItsTurnStart) {
    for (int tile : {6, 8, 9}) {
        Give(1, tile);
    }
    PassToComputer();
    const std::vector<std::string>& calls = Manager().RecordedCalls();
    const auto handOver = std::find(calls.begin(), calls.end(), "OnEndTurn,False,False");
    ASSERT_NE(handOver, calls.end());
    ASSERT_NE(handOver + 1, calls.end());
    EXPECT_EQ((handOver + 1)->rfind("OnBuildHousesAndHotel,", 0), 0u) << *(handOver + 1);
    EXPECT_GE(TileAt(6).mHouses + TileAt(8).mHouses + TileAt(9).mHouses, 1);
}

TEST_F(AITest, TradeOffersAreAnsweredTwoSecondsLaterByTheirGrade) {
    struct Case {
        const char* what;
        int computerMoney;
        bool swap;  // an equal swap of two cities instead of money for one
        bool accepted;
    };
    for (const Case& c : {Case{"money well above the card's value", 500, false, true},
                          Case{"an equal swap", 500, true, false},
                          Case{"an equal swap when short of money", 80, true, true}}) {
        SetUp();
        Give(1, 6);  // mortgage value 55
        Give(0, 8);  // mortgage value 55
        Seat(1).mMoney = c.computerMoney;
        const double start = mScheduler.Now();
        if (c.swap) {
            Manager().OfferTrade(0, {&CardAt(6)}, 0, 1, {&CardAt(8)}, 0);
        } else {
            Manager().OfferTrade(0, {&CardAt(6)}, 110, 1, {}, 0);
        }
        while (mScheduler.RunNext() && TileAt(6).mTileOwner == Game::Owner::Player2 &&
               mScheduler.Now() < start + 2.0) {
        }
        Run();
        EXPECT_EQ(TileAt(6).mTileOwner == Game::Owner::Player1, c.accepted) << c.what;
        EXPECT_GE(mScheduler.Now() - start, 2.0) << c.what;
    }
}

TEST_F(AITest, ATradeAnswerReleasesItsCompletionOnceAfterTwoSeconds) {
    Give(1, 6);
    Seat(1).mMoney = 500;
    std::vector<double> finishedAt;
    const double start = mScheduler.Now();
    CallQueue& queue = mScene->Network();
    queue.SetOnCallFinished([&] { finishedAt.push_back(mScheduler.Now()); });
    // The person's offer is put on the table and the decision handed to the computer; the queue waits.
    queue.OnNetworkCallQueue("OnLoadTrade,0,6,200,1,,0");
    EXPECT_TRUE(finishedAt.empty());
    Run();
    // The offer, then the computer's answer.
    ASSERT_EQ(finishedAt.size(), 2u);
    EXPECT_DOUBLE_EQ(finishedAt.front() - start, 2.0);
    EXPECT_EQ(TileAt(6).mTileOwner, Game::Owner::Player1);
}

// The money of the computer's last offer for tile 9, read from the recorded calls; -1 when it made none.
int LastOfferForTile9(const std::vector<std::string>& calls) {
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->rfind("OnLoadTrade,1,9,", 0) == 0) {
            return std::stoi(call->substr(std::string("OnLoadTrade,1,9,").size()));
        }
    }
    return -1;
}

TEST_F(AITest, AnOfferForACardIsNearItsPriceAndOnlyWhatTheComputerCanPay) {
    struct Case {
        int computerMoney;
        bool offers;
    };
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        for (const Case& c : {Case{2000, true}, Case{200, true}, Case{100, false}}) {
            Relaunch(seed);
            Give(1, 6);
            Give(1, 8);
            Give(0, 9);  // the computer wants it for its group
            StartComputerTurn();
            Computer().mAIPlayer = &Seat(1);
            Seat(1).mMoney = c.computerMoney;
            Computer().AIOfferTrade();
            const int price = CardAt(9).mProperty->mBuyout;
            const int offered = LastOfferForTile9(Manager().RecordedCalls());
            if (!c.offers) {
                EXPECT_EQ(offered, -1) << "seed " << seed << " money " << c.computerMoney;
                continue;
            }
            EXPECT_GE(offered, price - price / AI::kOfferDiscountDivisor)
                << "seed " << seed << " money " << c.computerMoney;
            EXPECT_LE(offered, price) << "seed " << seed << " money " << c.computerMoney;
        }
    }
}

TEST_F(AITest, AComputerAsksTheSameSeatAgainOnlyAfterSomeTurns) {
    Give(1, 6);
    Give(1, 8);
    Give(0, 9);
    StartComputerTurn();
    Computer().mAIPlayer = &Seat(1);
    Seat(1).mMoney = 2000;
    Computer().AIOfferTrade();
    ASSERT_NE(LastOfferForTile9(Manager().RecordedCalls()), -1);
    EXPECT_FALSE(Computer().OfferFor(CardAt(9)));
    Manager().mTurnCount += AI::kTurnsBetweenOffersToASeat - 1;
    EXPECT_FALSE(Computer().OfferFor(CardAt(9)));
    ++Manager().mTurnCount;
    EXPECT_TRUE(Computer().OfferFor(CardAt(9)));
}

TEST(AIDealTest, GradesFollowTheGainBandsAndTheConsiderateStep) {
    struct Case {
        int a, d;
        bool group, considerate;
        Deal deal;
    };
    const Case cases[] = {
        {100, 200, false, false, Deal::IsVeryGoodDeal},  // p = 66.7
        {50, 50, false, false, Deal::IsOkayDeal},        // equal swap
        {50, 50, false, true, Deal::IsGoodDeal},
        {100, 150, true, false, Deal::IsVeryGoodDeal},  // p = 40, not below 40
        {100, 142, true, false, Deal::IsOkayDeal},      // p = 34.7: the odd band
        {100, 126, true, false, Deal::IsGoodDeal},      // p = 23
        {100, 105, true, false, Deal::IsBadDeal},       // p = 4.9
        {100, 105, false, false, Deal::IsOkayDeal},
        {100, 115, false, false, Deal::IsGoodDeal},  // p = 13.95
        {100, 95, false, false, Deal::IsOkayDeal},   // gives 5.1 %
        {100, 85, false, false, Deal::IsBadDeal},    // gives 16.2 %
        {100, 85, false, true, Deal::IsOkayDeal},
        {100, 95, true, false, Deal::IsBadDeal},
        {0, 0, false, true, Deal::IsBadDeal},
        {100, 300, false, true, Deal::IsVeryGoodDeal},
        {100, 158, true, false, Deal::IsVeryGoodDeal},  // p = 45 with a group
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AI::GradeDeal(c.a, c.d, c.group, c.considerate), c.deal)
            << c.a << " " << c.d << " " << c.group << " " << c.considerate;
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
