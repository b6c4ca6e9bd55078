/*
 * Plays a computer-only game while a MatchSaver writes it to a file, or rebuilds a game from such
 * a file, and prints its call count and hashes. Both entry points start the skin, load the game
 * data and build a SavedRun, which ties one scheduler, one headless view and one scene together.
 * Play then steps the scheduler until the game ends, a limit is reached or a save fails. New and
 * resumed games report through the same function, so their output can be compared line by line.
 */
#include "commands/SavedMatchRun.h"

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <system_error>

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/HexText.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"
#include "scene/SavedMatch.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Status;

std::string Report(GameManager& game) {
    return "calls " + std::to_string(game.RecordedCalls().size()) + "\n" + "state " +
           Platform::HexText(GameStateHash(game)) + "\n" + "log " +
           Platform::HexText(LogHash(game.mEventLog.OldestFirst())) + "\n";
}

// One saved computer-only game on its own clock and view.
class SavedRun {
public:
    SavedRun(const GameData& data, const SimulationOptions& options, std::uint64_t seed,
             bool computerPlaysEverySeat)
        : mView(mScheduler) {
        GameSettings settings;
        settings.mTilesPerRow = data.TilesPerRow();
        settings.mSeed = seed;
        settings.mComputerPlaysEverySeat = computerPlaysEverySeat;
        mScene = std::make_unique<GameScene>(data, mScheduler, mView.AsPorts(), settings);
        mMaxTurns = options.mMaxTurns;
    }

    GameScene& Scene() { return *mScene; }
    Platform::Scheduler& Clock() { return mScheduler; }

    // Saves after every call until the game ends, the turn cap, or the stop.
    Status Play(MatchSaver& saver, const SavedRunOptions& run, std::ostream& out) {
        GameManager& game = mScene->Manager();
        // Taken at the save itself: a call that finishes may start the next at once, within one step.
        std::optional<std::string> stopped;
        saver.SetOnSaved([&](std::size_t calls) {
            // The kill is tested before the stop, so with equal limits the process dies without a
            // report. SIGKILL runs no destructors and flushes no streams, hence the flush just
            // before it.
            if (run.mKillAfterCalls && calls == *run.mKillAfterCalls) {
                out.flush();
                std::raise(SIGKILL);
            }
            if (!stopped && run.mStopAfterCalls && calls == *run.mStopAfterCalls) {
                stopped = Report(game);
            }
        });
        saver.Start();
        while (!stopped && !game.IsPostGame() && game.mTurnCount <= mMaxTurns) {
            // With nothing scheduled and no winner, no later event can move the game on, so this
            // is an error and not a wait.
            if (!mScheduler.RunNext()) {
                return Status::Error("the game stopped making progress");
            }
            if (!saver.LastResult()) {
                return saver.LastResult();
            }
        }
        out << stopped.value_or(Report(game)) << std::flush;
        return Status::Ok();
    }

private:
    // The order matters: the view is built on the scheduler and the scene on both, and destruction
    // runs in reverse.
    Platform::Scheduler mScheduler;
    HeadlessView mView;
    std::unique_ptr<GameScene> mScene;
    int mMaxTurns = 0;
};

}  // namespace

Status PlaySavedGame(const Platform::Resources& resources, const SimulationOptions& options,
                     const SavedRunOptions& run, std::ostream& out) {
    VantoraConstants::Start(options.mSkin);
    const Platform::Result<GameData> data =
        GameData::Load(resources, options.mSkin, GameSettings().mTilesPerRow);
    if (!data) {
        return data.ToStatus();
    }
    SavedRun game(data.Value(), options, options.mSeed, true);
    if (Status launched = game.Scene().Manager().LaunchSingleplayerGame(options.mSeats); !launched) {
        return launched;
    }
    MatchSaver saver(game.Scene(), run.mFile, options.mSeed);
    return game.Play(saver, run, out);
}

Status ResumeSavedGame(const Platform::Resources& resources, const SimulationOptions& options,
                       const SavedRunOptions& run, bool playOn, std::ostream& out) {
    std::error_code error;
    // A missing file is reported here, so it never reaches the set-aside step below. A lookup that
    // fails also counts as missing.
    if (!std::filesystem::exists(run.mFile, error)) {
        return Status::Error("no saved match at " + run.mFile.string());
    }
    Platform::Result<SavedMatch> saved = SavedMatch::Read(run.mFile);
    // Holds a read failure, or later the replay's result, so both kinds of bad save leave through
    // the one branch below. A failure to load the game data returns at once instead and leaves the
    // save in place.
    Status outcome = saved.ToStatus();
    std::unique_ptr<SavedRun> game;
    if (saved) {
        // The skin and row length come from the save and not from the options, because the
        // recorded calls belong to that board.
        VantoraConstants::Start(saved.Value().mRecording.mSkin);
        const Platform::Result<GameData> data =
            GameData::Load(resources, saved.Value().mRecording.mSkin, saved.Value().mRecording.mTilesPerRow);
        if (!data) {
            return data.ToStatus();
        }
        game = std::make_unique<SavedRun>(data.Value(), options, saved.Value().ContinuationSeed(),
                                          saved.Value().mComputerPlaysEverySeat);
        outcome = ReplaySavedMatch(game->Scene(), game->Clock(), saved.Value());
    }
    if (!outcome) {
        const Platform::Result<std::filesystem::path> aside = SetSavedMatchAside(run.mFile);
        return Status::Error("the saved match cannot be resumed: " + outcome.Message() + "; " +
                             (aside ? "kept as " + aside.Value().string() : aside.Message()));
    }
    // Without playOn no MatchSaver is created, so the rebuilt game is reported but not saved
    // again.
    if (!playOn) {
        out << Report(game->Scene().Manager()) << std::flush;
        return Status::Ok();
    }
    MatchSaver saver(game->Scene(), run.mFile, saved.Value());
    return game->Play(saver, run, out);
}

}  // namespace Qel::Kestrav::Vantora
