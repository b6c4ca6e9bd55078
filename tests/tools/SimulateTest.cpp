/*
 * Runs whole computer-played games through Simulate, RecordGame and PlayOne and checks the
 * reports, replay files and printed log they give back. A test fills in a SimulationOptions,
 * passes it along with the game data, and reads the value of the result after IsOk has held. A
 * game follows from its seed, so tests can compare two runs, or a run and a single recorded game,
 * for exact equality. Tests that write replays or break a data file do so in a TempDataDir of
 * their own, apart from the shipped data that mResources reads.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <sstream>

#include <nlohmann/json.hpp>

#include "commands/Simulate.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

class SimulateTest : public ::testing::Test {
public:
    // The skin set through VantoraConstants is not held by the fixture, so it outlives a test.
    // Going back to Corvinel gives the next test the same start whatever ran before it.
    void TearDown() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }

    Platform::Resources mResources{ShippedDataDir()};
};

TEST_F(SimulateTest, ComputerOnlyGamesFinishWithoutStallingAndTheStatisticsAddUp) {
    for (int seats : {2, 4, 6}) {
        SimulationOptions options;
        options.mGames = 25;
        options.mSeats = seats;
        options.mSeed = 3;
        const auto report = Simulate(mResources, options);
        ASSERT_TRUE(report.IsOk()) << report.Message();
        const SimulationReport& r = report.Value();
        EXPECT_TRUE(r.mStalledSeeds.empty()) << seats;
        EXPECT_EQ(r.mFinished + r.mCapped, 25) << seats;
        // A finished game has one winner and a capped game has none, so the wins over all seats
        // must sum to mFinished, not to 25.
        EXPECT_EQ(std::accumulate(r.mWinsBySeat.begin(), r.mWinsBySeat.end(), 0), r.mFinished) << seats;
        ASSERT_EQ(r.mLandings.size(), 40u);
        // Every turn's roll ends at least one walk; jail turns without a move are the exception.
        const long long landings = std::accumulate(r.mLandings.begin(), r.mLandings.end(), 0LL);
        // The mean times 25 is the total number of turns. Half of it is a loose lower bound that
        // leaves room for jail turns: a mean of 80 gives 2000 turns and asks for more than 1000
        // landings.
        EXPECT_GT(landings, static_cast<long long>(r.mTurnsMean * 25 / 2)) << seats;
        EXPECT_GT(r.mTurnsMean, 10.0) << seats;
    }
}

TEST_F(SimulateTest, OneSeedReproducesTheSameGames) {
    SimulationOptions options;
    options.mGames = 10;
    options.mSeed = 99;
    const auto first = Simulate(mResources, options);
    const auto second = Simulate(mResources, options);
    ASSERT_TRUE(first.IsOk() && second.IsOk());
    EXPECT_EQ(first.Value().mWinsBySeat, second.Value().mWinsBySeat);
    EXPECT_EQ(first.Value().mLandings, second.Value().mLandings);
    EXPECT_EQ(first.Value().mTurnsMean, second.Value().mTurnsMean);
    // A neighbouring seed must give other games. Landings are compared because ten games could
    // easily share the same wins by seat.
    options.mSeed = 100;
    const auto other = Simulate(mResources, options);
    EXPECT_NE(first.Value().mLandings, other.Value().mLandings);
}

TEST_F(SimulateTest, TheJsonReportHasEveryField) {
    SimulationOptions options;
    options.mGames = 2;
    // Five turns are too few to end a game, so both games stop at the cap, which fixes the counts
    // checked below.
    options.mMaxTurns = 5;
    const auto report = Simulate(mResources, options);
    ASSERT_TRUE(report.IsOk());
    const nlohmann::json json = nlohmann::json::parse(report.Value().ToJson());
    for (const char* key : {"games", "finished", "capped", "stalled", "seats", "seed", "turnsMean",
                            "winsBySeat", "landings", "seconds", "gamesPerSecond"}) {
        EXPECT_TRUE(json.contains(key)) << key;
    }
    EXPECT_EQ(json["games"], 2);
    EXPECT_EQ(json["capped"], 2);
    EXPECT_EQ(json["stalled"], 0);
}

TEST_F(SimulateTest, RecordedGamesAreReplayFiles) {
    TempDataDir folder;
    SimulationOptions options;
    options.mGames = 2;
    options.mSeats = 3;
    options.mRecordDir = folder.Path() / "replays";
    ASSERT_TRUE(Simulate(mResources, options).IsOk());
    // Files are numbered from 0, so game-1 is the second and last game of this run.
    std::ifstream in(*options.mRecordDir / "game-1.json");
    const nlohmann::json replay = nlohmann::json::parse(in);
    EXPECT_EQ(replay["format"], "vantora-replay");
    EXPECT_EQ(replay["version"], 1);
    EXPECT_EQ(replay["seats"], 3);
    EXPECT_EQ(replay["names"].size(), 3u);
    std::vector<int> chest = replay["chestOrder"].get<std::vector<int>>();
    // Sorted, a shuffled deck must read 0 to 15. This catches a missing, repeated or out-of-range
    // card without depending on the shuffle.
    std::sort(chest.begin(), chest.end());
    std::vector<int> all(16);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(chest, all);
    ASSERT_FALSE(replay["calls"].empty());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(replay["calls"][0].get<std::string>().rfind("OnRollDice,", 0), 0u);
}

// The games of a run share the data read at its start and nothing else: a game plays as it would alone.
TEST_F(SimulateTest, EachGameOfARunPlaysAsItWouldAlone) {
    TempDataDir folder;
    SimulationOptions options;
    options.mGames = 4;
    options.mSeed = 12;
    options.mRecordDir = folder.Path() / "replays";
    ASSERT_TRUE(Simulate(mResources, options).IsOk());
    // Game 0 has nothing before it and game 3 has three games before it, so state leaking from one
    // game to the next would show in the second comparison.
    for (int index : {0, 3}) {
        std::ifstream in(*options.mRecordDir / ("game-" + std::to_string(index) + ".json"));
        const nlohmann::json inRun = nlohmann::json::parse(in);
        const auto alone = RecordGame(mResources, options, GameSeed(options.mSeed, index));
        ASSERT_TRUE(alone.IsOk()) << alone.Message();
        EXPECT_EQ(inRun, alone.Value().mReplay) << index;
    }
}

TEST_F(SimulateTest, ABrokenDataFileStopsTheRunWithItsMessage) {
    TempDataDir data;
    // Erasing one card leaves 15, the count the message must report along with the file and key.
    data.Edit("Corvinel_Chance", [](nlohmann::json& d) { d["ChanceCards"].erase(0); });
    const Platform::Resources broken(data.Path());
    SimulationOptions options;
    options.mGames = 3;
    const auto report = Simulate(broken, options);
    ASSERT_FALSE(report.IsOk());
    EXPECT_EQ(report.Message(), "Corvinel_Chance: ChanceCards: a deck holds exactly 16 cards, found 15");
}

TEST_F(SimulateTest, PlayPrintsTheLogAsItHappensAndRefusesBadSeatCounts) {
    SimulationOptions options;
    options.mSeats = 3;
    options.mSeed = GameSeed(3, 0);
    std::ostringstream out;
    ASSERT_TRUE(PlayOne(mResources, options, out).IsOk());
    const std::string text = out.str();
    EXPECT_EQ(text.rfind("Player1 rolled a ", 0), 0u) << text.substr(0, 80);
    EXPECT_NE(text.find("\n-- Player"), std::string::npos);

    // Only the seat count changes, to one above the upper limit, so the refusal can come from
    // nothing else.
    options.mSeats = 7;
    std::ostringstream refused;
    const Platform::Status status = PlayOne(mResources, options, refused);
    ASSERT_FALSE(status.IsOk());
    EXPECT_EQ(status.Message(), "--seats must be 2 to 6, not 7");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
