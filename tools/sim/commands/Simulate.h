#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Result.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

struct SimulationOptions {
    int mGames = 1;
    int mSeats = 4;
    std::uint64_t mSeed = 1;
    VantoraConstants::Skins mSkin = VantoraConstants::Skins::Corvinel;
    int mMaxTurns = 2000;
    std::optional<std::filesystem::path> mRecordDir;
    // Plays the single-player game presented as an online match, with turn and bid countdowns this long.
    std::optional<float> mFakeMatchSeconds;
};

struct SimulationReport {
    int mGames = 0;
    int mFinished = 0;
    int mCapped = 0;
    int mSeats = 0;
    std::uint64_t mSeed = 0;
    double mTurnsMean = 0.0;
    std::vector<int> mWinsBySeat;
    std::vector<long long> mLandings;
    double mSeconds = 0.0;
    double mGamesPerSecond = 0.0;
    // Games that stopped making progress: nothing scheduled and no winner. Must stay empty.
    std::vector<std::uint64_t> mStalledSeeds;

    std::string ToJson() const;
    std::string ToText() const;
};

// The seed of game `index` of a run: one run seed gives every game its own reproducible seed.
std::uint64_t GameSeed(std::uint64_t runSeed, int index);

// Plays games in which the computer plays every seat, on virtual time, until one seat is left or the turn
// cap is reached.
Platform::Result<SimulationReport> Simulate(const Platform::Resources& resources,
                                            const SimulationOptions& options);

// One such game played to its end, as a replay file and the state it ended in.
struct RecordedGame {
    nlohmann::json mReplay;
    nlohmann::json mFinalState;
};
Platform::Result<RecordedGame> RecordGame(const Platform::Resources& resources,
                                          const SimulationOptions& options, std::uint64_t seed);

// Plays the one such game whose own seed is options.mSeed (the seed a simulation reports for a game) and
// writes its event log to `out` as it happens, oldest first.
Platform::Status PlayOne(const Platform::Resources& resources, const SimulationOptions& options,
                         std::ostream& out);

}  // namespace Qel::Kestrav::Vantora
