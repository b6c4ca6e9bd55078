#include <gtest/gtest.h>

#include "commands/Replay.h"
#include "commands/Simulate.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Once a game is won, its turn means nothing, and the modes leave it differently: a single-player removal
// keeps the turn where it was, an online removal ends the turn first. The recorded game is single player and
// its replay runs online, so the turn is left out of the comparison once every seat is in the knock-out
// order.
std::string Comparable(nlohmann::json state) {
    if (state["koOrder"].size() == state["players"].size()) {
        state.erase("turn");
    }
    return state.dump();
}

class ReplayTest : public ::testing::Test {
public:
    void TearDown() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }

    QuietDebugLog mQuietLog;
    Platform::Resources mResources{ShippedDataDir()};
};

TEST_F(ReplayTest, RecordedGamesReplayToTheIdenticalFinalState) {
    SimulationOptions options;
    options.mSeats = 4;
    int timeOuts = 0;
    for (int index = 0; index < 40; ++index) {
        // Every fourth game is the disguised match with countdowns short enough to time turns and bids out,
        // also while a card is being drawn.
        options.mFakeMatchSeconds = index % 4 == 0 ? std::optional<float>(3.0f) : std::nullopt;
        const std::uint64_t seed = GameSeed(17, index);
        const auto recorded = RecordGame(mResources, options, seed);
        ASSERT_TRUE(recorded.IsOk()) << recorded.Message();
        const auto replayed = ReplayGame(mResources, recorded.Value().mReplay);
        ASSERT_TRUE(replayed.IsOk()) << replayed.Message();
        EXPECT_TRUE(replayed.Value().mDroppedCalls.empty()) << "seed " << seed;
        ASSERT_EQ(Comparable(replayed.Value().mState), Comparable(recorded.Value().mFinalState))
            << "seed " << seed;
        for (const std::string call : recorded.Value().mReplay["calls"]) {
            timeOuts += call.rfind("OnTimeOut,", 0) == 0 ? 1 : 0;
        }
    }
    EXPECT_GT(timeOuts, 0);
}

TEST_F(ReplayTest, MalformedReplaysAreRefusedNamingTheEntry) {
    SimulationOptions options;
    const auto recorded = RecordGame(mResources, options, 5);
    ASSERT_TRUE(recorded.IsOk());
    struct Case {
        std::function<void(nlohmann::json&)> breakIt;
        std::string message;
    };
    const Case cases[] = {
        {[](nlohmann::json& r) { r["format"] = "other"; }, "replay: format: not a vantora-replay file"},
        {[](nlohmann::json& r) { r["version"] = "1"; }, "replay: version: only version 1 is understood"},
        {[](nlohmann::json& r) { r["seats"] = 7; }, "replay: seats: must be 2 to 6"},
        {[](nlohmann::json& r) { r["localSeat"] = 4; }, "replay: localSeat: must name one of the seats"},
        {[](nlohmann::json& r) { r["calls"][3] = 12; }, "replay: calls: entry 3: expected a text"},
        {[](nlohmann::json& r) { r["chestOrder"][0] = r["chestOrder"][1]; },
         "replay: chestOrder: must list the card numbers 0 to 15 once each"},
        {[](nlohmann::json& r) { r.erase("names"); }, "replay: names: missing or not an array"},
    };
    for (const Case& c : cases) {
        nlohmann::json replay = recorded.Value().mReplay;
        c.breakIt(replay);
        const auto replayed = ReplayGame(mResources, replay);
        ASSERT_FALSE(replayed.IsOk()) << c.message;
        EXPECT_EQ(replayed.Message(), c.message);
    }
}

TEST_F(ReplayTest, ACallTheQueueCannotReadIsReportedAndTheRestStillRuns) {
    SimulationOptions options;
    const auto recorded = RecordGame(mResources, options, 9);
    ASSERT_TRUE(recorded.IsOk());
    nlohmann::json replay = recorded.Value().mReplay;
    replay["calls"].insert(replay["calls"].begin() + 1, "OnFlyAway,3");
    const auto replayed = ReplayGame(mResources, replay);
    ASSERT_TRUE(replayed.IsOk());
    EXPECT_EQ(replayed.Value().mDroppedCalls, std::vector<std::string>{"OnFlyAway,3"});
    EXPECT_EQ(Comparable(replayed.Value().mState), Comparable(recorded.Value().mFinalState));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
