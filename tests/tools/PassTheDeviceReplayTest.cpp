/*
 * Plays games for three people on one device, then replays their recorded calls and expects the
 * same state and event log. Decide makes one decision at a time from what the screen offers, and
 * the test repeats it until the game ends or a limit is reached. The replay takes no decisions of
 * its own: it gets the deck orders from before the first move and the calls the game executed. A
 * difference at the end thus means that those do not fully determine the game.
 */
#include <gtest/gtest.h>

#include "commands/Replay.h"
#include "dealings/AuctionHouse.h"
#include "online/CallQueue.h"
#include "scene/GameState.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// People passing one device play a whole game through the controls; its recorded calls replay, as an online
// device that is not the master, to the same state.
class PassTheDeviceReplayTest : public GameFixture {
public:
    // The person whose turn or bid it is takes the one decision the screen offers; false when none is left.
    bool Decide(Platform::Random& dice) {
        GameManager& game = Manager();
        Options& controls = Controls();
        if (game.IsPostGame()) {
            return false;
        }
        // The branches are in order of precedence and the first that fits takes the step, so at
        // most one decision is made per call. Nobody here ever bids: a person asked for a bid
        // folds.
        if (game.mAuctionHouse->IsAwaitingBid()) {
            game.Fold();
        } else if (Screen().IsOpen(Window::TradedMortgagedSites)) {
            game.KeepSitesMortgaged();
        } else if (Screen().IsOpen(Window::BankruptcyOrRepay)) {
            game.DeclareBankruptcy();
        } else if (Screen().IsOpen(Window::PayOrTakeAChance)) {
            game.TakeAChance();
        } else if (Screen().IsOpen(Window::InJail)) {
            // Pays while the button allows it, otherwise tries for a double, so a seat that cannot
            // pay still has a move.
            controls.mPay100FineButton.IsUsable() ? game.PayJail100Fine() : game.RollForDouble();
        } else if (Screen().IsOpen(Window::ForSale)) {
            // Every other offer goes to auction, so that auctions are played too.
            const bool buy = dice.Next(0, 2) == 0;
            // A button must be both shown and usable. When buying was drawn but none of the three
            // qualifies, the offer falls through to the auction, so the step still settles it.
            if (buy && controls.mBuySiteButton.IsShown() && controls.mBuySiteButton.IsUsable()) {
                game.BuySite();
            } else if (buy && controls.mBuyStationButton.IsShown() && controls.mBuyStationButton.IsUsable()) {
                game.BuyStation();
            } else if (buy && controls.mBuyUtilityButton.IsShown() && controls.mBuyUtilityButton.IsUsable()) {
                game.BuyUtility();
            } else {
                game.AuctionSite();
            }
        } else if (controls.mTurnComplete.IsShown()) {
            game.EndTurn(false);
        } else if (Screen().IsDiceControlShown()) {
            // The replay need not draw these numbers again, because the recorded roll call carries
            // both dice.
            game.PlayRoll(dice.Next(1, 7), dice.Next(1, 7));
        } else {
            // No known decision is on offer. The loop in the test ends here, and unless the game
            // is over or 150 turns were played, the test reports that it stopped early.
            return false;
        }
        Run();
        return true;
    }
};

TEST_F(PassTheDeviceReplayTest, APassTheDeviceGameReplaysToTheSameState) {
    int auctions = 0;
    for (std::uint64_t seed : {3u, 8u, 13u}) {
        GameSettings settings;
        // One seed feeds both the game's settings and the decisions below, so a failure can be
        // repeated from the seed in its message.
        settings.mSeed = seed;
        Launch(Game::GameMode::LocalMultiplayer, 3, settings);
        nlohmann::json replay = {{"format", "vantora-replay"},
                                 {"version", 1},
                                 {"skin", "Corvinel"},
                                 {"tilesPerRow", 9},
                                 {"seats", 3},
                                 {"localSeat", 0},
                                 {"names", {Seat(0).mName, Seat(1).mName, Seat(2).mName}},
                                 {"chestOrder", Cards().CommunityChestOrder()},
                                 {"chanceOrder", Cards().ChanceOrder()}};
        Platform::Random dice(seed);
        // Decide comes last in the condition, so no further decision is made once a limit is
        // reached. The 4000 steps end a game whose turn count no longer rises, which the check
        // below then reports.
        for (int step = 0; step < 4000 && Manager().mTurnCount < 150 && Decide(dice); ++step) {
        }
        EXPECT_TRUE(Manager().IsPostGame() || Manager().mTurnCount >= 150)
            << "seed " << seed << " stopped early";
        // A call dropped in the live game would mean that Decide tried something the rules refuse,
        // so the game is not worth replaying.
        ASSERT_TRUE(mScene->Network().DroppedCalls().empty()) << mScene->Network().DroppedCalls().front();
        const std::vector<std::string>& calls = mScene->Network().ExecutedCalls();
        replay["calls"] = calls;
        auctions += static_cast<int>(std::count_if(calls.begin(), calls.end(), [](const std::string& call) {
            // Matches at the start of the call only, and the comma keeps out calls whose longer
            // names begin the same way.
            return call.rfind("OnAuctionSite,", 0) == 0;
        }));

        const auto replayed = ReplayGame(*mResources, replay);
        ASSERT_TRUE(replayed.IsOk()) << replayed.Message();
        EXPECT_TRUE(replayed.Value().mDroppedCalls.empty()) << "seed " << seed;
        EXPECT_EQ(replayed.Value().mState.dump(), GameStateJson(Manager()).dump()) << "seed " << seed;
        EXPECT_EQ(replayed.Value().mLog, Log()) << "seed " << seed;
    }
    // Counted over all three seeds, since a single game may have no auction. Without this check
    // the test could pass and never have replayed one.
    EXPECT_GT(auctions, 0);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
