/*
 * Checks how a seat leaves a game and when that ends the game: by declared bankruptcy, departure
 * or kick, in local, single-player and online play. A test launches a game through the fixture and
 * removes a seat either through the manager's own calls or by feeding an OnDeclareBankruptcy text
 * into the network queue. It then reads the knock-out order, places and active seat from the
 * manager, and the end screen, sounds and notifications from the view double. Places follow from
 * the knock-out order: with n seats, the seat at index i finishes in place n - i.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "online/CallQueue.h"
#include "ports/ComputerOpponent.h"
#include "ports/NetworkPort.h"
#include "rules/Piece.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;

class EndOfGameTest : public GameFixture {
protected:
    // The opponent is wired in after Launch because it needs the manager of the launched game, and
    // the manager's port in turn needs the opponent. A test that fills in mScripts must do so
    // before the person ends a turn, since the computer seats play from then on.
    void LaunchWithComputer(Mode mode, int seats) {
        Launch(mode, seats);
        mOpponent = std::make_unique<ScriptedOpponent>(mScheduler);
        mOpponent->mGame = &Manager();
        Manager().mPorts.mComputer = mOpponent.get();
    }
    // The person rolls dice that land on a tile without a decision, then presses Done.
    void PlayPlainTurn(int die1, int die2) {
        Roll(die1, die2);
        // A fatal failure here returns from this helper only and the calling test carries on, so
        // the seat number in the message tells which of several calls went wrong.
        ASSERT_TRUE(Controls().mTurnComplete.IsShown()) << "seat " << Manager().mActiveID;
        // With computer seats in the game this also plays their turns, until the person is up
        // again or the game is over.
        EndTurn();
    }
    bool CallRecorded(const std::string& call) {
        const std::vector<std::string>& calls = Manager().RecordedCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    int SoundCount(Sound sound) const {
        return static_cast<int>(std::count(mView.SoundsPlayed().begin(), mView.SoundsPlayed().end(), sound));
    }

    // Stays null in tests that start with Launch alone. The manager's port holds a bare pointer to
    // it, so the fixture has to keep it alive.
    std::unique_ptr<ScriptedOpponent> mOpponent;
};

TEST_F(EndOfGameTest, ALocalGameOfThreePlaysDownToTheLastSeat) {
    Launch(Mode::LocalMultiplayer, 3);
    PlayPlainTurn(1, 3);
    PlayPlainTurn(1, 3);
    // Seat 2 draws the Chance get-out-of-jail card, then holds cities with houses and a mortgage.
    StackDeck(true, {10});
    PlayPlainTurn(3, 4);
    ASSERT_TRUE(Seat(2).mHasGetOutOfJailChanceCard);
    Give(2, 1);
    Give(2, 3);
    Give(2, 6);
    SetBuildings(1, 2);
    SetBuildings(3, 1);
    CardAt(6).SetCardState(Game::CardState::InMortgage);
    // The negative balance opens the debt window when seat 2's next turn starts. Before that,
    // seats 0 and 1 play 2 + 4 from the income tax on tile 4 to the jail visit on tile 10.
    Seat(2).mMoney = -300;

    PlayPlainTurn(2, 4);
    PlayPlainTurn(2, 4);
    ASSERT_EQ(Manager().mActiveID, 2);
    ASSERT_TRUE(Screen().IsOpen(Window::BankruptcyOrRepay));
    Manager().DeclareBankruptcy();
    Run();

    EXPECT_TRUE(Seat(2).mIsBankrupt);
    EXPECT_TRUE(CallRecorded("OnDeclareBankruptcy,2,False"));
    EXPECT_FALSE(Screen().IsOpen(Window::BankruptcyOrRepay));
    EXPECT_FALSE(Controls().mDeclareBankruptcy.IsShown());
    EXPECT_FALSE(Controls().mRepayDebt.IsShown());
    // The turn wraps round from the last seat to seat 0, and in a local game the device's own seat
    // moves along with the active one.
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(Manager().mLocalID, 0);
    EXPECT_EQ(mView.TurnIndicator(), 0);
    EXPECT_EQ(Seat(2).GetOwnedCards(), 0);
    for (int tile : {1, 3, 6}) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(TileAt(tile).mTileOwner, Game::Owner::Banker);
        EXPECT_EQ(CardAt(tile).GetOwner(), Game::Owner::Banker);
        EXPECT_EQ(TileAt(tile).mHouses, 0);
        EXPECT_TRUE(CardAt(tile).IsCardInPlay());
    }
    Card& jailCard = *Cards().mGetOutOfJailChanceCard;
    EXPECT_FALSE(Seat(2).mHasGetOutOfJailChanceCard);
    EXPECT_FALSE(jailCard.mIsPlayerOwned);
    // Counted by address: the card must return to the used pile exactly once, so that it is
    // neither lost to the deck nor put in twice.
    EXPECT_EQ(std::count(Cards().mUsedChanceCards.begin(), Cards().mUsedChanceCards.end(), &jailCard), 1);
    EXPECT_FALSE(Seat(2).mPiece->mOnBoard);
    EXPECT_FALSE(Seat(2).mPiece->mShown);
    EXPECT_EQ(mView.SeatOutCause(2), "Bankrupt");
    EXPECT_EQ(NotificationCount(NotificationType::DeclaredBankruptcy), 1);
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{2});
    // Three seats and index 0 in the knock-out order give place 3 - 0 = 3. Seats that are still
    // playing have no place yet.
    EXPECT_EQ(Manager().PlaceOf(2), 3);
    EXPECT_FALSE(Manager().PlaceOf(0).has_value());
    EXPECT_TRUE(Manager().IsInGame());

    // The out seat is skipped and its piece stays hidden when the others roll.
    PlayPlainTurn(4, 6);
    EXPECT_FALSE(Seat(2).mPiece->mShown);
    PlayPlainTurn(4, 6);
    ASSERT_EQ(Manager().mActiveID, 0);

    Manager().DeclareBankruptcy();
    Run();
    // With one seat left, the survivor is appended too and the list is complete: 2, then 0, then
    // the winner 1. Read from the back, it gives places 1, 2 and 3.
    EXPECT_EQ(Manager().mKOOrder, (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(Manager().IsPostGame());
    EXPECT_FALSE(Seat(1).mIsBankrupt);
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_TRUE(mView.EndScreenShown()->mWon);
    EXPECT_EQ(SoundCount(Sound::WonGame), 1);
    EXPECT_EQ(SoundCount(Sound::LostGame), 0);
    EXPECT_EQ(Manager().PlaceOf(1), 1);
    EXPECT_EQ(Manager().PlaceOf(0), 2);
    EXPECT_EQ(Manager().PlaceOf(2), 3);
    EXPECT_TRUE(mScheduler.IsIdle());
}

// The computer seats do not play the game out among themselves: the person's seat is the sole
// entry in the order and takes place 4 - 0 = 4. The turn count taken before the declaration shows
// that no computer seat starts another turn.
TEST_F(EndOfGameTest, SinglePlayerLosesAtOnceWhenThePersonGoesBankruptFirst) {
    LaunchWithComputer(Mode::Singleplayer, 4);
    Seat(0).mMoney = 100;
    PlayPlainTurn(1, 3);
    // The income tax takes 200 from the 100. The debt window belongs to the seat's next turn, so
    // the three computer seats have each started a turn by now.
    ASSERT_EQ(Seat(0).mMoney, -100);
    ASSERT_EQ(Manager().mActiveID, 0);
    ASSERT_TRUE(Screen().IsOpen(Window::BankruptcyOrRepay));
    const int computerTurns = mOpponent->mTurnsStarted;
    ASSERT_EQ(computerTurns, 3);

    Manager().DeclareBankruptcy();
    Run();
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_FALSE(mView.EndScreenShown()->mWon);
    EXPECT_FALSE(mView.EndScreenShown()->mCauseOfDC);
    EXPECT_EQ(SoundCount(Sound::LostGame), 1);
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{0});
    EXPECT_EQ(Manager().PlaceOf(0), 4);
    EXPECT_EQ(mOpponent->mTurnsStarted, computerTurns);
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(EndOfGameTest, SinglePlayerIsWonWhenTheLastComputerSeatGoesBankrupt) {
    LaunchWithComputer(Mode::Singleplayer, 4);
    using Script = ScriptedOpponent;
    // Seat 1 stops at the income tax and then visits the jail: nothing it lands on is for sale.
    mOpponent->mScripts[1] = {Script::Roll(1, 3), Script::Roll(1, 5), Script::GoBankrupt()};
    // A script gives one step per turn. In round one seat 1 rolls, seat 2 goes out and seat 3
    // rolls; in round two seat 1 rolls from tile 4 to 10 and seat 3 goes out; in round three seat
    // 1 goes out, which ends the game.
    mOpponent->mScripts[2] = {Script::GoBankrupt()};
    mOpponent->mScripts[3] = {Script::Roll(1, 3), Script::GoBankrupt()};

    PlayPlainTurn(1, 3);
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{2});
    PlayPlainTurn(2, 4);
    EXPECT_EQ(Manager().mKOOrder, (std::vector<int>{2, 3}));
    EXPECT_TRUE(Manager().IsInGame());
    PlayPlainTurn(4, 6);

    // Index 3 of four gives the person place 4 - 3 = 1. The winner joins the order without a
    // bankruptcy notification, hence three of those for four entries.
    EXPECT_EQ(Manager().mKOOrder, (std::vector<int>{2, 3, 1, 0}));
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_TRUE(mView.EndScreenShown()->mWon);
    EXPECT_EQ(Manager().PlaceOf(0), 1);
    EXPECT_EQ(Manager().PlaceOf(2), 4);
    EXPECT_EQ(NotificationCount(NotificationType::DeclaredBankruptcy), 3);
    EXPECT_TRUE(mScheduler.IsIdle());
}

// Seat 0 falls to 150 - 200 = -50 on tile 4 and gets the turn back because of the double. The
// extra roll it still has must not hold the turn at a seat that is out.
TEST_F(EndOfGameTest, BankruptcyRightAfterADoubleStillHandsTheTurnOn) {
    Launch(Mode::LocalMultiplayer, 3);
    Seat(0).mMoney = 150;
    // The tax puts the seat in debt; the double gives it the turn again, which opens the debt window.
    Roll(2, 2);
    ASSERT_EQ(Manager().mActiveID, 0);
    ASSERT_TRUE(Screen().IsOpen(Window::BankruptcyOrRepay));

    Manager().DeclareBankruptcy();
    Run();
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(Manager().mLocalID, 1);
    EXPECT_EQ(mView.TurnIndicator(), 1);
    EXPECT_TRUE(Screen().IsDiceControlShown());
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{0});
    EXPECT_TRUE(Manager().IsInGame());
}

TEST_F(EndOfGameTest, OnlineTheLeavingDeviceLosesWhileTheRoomPlaysOn) {
    FakeRoom network(false);
    const auto goOnline = [&](int localSeat) {
        Launch(Mode::LocalMultiplayer, 3);
        Manager().mPorts.mNetwork = &network;
        Manager().SetGameMode(Mode::OnlineMultiplayer);
        Manager().SetPlayerID(localSeat);
    };

    // The person declares for this device's seat, the computer for the seat whose turn it is.
    goOnline(2);
    Manager().DeclareBankruptcy();
    Manager().AIDeclareBankruptcy();
    // Both declarations go to the room and change nothing here yet: they take effect when the room
    // hands them back through the call queue, which the later parts of this test imitate.
    EXPECT_EQ(network.mSent,
              (std::vector<std::string>{"OnDeclareBankruptcy,2,False", "OnDeclareBankruptcy,0,False"}));
    EXPECT_FALSE(Seat(2).mIsBankrupt);

    // On the departing device: the room's turn passes on, and this device shows the loss with its cause.
    goOnline(0);
    // The last field tells a departure (True) from a declared bankruptcy (False). It ends up as
    // mCauseOfDC on the end screen and decides the cause shown at the seat.
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,0,True");
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_FALSE(mView.EndScreenShown()->mWon);
    EXPECT_TRUE(mView.EndScreenShown()->mCauseOfDC);
    EXPECT_EQ(mView.SeatOutCause(0), "Disconnected");

    // On another device the game goes on until it is the last one standing.
    goOnline(2);
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,0,True");
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_TRUE(Manager().IsInGame());
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,1,False");
    EXPECT_EQ(Manager().mActiveID, 2);
    EXPECT_EQ(Manager().mKOOrder, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_TRUE(mView.EndScreenShown()->mWon);
    // The room is a local of this test and is destroyed before the fixture, so the manager must
    // not keep its address.
    Manager().mPorts.mNetwork = nullptr;
}

// One game of three seats. The seats in mOut are removed in that order, so mOut and mWinner
// together must name each seat once.
struct WinnerCase {
    const char* mName;
    Mode mMode;
    int mLocalSeat;
    // The seats that go out, in order, and the one left standing.
    std::vector<int> mOut;
    int mWinner;
    bool mShowsWin;
};

class EndOfGameWinnerTest : public EndOfGameTest, public ::testing::WithParamInterface<WinnerCase> {};

// Every device records the winner last in the knock-out order, whatever became of its own seat; only the
// winner's device shows the win.
TEST_P(EndOfGameWinnerTest, TheLastSeatStandingEndsTheKnockOutOrderOnEveryDevice) {
    const WinnerCase& c = GetParam();
    FakeRoom network(false);
    if (c.mMode == Mode::Singleplayer) {
        LaunchWithComputer(Mode::Singleplayer, 3);
    } else {
        Launch(Mode::LocalMultiplayer, 3);
        Manager().mPorts.mNetwork = &network;
        Manager().SetGameMode(c.mMode);
        Manager().SetPlayerID(c.mLocalSeat);
    }
    // The removals come in through the queue in single player as well. In OnlineOwnSeatOutFirst
    // this device has already lost after the first call, and the second one must still be recorded
    // for the order to become complete.
    for (int seat : c.mOut) {
        mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy," + std::to_string(seat) + ",False");
        Run();
    }
    std::vector<int> order = c.mOut;
    order.push_back(c.mWinner);
    EXPECT_EQ(Manager().mKOOrder, order);
    // For example, the order {0, 1, 2} has local seat 1 at index 1, so its place is 3 - 1 = 2.
    EXPECT_EQ(Manager().PlaceOf(c.mLocalSeat),
              3 - static_cast<int>(std::find(order.begin(), order.end(), c.mLocalSeat) - order.begin()));
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_EQ(mView.EndScreenShown()->mWon, c.mShowsWin);
    EXPECT_EQ(SoundCount(Sound::WonGame), c.mShowsWin ? 1 : 0);
    Manager().mPorts.mNetwork = nullptr;
}

INSTANTIATE_TEST_SUITE_P(
    EndOfGame, EndOfGameWinnerTest,
    ::testing::Values(
        WinnerCase{"SinglePlayerPersonOutSecondToLast", Mode::Singleplayer, 0, {1, 0}, 2, false},
        WinnerCase{"OnlineOwnSeatOutSecondToLast", Mode::OnlineMultiplayer, 1, {0, 1}, 2, false},
        WinnerCase{"OnlineOwnSeatOutFirst", Mode::OnlineMultiplayer, 0, {0, 1}, 2, false},
        WinnerCase{"OnlineOwnSeatWins", Mode::OnlineMultiplayer, 2, {0, 1}, 2, true},
        WinnerCase{"LocalGame", Mode::LocalMultiplayer, 0, {2, 0}, 1, true}),
    [](const ::testing::TestParamInfo<WinnerCase>& param) { return std::string(param.param.mName); });

// mCauseOfDC travels as the last argument of the call, while mKickedOut is set on the manager
// beforehand. A kick is reported only when both are true; the flag alone still counts as a
// declared bankruptcy.
struct RemovalCase {
    const char* mName;
    bool mCauseOfDC;
    bool mKickedOut;
    const char* mCause;
    NotificationType mNotification;
};

class EndOfGameRemovalTest : public EndOfGameTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(EndOfGameRemovalTest, ARemovalDuringAnotherSeatsTurnShowsItsCauseAndKeepsTheTurn) {
    const RemovalCase& removal = GetParam();
    Launch(Mode::LocalMultiplayer, 3);
    Roll(1, 3);
    Seat(1).ToggleAuctionMode(true);
    Manager().mIsKickedOut = removal.mKickedOut;

    mScene->Network().OnNetworkCallQueue(std::string("OnDeclareBankruptcy,1,") +
                                         (removal.mCauseOfDC ? "True" : "False"));
    Run();
    // The removal signalled its completion: the queue moved on.
    EXPECT_TRUE(mScene->Network().IsIdle());
    EXPECT_TRUE(Seat(1).mIsBankrupt);
    EXPECT_EQ(mView.SeatOutCause(1), removal.mCause);
    EXPECT_EQ(NotificationCount(removal.mNotification), 1);
    EXPECT_EQ(mView.Notifications().back().player1, 1);
    // The removal uses the flag up even when the cause was not a kick. Left set, it would turn a
    // later departure into a kick.
    EXPECT_FALSE(Manager().mIsKickedOut);
    EXPECT_FALSE(Seat(1).mIsInAuction);
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(Manager().mLocalID, 0);
    // Seat 0 has rolled but not yet pressed Done, so the removal of seat 1 must leave its turn
    // exactly at that point.
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());

    // The seat that plays on ends its turn as usual, and the out seat is skipped.
    EndTurn();
    EXPECT_EQ(Manager().mActiveID, 2);
}

INSTANTIATE_TEST_SUITE_P(
    EndOfGame, EndOfGameRemovalTest,
    ::testing::Values(RemovalCase{"Declared", false, false, "Bankrupt", NotificationType::DeclaredBankruptcy},
                      RemovalCase{"Departed", true, false, "Disconnected", NotificationType::Disconnected},
                      RemovalCase{"Kicked", true, true, "Kicked", NotificationType::KickedOut},
                      RemovalCase{"KickFlagWithoutDeparture", false, true, "Bankrupt",
                                  NotificationType::DeclaredBankruptcy}),
    [](const ::testing::TestParamInfo<RemovalCase>& param) { return std::string(param.param.mName); });

TEST_F(EndOfGameTest, ASecondRemovalOfTheSameSeatOnlySignalsItsCompletion) {
    Launch(Mode::LocalMultiplayer, 3);
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,1,False");
    Run();
    ASSERT_TRUE(Manager().IsInGame());
    const std::size_t notifications = mView.Notifications().size();

    // A departure announced after the seat already went bankrupt.
    mScene->Network().OnNetworkCallQueue("OnDeclareBankruptcy,1,True");
    Run();
    EXPECT_TRUE(mScene->Network().IsIdle());
    // The repeated call is accepted and finished, not dropped, so the queue can move on. The
    // cause, the order and the notifications stay as the first removal set them, although this
    // call announces a departure.
    EXPECT_EQ(mScene->Network().DroppedCalls(), std::vector<std::string>{});
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{1});
    EXPECT_EQ(mView.SeatOutCause(1), "Bankrupt");
    EXPECT_EQ(mView.Notifications().size(), notifications);
    EXPECT_TRUE(Manager().IsInGame());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
