#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "rules/GameSpeed.h"
#include "scene/GameState.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Games the computer plays on every seat, at either speed, on virtual time.
class GameSpeedTest : public GameFixture {
protected:
    struct Played {
        std::vector<std::string> mCalls;
        std::uint64_t mHash = 0;
        double mSeconds = 0.0;
    };

    // Launches a watched game and lets it start its first turn.
    void Watch(GameSpeed speed, std::uint64_t seed, int seats) {
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = seed;
        settings.mGameSpeed = speed;
        settings.mComputerPlaysEverySeat = true;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings);
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(seats).IsOk());
        while (Manager().mTurnCount == 0 && mScheduler.RunNext()) {
        }
    }
    // The first seat's turns, from the start of its first to the start of the next seat's.
    Played FirstSeatsTurn(GameSpeed speed, std::uint64_t seed) {
        Watch(speed, seed, 4);
        const double start = mScheduler.Now();
        const int first = Manager().mActiveID;
        while (Manager().mActiveID == first && mScheduler.RunNext()) {
        }
        return {Manager().RecordedCalls(), GameStateHash(Manager()), mScheduler.Now() - start};
    }
    Played WholeGame(GameSpeed speed, std::uint64_t seed) {
        Watch(speed, seed, 3);
        const double start = mScheduler.Now();
        Run();
        EXPECT_TRUE(Manager().IsPostGame()) << "seed " << seed;
        return {Manager().RecordedCalls(), GameStateHash(Manager()), mScheduler.Now() - start};
    }
};

// At fast speed the computer's turn takes about a third of its normal time (the dice keep their own short
// roll) and is made of the very same calls.
TEST_F(GameSpeedTest, AComputerTurnAtFastSpeedTakesAboutAThirdOfItsNormalTime) {
    for (const std::uint64_t seed : {2u, 5u, 9u}) {
        SCOPED_TRACE(seed);
        const Played normal = FirstSeatsTurn(GameSpeed::Normal, seed);
        const Played fast = FirstSeatsTurn(GameSpeed::Fast, seed);
        EXPECT_GE(normal.mSeconds, 6.0);
        EXPECT_GE(fast.mSeconds, normal.mSeconds / 3);
        EXPECT_LE(fast.mSeconds, normal.mSeconds * 0.4);
        EXPECT_EQ(fast.mCalls, normal.mCalls);
        EXPECT_EQ(fast.mHash, normal.mHash);
    }
}

// Only this device's waiting changes with the speed: a whole game goes through the same calls in the same
// order to the same state, which is what lets the devices of a match pace themselves.
TEST_F(GameSpeedTest, AWholeGameMakesTheSameCallsToTheSameStateAtEitherSpeed) {
    for (const std::uint64_t seed : {4u, 7u}) {
        SCOPED_TRACE(seed);
        const Played normal = WholeGame(GameSpeed::Normal, seed);
        const Played fast = WholeGame(GameSpeed::Fast, seed);
        EXPECT_GT(normal.mCalls.size(), 100u);
        EXPECT_EQ(fast.mCalls, normal.mCalls);
        EXPECT_EQ(fast.mHash, normal.mHash);
        EXPECT_LE(fast.mSeconds, normal.mSeconds * 0.4);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
