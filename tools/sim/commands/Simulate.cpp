/*
 * Runs computer-only games on virtual time and turns them into statistics, replay files or a
 * printed event log. Simulate, RecordGame and PlayOne share StartRun, which checks the options,
 * starts the skin and loads the data once, and then SimulatedGame, which launches a game in its
 * constructor. Callers must check LaunchStatus before Play, and take the replay or final counts
 * after it. Simulate derives a seed for each game from the run's seed, while the other two use the
 * seed they are given unchanged, so a seed from a report can be passed straight to PlayOne.
 */
#include "commands/Simulate.h"

#include <chrono>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"

namespace Qel::Kestrav::Vantora {
namespace {

// Finished means the game reached its post-game state, Capped that its turn count went past the
// limit, and Stalled that the scheduler ran empty before either.
enum class Outcome { Finished, Capped, Stalled };

// One computer-only game on its own clock and view.
class SimulatedGame {
public:
    // A constructor cannot return a status, so the launch result is kept in mLaunch for the caller
    // to test.
    SimulatedGame(const GameData& data, const SimulationOptions& options, std::uint64_t seed)
        : mView(mScheduler) {
        GameSettings settings;
        settings.mTilesPerRow = data.TilesPerRow();
        settings.mSeed = seed;
        settings.mComputerPlaysEverySeat = true;
        // One value sets both the turn countdown and the bid countdown. Without it the settings
        // keep their defaults.
        if (options.mFakeMatchSeconds) {
            settings.mIsFakeMultiplayer = true;
            settings.mTimeEachRound = *options.mFakeMatchSeconds;
            settings.mTimeEachBidSession = *options.mFakeMatchSeconds;
        }
        mScene = std::make_unique<GameScene>(data, mScheduler, mView.AsPorts(), settings);
        mLaunch = Manager().LaunchSingleplayerGame(options.mSeats);
        if (mLaunch) {
            // Both deck orders are copied before Play runs its first event, because a replay has
            // to start from the decks as they stood at launch, not as they stand at the end.
            mChestOrder = mScene->Cards().CommunityChestOrder();
            mChanceOrder = mScene->Cards().ChanceOrder();
        }
    }

    const Platform::Status& LaunchStatus() const { return mLaunch; }
    GameManager& Manager() { return mScene->Manager(); }
    HeadlessView& View() { return mView; }

    // The end of the game is tested before the cap, so a game won on the step that also passes the
    // cap counts as Finished. With maxTurns 2000, turn 2000 is still played and a count of 2001
    // returns Capped.
    Outcome Play(int maxTurns) {
        while (!Manager().IsPostGame()) {
            if (Manager().mTurnCount > maxTurns) {
                return Outcome::Capped;
            }
            if (!mScheduler.RunNext()) {
                return Outcome::Stalled;
            }
        }
        return Outcome::Finished;
    }

    // Call this after Play, since it exports the calls executed so far. A capped or stalled game
    // can be exported too; it has no winner, so its local seat is 0.
    nlohmann::json Replay(VantoraConstants::Skins skin, int seats) {
        nlohmann::json names = nlohmann::json::array();
        for (int seat = 0; seat < seats; ++seat) {
            names.push_back(Manager().PlayerAt(seat).mName);
        }
        return {{"format", "vantora-replay"},
                {"version", 1},
                {"skin", std::string(VantoraConstants::NameOf(skin))},
                {"tilesPerRow", mScene->GetBoard().mNumberOfTilesInEachRow},
                {"seats", seats},
                // The replay is watched from the winner's device, which sees the game to its end.
                {"localSeat", Manager().IsPostGame() ? Manager().mKOOrder.back() : 0},
                {"names", names},
                {"chestOrder", mChestOrder},
                {"chanceOrder", mChanceOrder},
                {"calls", mScene->Network().ExecutedCalls()}};
    }

private:
    // The view takes the scheduler and the scene takes both, so they must be declared in this
    // order to be built first and destroyed last.
    Platform::Scheduler mScheduler;
    HeadlessView mView;
    std::unique_ptr<GameScene> mScene;
    Platform::Status mLaunch = Platform::Status::Ok();
    std::vector<int> mChestOrder;
    std::vector<int> mChanceOrder;
};

// Simulate relies on these limits later: it sizes the win table by mSeats and divides by mGames,
// which must not be zero.
Platform::Status CheckOptions(const SimulationOptions& options) {
    if (options.mSeats < 2 || options.mSeats > Game::kMaxSeats) {
        return Platform::Status::Error("--seats must be 2 to 6, not " + std::to_string(options.mSeats));
    }
    if (options.mGames < 1) {
        return Platform::Status::Error("--games must be at least 1");
    }
    if (options.mMaxTurns < 1) {
        return Platform::Status::Error("--max-turns must be at least 1");
    }
    return Platform::Status::Ok();
}

// Every game of a run builds from the same files, so they are read once, after the skin is chosen.
Platform::Result<GameData> StartRun(const Platform::Resources& resources, const SimulationOptions& options) {
    if (Platform::Status valid = CheckOptions(options); !valid) {
        return valid;
    }
    VantoraConstants::Start(options.mSkin);
    return GameData::Load(resources, options.mSkin, GameSettings().mTilesPerRow);
}

}  // namespace

// The multiplier is applied to index + 1, so game 0 does not start from the bare run seed.
// Multiplying by an odd number and xor-shifting can both be undone in 64-bit arithmetic, so two
// different indices of one run never share a seed. Changing any constant here gives every game of
// every run a different seed.
std::uint64_t GameSeed(std::uint64_t runSeed, int index) {
    // splitmix64 of (run seed + index): neighbouring games get unrelated seeds.
    std::uint64_t z = runSeed + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(index + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

Platform::Result<SimulationReport> Simulate(const Platform::Resources& resources,
                                            const SimulationOptions& options) {
    const Platform::Result<GameData> data = StartRun(resources, options);
    if (!data) {
        return data.ToStatus();
    }
    // The folder is made before the first game, so a bad path fails at once and not after a long
    // run. A folder that already exists is no error.
    if (options.mRecordDir) {
        std::error_code error;
        std::filesystem::create_directories(*options.mRecordDir, error);
        if (error) {
            return Platform::Result<SimulationReport>::Error("cannot create " + options.mRecordDir->string() +
                                                             ": " + error.message());
        }
    }
    SimulationReport report;
    report.mGames = options.mGames;
    report.mSeats = options.mSeats;
    report.mSeed = options.mSeed;
    report.mWinsBySeat.assign(static_cast<std::size_t>(options.mSeats), 0);
    long long turns = 0;
    // Started after the data is loaded, so the reported speed covers playing and writing replays
    // but not loading. A steady clock is not moved by changes to the system time.
    const auto start = std::chrono::steady_clock::now();
    for (int index = 0; index < options.mGames; ++index) {
        const std::uint64_t seed = GameSeed(options.mSeed, index);
        SimulatedGame game(data.Value(), options, seed);
        // A failed launch ends the whole run without a report; it is not counted as a stalled
        // game.
        if (!game.LaunchStatus()) {
            return game.LaunchStatus();
        }
        switch (game.Play(options.mMaxTurns)) {
            case Outcome::Finished:
                ++report.mFinished;
                // The last entry of mKOOrder is the winner's seat, so this is read only for a
                // finished game.
                ++report.mWinsBySeat[static_cast<std::size_t>(game.Manager().mKOOrder.back())];
                break;
            case Outcome::Capped:
                ++report.mCapped;
                break;
            case Outcome::Stalled:
                // Stores the game's own seed, not the run's, because that is what PlayOne takes.
                report.mStalledSeeds.push_back(seed);
                break;
        }
        // Every outcome adds to the turns and landings. A game capped at 2000 adds at least 2001
        // turns, which pulls the mean up.
        turns += game.Manager().mTurnCount;
        const std::vector<int>& landings = game.Manager().mLandingCounts;
        // Grows the totals to the longest list seen, with new tiles starting at zero, and never
        // shrinks them, so the loop below stays in range.
        report.mLandings.resize(std::max(report.mLandings.size(), landings.size()));
        for (std::size_t tile = 0; tile < landings.size(); ++tile) {
            report.mLandings[tile] += landings[tile];
        }
        if (options.mRecordDir) {
            // Files are named by index from game-0.json, so a second run into the same folder
            // overwrites them. A shorter second run leaves the higher numbers of the first in
            // place.
            const std::filesystem::path file =
                *options.mRecordDir / ("game-" + std::to_string(index) + ".json");
            std::ofstream out(file);
            out << game.Replay(options.mSkin, options.mSeats).dump() << "\n";
            if (!out) {
                return Platform::Result<SimulationReport>::Error("cannot write " + file.string());
            }
        }
    }
    report.mSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    report.mGamesPerSecond = report.mSeconds > 0.0 ? options.mGames / report.mSeconds : 0.0;
    // The cast keeps the fraction: 301 turns over 2 games give 150.5, not 150.
    report.mTurnsMean = static_cast<double>(turns) / options.mGames;
    return report;
}

// The game is played with the `seed` argument, and options.mSeed is not used. Replay and state are
// both taken from the same game after Play returns, so they describe the same moment.
Platform::Result<RecordedGame> RecordGame(const Platform::Resources& resources,
                                          const SimulationOptions& options, std::uint64_t seed) {
    const Platform::Result<GameData> data = StartRun(resources, options);
    if (!data) {
        return data.ToStatus();
    }
    SimulatedGame game(data.Value(), options, seed);
    if (!game.LaunchStatus()) {
        return game.LaunchStatus();
    }
    game.Play(options.mMaxTurns);
    return RecordedGame{game.Replay(options.mSkin, options.mSeats), GameStateJson(game.Manager())};
}

Platform::Status PlayOne(const Platform::Resources& resources, const SimulationOptions& options,
                         std::ostream& out) {
    const Platform::Result<GameData> data = StartRun(resources, options);
    if (!data) {
        return data.ToStatus();
    }
    SimulatedGame game(data.Value(), options, options.mSeed);
    if (!game.LaunchStatus()) {
        return game.LaunchStatus();
    }
    // The listener keeps a reference to `out`, which belongs to the caller and so outlives the
    // game.
    game.View().SetLogListener([&out](const std::string& line) { out << line << "\n"; });
    const Outcome outcome = game.Play(options.mMaxTurns);
    const std::vector<int>& order = game.Manager().mKOOrder;
    switch (outcome) {
        case Outcome::Finished:
            out << "-- " << game.Manager().PlayerAt(order.back()).mName << " wins after "
                << game.Manager().mTurnCount << " turns\n";
            return Platform::Status::Ok();
        case Outcome::Capped:
            out << "-- no winner after " << options.mMaxTurns << " turns\n";
            return Platform::Status::Ok();
        case Outcome::Stalled:
            break;
    }
    return Platform::Status::Error("the game stopped making progress (seed " + std::to_string(options.mSeed) +
                                   ")");
}

std::string SimulationReport::ToJson() const {
    // "stalled" is a count here; the seeds themselves appear only in ToText. The library sorts
    // object keys by name, so the output does not follow the order written here.
    const nlohmann::json json = {{"games", mGames},
                                 {"finished", mFinished},
                                 {"capped", mCapped},
                                 {"stalled", mStalledSeeds.size()},
                                 {"seats", mSeats},
                                 {"seed", mSeed},
                                 {"turnsMean", mTurnsMean},
                                 {"winsBySeat", mWinsBySeat},
                                 {"landings", mLandings},
                                 {"seconds", mSeconds},
                                 {"gamesPerSecond", mGamesPerSecond}};
    return json.dump();
}

std::string SimulationReport::ToText() const {
    std::ostringstream text;
    text << mGames << " games of " << mSeats << " seats (seed " << mSeed << "): " << mFinished
         << " finished, " << mCapped << " capped, " << mStalledSeeds.size() << " stalled\n";
    text << "mean turns per game: " << mTurnsMean << "\n";
    text << "wins by seat:";
    for (int wins : mWinsBySeat) {
        text << " " << wins;
    }
    text << "\nlandings by tile:";
    for (std::size_t tile = 0; tile < mLandings.size(); ++tile) {
        // Starts a new line at tiles 0, 10, 20 and so on, so the first number on each line is a
        // multiple of ten.
        text << (tile % 10 == 0 ? "\n  " : " ") << tile << ":" << mLandings[tile];
    }
    text << "\n" << mSeconds << " s, " << mGamesPerSecond << " games per second\n";
    for (std::uint64_t seed : mStalledSeeds) {
        text << "stalled: replay it with: vantora-sim play --seats " << mSeats << " --seed " << seed << "\n";
    }
    return text.str();
}

}  // namespace Qel::Kestrav::Vantora
