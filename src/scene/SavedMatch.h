#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "rules/Game.h"
#include "scene/ReplayFile.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
class Scheduler;
}  // namespace Platform

class GameScene;

// An offline match as it is kept between runs of the app: its replay (the board, the seats, the deck orders
// and every executed call) with how it was played and what the state and the event log were after the last
// call, so that a rebuilt match can be checked against them.
struct SavedMatch {
    ReplayRecording mRecording;
    Game::GameMode mMode = Game::GameMode::Singleplayer;
    bool mComputerPlaysEverySeat = false;
    std::uint64_t mSeed = 0;
    std::vector<std::string> mPictures;
    std::uint64_t mStateHash = 0;
    std::uint64_t mLogHash = 0;

    // The file of the saved match in the folder the preferences live in.
    static std::filesystem::path FileIn(const std::filesystem::path& folder);
    // A running offline match as it stands; its deck orders are taken from `recording`.
    static SavedMatch Of(GameScene& scene, const ReplayRecording& setup, std::uint64_t seed);
    // The setup of a match just launched in `scene`: board, seats, names and deck orders, no calls yet.
    static ReplayRecording SetupOf(GameScene& scene);

    nlohmann::json ToJson() const;
    static Platform::Result<SavedMatch> FromJson(const nlohmann::json& file);
    // Reads and checks the file; a damaged one is refused, saying what is wrong with it.
    static Platform::Result<SavedMatch> Read(const std::filesystem::path& file);
    // The seed the rebuilt match plays on with: not the first one, so that its dice do not repeat the
    // opening's.
    std::uint64_t ContinuationSeed() const;
};

// FNV-1a 64 over the event log's lines, each closed by a newline.
std::uint64_t LogHash(const std::vector<std::string>& log);

// Keeps an offline match's save up to date: after every executed call the whole file is replaced
// atomically; once the match is over the file is removed, since there is nothing left to resume.
class MatchSaver {
public:
    MatchSaver(GameScene& scene, std::filesystem::path file, std::uint64_t seed);
    // The match is rebuilt from `saved`, whose setup it keeps.
    MatchSaver(GameScene& scene, std::filesystem::path file, const SavedMatch& saved);
    ~MatchSaver();
    MatchSaver(const MatchSaver&) = delete;
    MatchSaver& operator=(const MatchSaver&) = delete;

    // Starts saving; the first save comes with the next executed call.
    void Start();
    // The last write or removal; a failure says which file and why, and the game plays on.
    const Platform::Status& LastResult() const { return mLastResult; }
    // Runs after each save with the number of calls saved (tools stop a run there).
    void SetOnSaved(std::function<void(std::size_t calls)> observer) { mOnSaved = std::move(observer); }
    // Runs once the match is over, before its save is removed, with the board, seats and decks it started
    // with.
    void SetOnFinished(std::function<void(const ReplayRecording& setup)> observer) {
        mOnFinished = std::move(observer);
    }

private:
    void OnCallFinished();

    GameScene* mScene;
    std::filesystem::path mFile;
    SavedMatch mSetup;
    std::size_t mSavedCalls = 0;
    bool mRemoved = false;
    Platform::Status mLastResult = Platform::Status::Ok();
    std::function<void(std::size_t)> mOnSaved;
    std::function<void(const ReplayRecording&)> mOnFinished;
};

// Rebuilds a saved match in a scene made for it (its skin started, its board size and computer seats set,
// nothing launched yet): launches it, sets the recorded names, pictures and decks, and runs every recorded
// call through the queue on `scheduler`, which must not be running a callback. Meanwhile nothing is sent and
// the computer decides nothing. The match is refused unless every call runs and the state and the event
// log end as recorded; otherwise the match continues from there with the scheduler's next turn: what it
// owes is sent and the computer seats take up their decisions.
Platform::Status ReplaySavedMatch(GameScene& scene, Platform::Scheduler& scheduler, const SavedMatch& saved);

// Whether the saved match replays exactly, tried in a scene of its own that is then thrown away.
Platform::Status CheckSavedMatch(const Platform::Resources& resources, const SavedMatch& saved);

// Moves a saved match that cannot be resumed out of the way, to "<file>.refused-<UTC yyyymmddThhmmss>[-N]";
// where it went.
Platform::Result<std::filesystem::path> SetSavedMatchAside(const std::filesystem::path& file);

}  // namespace Qel::Kestrav::Vantora
