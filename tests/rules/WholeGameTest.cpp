/*
 * Plays complete four-seat local games with a simple automatic player, once for each of three
 * seeds. Each step looks at which window or button is on screen, calls the matching game action
 * and then the fixture's Run(), until the game is over or nothing can be decided. The end state is
 * then checked as a whole: knockout order, the losers' cards, the end screen and an idle
 * scheduler.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Plays for whoever holds the device, through the same action operations the controls call.
class WholeGameTest : public GameFixture {
public:
    // One decision for the seat the device acts for; false when nothing on screen offers one.
    bool Decide() {
        GameManager& game = Manager();
        Options& controls = Controls();
        // Open windows are tried before the end-turn and dice controls, so a pending question is
        // answered first even if those controls are shown too.
        if (Screen().IsOpen(Window::BankruptcyOrRepay)) {
            game.DeclareBankruptcy();
        } else if (Screen().IsOpen(Window::InJail)) {
            // Pays whenever the button allows it and rolls otherwise, so a seat without the money
            // still has a move.
            controls.mPay100FineButton.IsUsable() ? game.PayJail100Fine() : game.RollForDouble();
        } else if (Screen().IsOpen(Window::PayOrTakeAChance)) {
            controls.mPayFineButton.IsUsable() ? game.PayCC10Fine() : game.TakeAChance();
        } else if (Screen().IsOpen(Window::ForSale)) {
            OptionControl* buy = nullptr;
            // The three kinds of property share one window, and the button that is shown tells
            // which purchase to make.
            for (OptionControl* control :
                 {&controls.mBuySiteButton, &controls.mBuyStationButton, &controls.mBuyUtilityButton}) {
                if (control->IsShown()) {
                    buy = control;
                }
            }
            if (buy == nullptr || !buy->IsUsable()) {
                // Without the means to buy, this player gives up rather than waits.
                game.DeclareBankruptcy();
            } else if (buy == &controls.mBuySiteButton) {
                game.BuySite();
            } else if (buy == &controls.mBuyStationButton) {
                game.BuyStation();
            } else {
                game.BuyUtility();
            }
        } else if (controls.mTurnComplete.IsShown()) {
            game.EndTurn(false);
        } else if (Screen().IsDiceControlShown()) {
            game.OnRollDice();
        } else {
            return false;
        }
        Run();
        return true;
    }
};

TEST_F(WholeGameTest, AFourSeatLocalGameIsPlayedToAWinner) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        GameSettings settings;
        settings.mSeed = seed;
        Launch(Game::GameMode::LocalMultiplayer, 4, settings);
        int decisions = 0;
        // The cap turns a game that never ends into a failed assertion below instead of a hanging
        // test.
        while (!Manager().IsPostGame() && decisions < 20000) {
            ASSERT_TRUE(Decide()) << "seed " << seed << ": nothing to do for seat " << Manager().mActiveID
                                  << " after " << decisions << " decisions";
            ++decisions;
        }
        ASSERT_TRUE(Manager().IsPostGame()) << "seed " << seed;
        // The winner stands last in the knockout order, so it has to be read from this copy before
        // the sort below loses that order.
        std::vector<int> order = Manager().mKOOrder;
        ASSERT_EQ(order.size(), 4u) << "seed " << seed;
        const int winner = order.back();
        EXPECT_FALSE(Seat(winner).mIsBankrupt);
        std::sort(order.begin(), order.end());
        // Once sorted, the list must hold each seat exactly once, which rules out a seat knocked
        // out twice.
        EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
        ASSERT_TRUE(mView.EndScreenShown().has_value());
        EXPECT_TRUE(mView.EndScreenShown()->mWon);
        for (int seat = 0; seat < 4; ++seat) {
            if (seat != winner) {
                EXPECT_EQ(Seat(seat).GetOwnedCards(), 0);
            }
        }
        EXPECT_TRUE(mScheduler.IsIdle());
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
