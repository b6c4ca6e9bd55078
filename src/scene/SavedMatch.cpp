/*
 * Saves an offline match as its setup and executed calls, and brings it back by playing those
 * calls again. MatchSaver listens to the scene's queue and rewrites the file as calls are
 * executed, and SavedMatch turns the record into JSON and checks it on the way back.
 * ReplaySavedMatch puts in a computer that decides nothing, launches the same kind of game, lays
 * the recorded deck orders over it, feeds the calls one at a time and compares two hashes at the
 * end. CheckSavedMatch does the same in a headless scene of its own, so a save can be tried
 * without a visible board.
 */
#include "scene/SavedMatch.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/HexText.h"
#include "platform/PersistentFiles.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "ports/ComputerOpponent.h"
#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

constexpr const char* kFileName = "saved-match.json";

// Stands in for the computer while a saved match is replayed: its decisions are in the record, so it takes
// none. A trade offer it is asked about holds the queue only until the recorded answer, which comes next.
class ReplayedComputer final : public ComputerOpponent {
public:
    void OnCurrentTurn(Player&) override {}
    void OnTurnComplete() override {}
    void OnPerformMove(Tile&) override {}
    void DecideOnPayOrTakeAChance() override {}
    void OnAIBidSession(int) override {}
    void DecideOnTrade(int, const std::vector<Card*>&, int, int, const std::vector<Card*>&, int,
                       JobQueueComplete onJobComplete) override {
        // The job is completed at once because Replay waits for the queue to fall idle before it
        // feeds the next call, and the recorded answer is that next call.
        Signal(onJobComplete);
    }
    void OnTradeStatusComplete() override {}
    void OnTradedMortgagedProperty(int) override {}
};

// Local is asked first, so the flag for a computer on every seat only matters in a single-player
// game. FromJson turns the three words back into the two fields.
const char* ModeName(const SavedMatch& match) {
    if (match.mMode == Game::GameMode::LocalMultiplayer) {
        return "local";
    }
    return match.mComputerPlaysEverySeat ? "watch" : "single";
}

// Accepts exactly 16 lower-case hex digits. The characters are tested first because std::stoull
// would also take leading blanks, a sign or a 0x. Sixteen digits fit 64 bits exactly, so the
// conversion cannot overflow.
std::optional<std::uint64_t> ReadHex(const nlohmann::json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string() || it->get<std::string>().size() != 16) {
        return std::nullopt;
    }
    const std::string text = it->get<std::string>();
    if (text.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return std::nullopt;
    }
    return std::stoull(text, nullptr, 16);
}

// Runs the scheduler until `done` holds; false when nothing is left to run before it does.
template <typename Done>
bool RunUntil(Platform::Scheduler& scheduler, Done done) {
    // The condition is tested before anything runs and again after each step, so the scheduler
    // stops at the first moment it holds and later work stays waiting.
    while (!done()) {
        if (!scheduler.RunNext()) {
            return false;
        }
    }
    return true;
}

// For each card of `wanted`, top down, its position in `current`; a card `current` lacks gives -1, which the
// deck refuses.
std::vector<int> PositionsOf(const std::vector<int>& wanted, const std::vector<int>& current) {
    // Wanting 2, 0, 1 from a deck that now lies 1, 2, 0 gives the positions 1, 2, 0.
    std::vector<int> positions;
    for (const int card : wanted) {
        const auto found = std::find(current.begin(), current.end(), card);
        positions.push_back(found != current.end() ? static_cast<int>(found - current.begin()) : -1);
    }
    return positions;
}

// The order of the steps matters: the launch comes first, then the names and the decks, then the
// wait for the first turn, and only then the calls. The first failure ends the replay and leaves
// the scene where it stopped.
Status Replay(GameScene& scene, Platform::Scheduler& scheduler, const SavedMatch& saved) {
    GameManager& game = scene.Manager();
    CallQueue& network = scene.Network();
    const ReplayRecording& recording = saved.mRecording;
    const Status launched = saved.mMode == Game::GameMode::LocalMultiplayer
                                ? game.LaunchLocalMultiplayerGame(recording.mSeats)
                                : game.LaunchSingleplayerGame(recording.mSeats);
    if (!launched) {
        return launched;
    }
    // The view is told each name and picture here as well, so that the board shows the saved
    // players before the first call runs.
    for (int seat = 0; seat < recording.mSeats; ++seat) {
        Player& player = game.PlayerAt(seat);
        player.mName = recording.mNames[static_cast<std::size_t>(seat)];
        player.mPicture = saved.mPictures[static_cast<std::size_t>(seat)];
        game.mPorts.mGameView->SetPlayerName(seat, player.mName, player.mPicture);
    }
    // The decks were shuffled at the launch; the recorded orders are laid over the orders they have now.
    game.SendShuffleLists(PositionsOf(recording.mChestOrder, scene.Cards().CommunityChestOrder()),
                          PositionsOf(recording.mChanceOrder, scene.Cards().ChanceOrder()));
    if (!RunUntil(scheduler, [&game] { return game.mTurnCount > 0; })) {
        return Status::Error("the board never opened for the first turn");
    }
    for (std::size_t k = 0; k < recording.mCalls.size(); ++k) {
        const std::string& call = recording.mCalls[k];
        // Offline every roll was this device's own, and it readied the board for it before sending.
        if (call.starts_with("OnRollDice,")) {
            game.OnRolledDice();
        }
        // A refused call leaves the queue idle too, so only a grown list of dropped calls tells it
        // from an executed one. The messages count calls from 1, while k starts at 0.
        const std::size_t dropped = network.DroppedCalls().size();
        network.OnNetworkCallQueue(call);
        if (!RunUntil(scheduler, [&network] { return network.IsIdle(); })) {
            return Status::Error("call " + std::to_string(k + 1) + " (" + call + ") never finished");
        }
        if (network.DroppedCalls().size() != dropped) {
            return Status::Error("call " + std::to_string(k + 1) + " (" + call +
                                 ") was refused: " + network.DropReasons().back());
        }
    }
    // The calls can all run and still lead somewhere else, for example when a rule has changed
    // since the save. The state is compared before the log, so the message says which of the two
    // went astray.
    if (GameStateHash(game) != saved.mStateHash) {
        return Status::Error("after its " + std::to_string(recording.mCalls.size()) +
                             " calls the state differs from the one saved");
    }
    if (LogHash(game.mEventLog.OldestFirst()) != saved.mLogHash) {
        return Status::Error("after its " + std::to_string(recording.mCalls.size()) +
                             " calls the event log differs from the one saved");
    }
    return Status::Ok();
}

}  // namespace

std::filesystem::path SavedMatch::FileIn(const std::filesystem::path& folder) {
    return folder / kFileName;
}

// Has to run before the first call is executed: a replay lays these deck orders down ahead of the
// calls, so they must be the orders the calls started from.
ReplayRecording SavedMatch::SetupOf(GameScene& scene) {
    GameManager& game = scene.Manager();
    ReplayRecording setup;
    setup.mSkin = VantoraConstants::Skin;
    setup.mTilesPerRow = scene.GetBoard().mNumberOfTilesInEachRow;
    setup.mSeats = game.mPlayerCount;
    // Seat 0 exists in a game of any size, so the reader's range check passes. Replay does not
    // look at this field.
    setup.mLocalSeat = 0;
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        setup.mNames.push_back(game.PlayerAt(seat).mName);
    }
    setup.mChestOrder = scene.Cards().CommunityChestOrder();
    setup.mChanceOrder = scene.Cards().ChanceOrder();
    return setup;
}

// `setup` holds the match as it began, while the calls, pictures and hashes are read now. It
// belongs between two calls, since the hashes must describe the state after exactly the calls
// listed.
SavedMatch SavedMatch::Of(GameScene& scene, const ReplayRecording& setup, std::uint64_t seed) {
    GameManager& game = scene.Manager();
    SavedMatch match;
    match.mRecording = setup;
    match.mRecording.mCalls = scene.Network().ExecutedCalls();
    match.mMode = game.mMode;
    match.mComputerPlaysEverySeat = game.mComputerPlaysEverySeat;
    match.mSeed = seed;
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        match.mPictures.push_back(game.PlayerAt(seat).mPicture);
    }
    match.mStateHash = GameStateHash(game);
    match.mLogHash = LogHash(game.mEventLog.OldestFirst());
    return match;
}

nlohmann::json SavedMatch::ToJson() const {
    nlohmann::json file = ReplayRecordingJson(mRecording);
    // The call count repeats the length of the list so that FromJson can notice calls that were
    // lost or added.
    file["match"] = {{"mode", ModeName(*this)},
                     {"seed", Platform::HexText(mSeed)},
                     {"pictures", mPictures},
                     {"callCount", mRecording.mCalls.size()},
                     {"stateHash", Platform::HexText(mStateHash)},
                     {"logHash", Platform::HexText(mLogHash)}};
    return file;
}

Result<SavedMatch> SavedMatch::FromJson(const nlohmann::json& file) {
    Result<ReplayRecording> recording = ReadReplayRecording(file);
    if (!recording) {
        return recording.ToStatus();
    }
    const auto match = file.find("match");
    if (match == file.end() || !match->is_object()) {
        return Result<SavedMatch>::Error("saved match: match: missing or not an object");
    }
    SavedMatch saved;
    saved.mRecording = std::move(recording.Value());
    const auto mode = match->find("mode");
    const std::string modeName = mode != match->end() && mode->is_string() ? mode->get<std::string>() : "";
    if (modeName != "single" && modeName != "local" && modeName != "watch") {
        return Result<SavedMatch>::Error("saved match: mode: must be single, local or watch");
    }
    // A watched match is a single-player game with the flag below set, so three words map onto two
    // modes.
    saved.mMode = modeName == "local" ? Game::GameMode::LocalMultiplayer : Game::GameMode::Singleplayer;
    saved.mComputerPlaysEverySeat = modeName == "watch";
    const auto seed = ReadHex(*match, "seed");
    const auto stateHash = ReadHex(*match, "stateHash");
    const auto logHash = ReadHex(*match, "logHash");
    if (!seed || !stateHash || !logHash) {
        return Result<SavedMatch>::Error("saved match: seed, stateHash and logHash must be 16 hex digits");
    }
    saved.mSeed = *seed;
    saved.mStateHash = *stateHash;
    saved.mLogHash = *logHash;
    const auto pictures = match->find("pictures");
    // One picture per seat is required because Replay indexes them by seat.
    if (pictures == match->end() || !pictures->is_array() ||
        static_cast<int>(pictures->size()) != saved.mRecording.mSeats) {
        return Result<SavedMatch>::Error("saved match: pictures: one picture per seat is needed");
    }
    for (const nlohmann::json& picture : *pictures) {
        if (!picture.is_string()) {
            return Result<SavedMatch>::Error("saved match: pictures: each must be a text");
        }
        saved.mPictures.push_back(picture.get<std::string>());
    }
    const auto count = match->find("callCount");
    // The type is tested before the conversion, so a negative number or a text is refused here and
    // does not throw.
    if (count == match->end() || !count->is_number_unsigned() ||
        count->get<std::size_t>() != saved.mRecording.mCalls.size()) {
        return Result<SavedMatch>::Error("saved match: callCount: does not match the calls kept");
    }
    return saved;
}

Result<SavedMatch> SavedMatch::Read(const std::filesystem::path& file) {
    Result<nlohmann::json> json = ReadReplayFile(file);
    if (!json) {
        return json.ToStatus();
    }
    return FromJson(json.Value());
}

// Gives the continued match a seed of its own, the same each time for the same save and different
// for another number of calls. The steps are those of SplitMix64: move the seed on by a multiple
// of an odd constant, then mix it with shifts and multiplications. The + 1 moves it on even when
// there are no calls yet; with 41 calls it moves by 42 steps. The unsigned arithmetic is meant to
// wrap.
std::uint64_t SavedMatch::ContinuationSeed() const {
    std::uint64_t z = mSeed + 0x9E3779B97F4A7C15ull * (mRecording.mCalls.size() + 1);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// FNV-1a with the constants of GameStateHash: the byte is mixed in first, then multiplied. The
// newline added after each line marks where it ends; without it the lines "ab", "c" and "a", "bc"
// would give the same hash. The order of the lines counts, so both sides pass them oldest first.
std::uint64_t LogHash(const std::vector<std::string>& log) {
    std::uint64_t hash = 14695981039346656037ull;
    const auto add = [&hash](unsigned char byte) {
        hash ^= byte;
        hash *= 1099511628211ull;
    };
    for (const std::string& line : log) {
        for (const char c : line) {
            add(static_cast<unsigned char>(c));
        }
        add('\n');
    }
    return hash;
}

// For a new match. The setup is read from the scene here, deck orders included, so the saver has
// to be made before the first call is executed.
MatchSaver::MatchSaver(GameScene& scene, std::filesystem::path file, std::uint64_t seed)
    : mScene(&scene), mFile(std::move(file)) {
    mSetup.mRecording = SavedMatch::SetupOf(scene);
    mSetup.mSeed = seed;
}

// For a match that was replayed from a save. The setup comes from the save because the calls may
// have changed the decks in the scene. Its calls are cleared since SavedMatch::Of fetches the full
// list from the queue, and mSavedCalls starts at their number so that nothing is written until
// another call is executed.
MatchSaver::MatchSaver(GameScene& scene, std::filesystem::path file, const SavedMatch& saved)
    : mScene(&scene), mFile(std::move(file)), mSetup(saved), mSavedCalls(saved.mRecording.mCalls.size()) {
    mSetup.mRecording.mCalls.clear();
}

MatchSaver::~MatchSaver() {
    // The observer holds a pointer to this saver, so it must be taken out before the saver goes.
    // The scene has to outlive the saver for this.
    mScene->Network().SetOnCallFinished({});
}

void MatchSaver::Start() {
    mScene->Network().SetOnCallFinished([this] { OnCallFinished(); });
}

void MatchSaver::OnCallFinished() {
    // Calls can still finish after the match is over. Without this they would report the end and
    // remove the file a second time.
    if (mRemoved) {
        return;
    }
    GameManager& game = mScene->Manager();
    if (game.IsPostGame()) {
        // Set before the callback, so that a call finishing inside it does not start the end over
        // again.
        mRemoved = true;
        if (mOnFinished) {
            // Handed over without calls: this is the match as dealt, the form FinishedMatch::Of
            // takes for its deck orders.
            mOnFinished(mSetup.mRecording);
        }
        std::error_code error;
        // A file that is already gone is not an error for std::filesystem::remove, so a match that
        // ended before its first save still gives Ok.
        std::filesystem::remove(mFile, error);
        Platform::KeepPersistentFiles();
        mLastResult = error ? Status::Error("cannot remove the finished match's save " + mFile.string() +
                                            ": " + error.message())
                            : Status::Ok();
        return;
    }
    const std::size_t calls = mScene->Network().ExecutedCalls().size();
    // A dropped call leaves the queue too, but changes nothing worth saving.
    if (calls == mSavedCalls) {
        return;
    }
    // Set before the write, so a failed write is not repeated for the same calls. The next
    // executed call writes the whole match anew, which makes up for it.
    mSavedCalls = calls;
    const SavedMatch match = SavedMatch::Of(*mScene, mSetup.mRecording, mSetup.mSeed);
    const bool wasSaving = mLastResult.IsOk();
    mLastResult = Platform::WriteFileAtomically(mFile, match.ToJson().dump() + "\n");
    // Said once when saving stops working, and once when it works again; the match plays on meanwhile.
    if (mLastResult.IsOk() != wasSaving) {
        Platform::DebugLog::Write(Platform::LogCategory::Features,
                                  mLastResult ? "the match is saved again in " + mFile.string()
                                              : "the match is not saved: " + mLastResult.Message());
    }
    if (mOnSaved) {
        mOnSaved(calls);
    }
}

Status ReplaySavedMatch(GameScene& scene, Platform::Scheduler& scheduler, const SavedMatch& saved) {
    // Tested before the scene is touched, so a refusal here leaves it as it was.
    if (saved.mRecording.mSkin != VantoraConstants::Skin) {
        return Status::Error("it was saved with the " +
                             std::string(VantoraConstants::NameOf(saved.mRecording.mSkin)) + " skin");
    }
    GameManager& game = scene.Manager();
    ReplayedComputer standIn;
    ComputerOpponent* computer = game.mPorts.mComputer;
    game.mPorts.mComputer = &standIn;
    scene.Network().SetReplaying(true);
    const Status replayed = Replay(scene, scheduler, saved);
    game.mPorts.mComputer = computer;
    scene.Network().SetReplaying(false);
    // A moment later, so that the match is first seen exactly as it was saved.
    if (replayed) {
        // This only schedules the continuation. CheckSavedMatch does not run its scheduler again
        // afterwards, so a match being checked stops at the saved state.
        game.After(0.0, [&game] { game.ContinueAfterReplay(); });
    }
    return replayed;
}

Status CheckSavedMatch(const Platform::Resources& resources, const SavedMatch& saved) {
    // The data is loaded for the save's own skin and board size, yet ReplaySavedMatch still
    // refuses a skin other than the current one.
    const Result<GameData> data =
        GameData::Load(resources, saved.mRecording.mSkin, saved.mRecording.mTilesPerRow);
    if (!data) {
        return data.ToStatus();
    }
    // Declared before the view and the scene that use it, so that it is destroyed after them.
    Platform::Scheduler scheduler;
    HeadlessView view(scheduler);
    GameSettings settings;
    settings.mTilesPerRow = saved.mRecording.mTilesPerRow;
    settings.mSeed = saved.ContinuationSeed();
    settings.mComputerPlaysEverySeat = saved.mComputerPlaysEverySeat;
    GameScene scene(data.Value(), scheduler, view.AsPorts(), settings);
    return ReplaySavedMatch(scene, scheduler, saved);
}

Result<std::filesystem::path> SetSavedMatchAside(const std::filesystem::path& file) {
    return Platform::MoveFileAside(file, "refused");
}

}  // namespace Qel::Kestrav::Vantora
