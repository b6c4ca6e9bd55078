/*
 * Runs 200 seeded games of four computer seats, one scheduled call at a time, so that a broken
 * ledger rule is reported with the seed and turn where it first shows.
 */
#include <gtest/gtest.h>

#include "commands/Simulate.h"
#include "rules/LedgerCheck.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Plays seeded computer-only games and checks the ledger after every step of virtual time.
class SoakTest : public GameFixture {
public:
    void StartGame(std::uint64_t seed) {
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = seed;
        settings.mComputerPlaysEverySeat = true;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings);
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(4).IsOk());
    }
};

TEST_F(SoakTest, HundredsOfGamesKeepTheLedgerConsistentAfterEveryStep) {
    int finished = 0;
    for (int index = 0; index < 200; ++index) {
        const std::uint64_t seed = GameSeed(2026, index);
        StartGame(seed);
        // A game may go on without a winner, so it is left once the turn count passes 2000 and
        // does not count as finished.
        while (!Manager().IsPostGame() && Manager().mTurnCount <= 2000) {
            ASSERT_TRUE(mScheduler.RunNext()) << "game seed " << seed << " stalled";
            const std::string broken = BrokenLedgerRule(Manager(), GetBoard());
            ASSERT_TRUE(broken.empty())
                << "game seed " << seed << ", turn " << Manager().mTurnCount << ": " << broken;
        }
        finished += Manager().IsPostGame() ? 1 : 0;
        // The scheduler outlives the scene, so it is drained before the next game starts on it.
        mScene.reset();
        mScheduler.RunUntilIdle();
    }
    EXPECT_GT(finished, 150);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
