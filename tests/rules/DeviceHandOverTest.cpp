#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dealings/AuctionHouse.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Seats = std::vector<int>;

// Two people and the computer passing one device: Ann (seat 0), Ben (seat 1) and the computer Cal (seat 2).
class DeviceHandOverTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        Launch(Game::GameMode::LocalMultiplayer,
               {{"Ann", "guest4", false}, {"Ben", "guest9", false}, {"Cal", "guest2", true}});
    }
    const Seats& HandOvers() const { return mView.DeviceHandOvers(); }
    bool Logged(const std::string& line) const {
        const std::vector<std::string> log = Log();
        return std::find(log.begin(), log.end(), line) != log.end();
    }
};

// The card comes between two people's turns, and after the computer's turn to the person who follows it;
// never for the computer, never for a person playing again after a double, never at the first turn.
TEST_F(DeviceHandOverTest, TheDeviceGoesFromPersonToPersonAndNeverToTheComputer) {
    EXPECT_EQ(HandOvers(), Seats{});
    EXPECT_EQ(Manager().DeviceHolder(), 0);

    Roll(4, 6);
    EndTurn();
    EXPECT_EQ(Manager().GetActiveID(), 1);
    EXPECT_EQ(HandOvers(), Seats{1});

    Roll(4, 6);
    EndTurn();
    // The computer played its turn without anybody taking the device, and Ann's turn began.
    EXPECT_EQ(Manager().GetActiveID(), 0);
    EXPECT_GT(Manager().mTurnCount, 3);
    EXPECT_EQ(HandOvers(), (Seats{1, 0}));

    Roll(5, 5);
    EndTurn();
    EXPECT_EQ(Manager().GetActiveID(), 0);
    EXPECT_EQ(HandOvers(), (Seats{1, 0}));
}

// Through the computer's turn the device stays with the person who had it, whose controls stay off.
TEST_F(DeviceHandOverTest, TheComputersTurnLeavesTheDeviceWithTheLastPerson) {
    Roll(4, 6);
    EndTurn();
    Roll(4, 6);
    Manager().EndTurn(false);
    EXPECT_EQ(Manager().GetActiveID(), 2);
    EXPECT_EQ(Manager().GetLocalID(), 1);
    EXPECT_EQ(Manager().DeviceHolder(), 1);
    EXPECT_FALSE(Manager().IsLocalPlayerTurn());
    EXPECT_FALSE(Screen().IsDiceControlShown());
}

// The names set for the seats are the match's: the tabs and the event log use them.
TEST_F(DeviceHandOverTest, TheSeatsNamesAndPicturesReachTheTabsAndTheLog) {
    const std::vector<std::string> names = {"Ann", "Ben", "Cal"};
    const std::vector<std::string> pictures = {"guest4", "guest9", "guest2"};
    for (int seat = 0; seat < 3; ++seat) {
        EXPECT_EQ(mView.SeatName(seat), names[static_cast<std::size_t>(seat)]);
        EXPECT_EQ(mView.SeatPicture(seat), pictures[static_cast<std::size_t>(seat)]);
    }
    EXPECT_TRUE(Seat(2).IsAI());
    EXPECT_TRUE(Seat(1).IsPlayer());
    Roll(4, 6);
    EXPECT_TRUE(Logged("Ann rolled a 10.")) << testing::PrintToString(Log());
}

// A trade decision is the decider's: the device goes to them first, and after the answer back to the turn's
// person, if a person's turn it is. The computer's offer waits for the person, never the other way round.
TEST_F(DeviceHandOverTest, ATradeDecisionAsksForTheDeciderAndThenForTheTurnsPerson) {
    ScriptedOpponent computer(mScheduler);
    computer.mGame = &Manager();
    Manager().mPorts.mComputer = &computer;
    computer.mScripts[2].push_back(ScriptedOpponent::Hold());

    Give(0, 12);
    Manager().OfferTrade(0, {}, 0, 1, {&CardAt(12)}, 50);
    Run();
    ASSERT_TRUE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(HandOvers(), Seats{1});
    Manager().DeclineTrade({}, {&CardAt(12)}, 0, 1);
    Run();
    EXPECT_EQ(HandOvers(), (Seats{1, 0}));

    Roll(4, 6);
    EndTurn();
    Roll(4, 6);
    EndTurn();
    ASSERT_EQ(Manager().GetActiveID(), 2);
    EXPECT_EQ(HandOvers(), (Seats{1, 0, 1}));
    Give(2, 14);
    Manager().OfferTrade(2, {}, 0, 0, {&CardAt(14)}, 40);
    Run();
    ASSERT_TRUE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(HandOvers(), (Seats{1, 0, 1, 0}));
    Manager().DeclineTrade({}, {&CardAt(14)}, 2, 0);
    Run();
    // The computer plays on with the device in Ann's hands, so her own turn needs no card.
    EXPECT_EQ(HandOvers(), (Seats{1, 0, 1, 0}));
    Manager().PlayRoll(4, 6);
    Run();
    EXPECT_EQ(Manager().GetActiveID(), 0);
    EXPECT_EQ(HandOvers(), (Seats{1, 0, 1, 0}));
}

// Mortgaged sites a trade hands over are the receiver's to settle: the device stays with Ben, who took them,
// and goes back to Ann once he has.
TEST_F(DeviceHandOverTest, TradedMortgagedSitesAreSettledByTheReceiverBeforeTheDeviceGoesBack) {
    Give(0, 12);
    CardAt(12).SetCardState(Game::CardState::InMortgage);
    Manager().OfferTrade(0, {}, 0, 1, {&CardAt(12)}, 20);
    Run();
    Manager().AcceptTrade({}, 0, 0, {&CardAt(12)}, 20, 1);
    Run();
    ASSERT_TRUE(Screen().IsOpen(Window::TradedMortgagedSites));
    EXPECT_EQ(Manager().GetLocalID(), 1);
    EXPECT_EQ(HandOvers(), Seats{1});
    Manager().KeepSitesMortgaged();
    Run();
    EXPECT_EQ(Manager().GetLocalID(), 0);
    EXPECT_EQ(HandOvers(), (Seats{1, 0}));
}

// People and computer seats passing the device, the computers played from a script.
class ComputerSeatsTest : public GameFixture {
protected:
    void Start(const std::vector<LocalSeat>& seats) {
        Launch(Game::GameMode::LocalMultiplayer, seats);
        mComputer.mGame = &Manager();
        Manager().mPorts.mComputer = &mComputer;
    }
    ScriptedOpponent mComputer{mScheduler};
};

// An auction a computer opened gives the device back to the person who had it, not to the computer's seat,
// whose choices a person could otherwise make with the board's controls through the next computer's turn.
TEST_F(ComputerSeatsTest, AnAuctionOfTheComputersLeavesTheDeviceWithThePerson) {
    Start({{"Ann", "guest4", false},
           {"Ben", "guest9", false},
           {"Cal", "guest2", true},
           {"Dee", "guest5", true}});
    mComputer.mScripts[2].push_back(ScriptedOpponent::Roll(1, 2));
    mComputer.mScripts[3].push_back(ScriptedOpponent::Hold());
    Roll(4, 6);
    EndTurn();
    Roll(4, 6);
    EndTurn();
    // Cal sent TEESTAPUR to auction; both computers fold, then Ann and Ben.
    for (const int bidder : {0, 1}) {
        ASSERT_TRUE(Manager().mAuctionHouse->IsAwaitingBid());
        ASSERT_EQ(Manager().mAuctionHouse->mCurrentBidSessionID, bidder);
        Manager().Fold();
        Run();
    }
    ASSERT_EQ(Manager().GetActiveID(), 3);
    EXPECT_EQ(Manager().GetLocalID(), 1);
    EXPECT_FALSE(Manager().IsLocalPlayerTurn());
}

// A computer seat that takes mortgaged sites in a trade settles them itself; the person is not asked for it.
TEST_F(ComputerSeatsTest, AComputerSettlesTheMortgagedSitesItTradedForItself) {
    Start({{"Ann", "guest4", false}, {"Cal", "guest2", true}});
    mComputer.mAcceptsTrades = true;
    Give(0, 12);
    CardAt(12).SetCardState(Game::CardState::InMortgage);
    Manager().OfferTrade(0, {}, 0, 1, {&CardAt(12)}, 20);
    Run();
    EXPECT_EQ(CardAt(12).GetOwner(), OwnerOfSeat(1));
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
    EXPECT_EQ(Manager().GetLocalID(), 0);
    EXPECT_TRUE(Manager().mMortgagesToSettle[1].empty());
    EXPECT_EQ(mView.DeviceHandOvers(), std::vector<int>{});
}

// When the last person is out the match ends for the people, lost, though computer seats still play.
TEST_F(ComputerSeatsTest, TheMatchEndsLostOnceNoPersonIsLeft) {
    Start({{"Ann", "guest4", false}, {"Cal", "guest2", true}, {"Dee", "guest5", true}});
    Manager().DeclareBankruptcy();
    Run();
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_FALSE(mView.EndScreenShown()->mWon);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
