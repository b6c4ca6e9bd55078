/*
 * Turns a match that has ended into a JSON file and reads such files back for a list.
 * FinishedMatch::Of copies what is needed out of a live scene, ToJson puts a history entry beside
 * the replay's own keys, and Keep writes the result under a name made from the UTC end time. Those
 * names carry the order: Files sorts by path, so Keep can drop files from the front and List can
 * walk from the back without opening one to learn its age. MatchHistory holds nothing but its
 * folder, so its calls look at the disk afresh.
 */
#include "scene/MatchHistory.h"

#include <algorithm>
#include <ctime>
#include <system_error>

#include "online/CallQueue.h"
#include "platform/AtomicFile.h"
#include "platform/PersistentFiles.h"
#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "scene/GameScene.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

constexpr const char* kFolderName = "history";
constexpr const char* kEntry = "history";
// Files finished within the same second are told apart by a counter.
constexpr int kNamesPerSecond = 100;

// Online is asked first, then local; only a game that is neither is split by who plays the seats.
// The four words are the ones FromJson accepts, so a new one has to be added in both places.
const char* ModeOf(const GameManager& game) {
    if (game.IsOnlineMultiplayer()) {
        return "online";
    }
    if (game.IsLocalMultiplayer()) {
        return "local";
    }
    return game.mComputerPlaysEverySeat ? "watch" : "single";
}

// "20270103-214005" in UTC.
std::string UtcStamp(std::int64_t seconds) {
    const auto time = static_cast<std::time_t>(seconds);
    std::tm parts{};
    // UTC keeps the stamps in the order the matches ended even when the local clock is set back
    // for winter.
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// The prefix tells a fault in the history entry from one in the recording, whose messages begin
// with "replay:".
Result<FinishedMatch> Refused(const std::string& what) {
    return Result<FinishedMatch>::Error("history: " + what);
}

}  // namespace

// Only the deck orders are used from `dealt`; its skin, board size, seats, names, calls and local
// seat are overwritten from the scene as it stands now.
FinishedMatch FinishedMatch::Of(GameScene& scene, const ReplayRecording& dealt, std::int64_t finishedAt) {
    GameManager& game = scene.Manager();
    FinishedMatch match;
    match.mRecording = dealt;
    match.mRecording.mSkin = VantoraConstants::Skin;
    match.mRecording.mTilesPerRow = scene.GetBoard().mNumberOfTilesInEachRow;
    match.mRecording.mSeats = game.mPlayerCount;
    match.mRecording.mNames.clear();
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        match.mRecording.mNames.push_back(game.PlayerAt(seat).mName);
        match.mPictures.push_back(game.PlayerAt(seat).mPicture);
    }
    match.mRecording.mCalls = scene.Network().ExecutedCalls();
    // The last seat in the knock-out order counts as the winner, but only once the match has
    // stopped running. Until then the winner stays empty, whatever the order holds.
    if (!game.IsMatchRunning() && !game.mKOOrder.empty()) {
        match.mWinner = game.mKOOrder.back();
    }
    // The winner's seat goes first, then this device's own, and 0 when the own ID names no seat,
    // because ReadReplayRecording refuses a local seat outside the game. With 4 seats and no
    // winner, an ID of 2 stays 2 and an ID of -1 becomes 0.
    const int own = game.GetLocalID();
    match.mRecording.mLocalSeat =
        match.mWinner ? *match.mWinner : (own >= 0 && own < game.mPlayerCount ? own : 0);
    match.mMode = ModeOf(game);
    match.mFinishedAt = finishedAt;
    return match;
}

nlohmann::json FinishedMatch::ToJson() const {
    nlohmann::json file = ReplayRecordingJson(mRecording);
    file[kEntry] = {{"mode", mMode},
                    {"pictures", mPictures},
                    {"finishedAt", mFinishedAt},
                    {"winner", mWinner ? nlohmann::json(*mWinner) : nlohmann::json()}};
    return file;
}

// The recording is read first because the number of pictures and the range of the winner are
// measured against its seats.
Result<FinishedMatch> FinishedMatch::FromJson(const nlohmann::json& file) {
    Result<ReplayRecording> recording = ReadReplayRecording(file);
    if (!recording) {
        return recording.ToStatus();
    }
    const auto entry = file.find(kEntry);
    if (entry == file.end() || !entry->is_object()) {
        return Refused("missing or not an object");
    }
    FinishedMatch match;
    match.mRecording = std::move(recording.Value());
    // A missing key reads as null and then fails the type test, so an absent value and one of the
    // wrong type share a message. The pictures and the end time are read the same way.
    const nlohmann::json mode = entry->value("mode", nlohmann::json());
    if (!mode.is_string() || (mode != "single" && mode != "local" && mode != "watch" && mode != "online")) {
        return Refused("mode: must be single, local, watch or online");
    }
    match.mMode = mode.get<std::string>();
    const nlohmann::json pictures = entry->value("pictures", nlohmann::json());
    if (!pictures.is_array() || static_cast<int>(pictures.size()) != match.mRecording.mSeats ||
        !std::all_of(pictures.begin(), pictures.end(),
                     [](const nlohmann::json& p) { return p.is_string(); })) {
        return Refused("pictures: one text per seat is needed");
    }
    match.mPictures = pictures.get<std::vector<std::string>>();
    const nlohmann::json finishedAt = entry->value("finishedAt", nlohmann::json());
    if (!finishedAt.is_number_integer()) {
        return Refused("finishedAt: seconds since 1970 are needed");
    }
    match.mFinishedAt = finishedAt.get<std::int64_t>();
    const nlohmann::json winner = entry->value("winner", nlohmann::json());
    // Null or a missing key means no winner, while a number that names no seat is refused rather
    // than ignored: with 3 seats, 0 to 2 pass and 3 does not.
    if (winner.is_number_integer() && winner.get<int>() >= 0 && winner.get<int>() < match.mRecording.mSeats) {
        match.mWinner = winner.get<int>();
    } else if (!winner.is_null()) {
        return Refused("winner: must name one of the seats, or be null");
    }
    return match;
}

std::filesystem::path MatchHistory::FolderIn(const std::filesystem::path& configFolder) {
    return configFolder / kFolderName;
}

std::vector<std::filesystem::path> MatchHistory::Files() const {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // The error_code forms do not throw. A folder that cannot be opened gives an empty list, and
    // an error while stepping ends the list there.
    for (auto it = std::filesystem::directory_iterator(mFolder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (it->path().extension() == ".json" && it->is_regular_file(error)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

Result<std::filesystem::path> MatchHistory::Keep(const FinishedMatch& match) const {
    const std::string stamp = UtcStamp(match.mFinishedAt);
    std::filesystem::path file;
    std::error_code error;
    // Takes the first free counter. A second match ending at 20270103-214005 becomes
    // 20270103-214005-01.json when -00 exists. The leading zero keeps 09 before 10 when the names
    // are sorted as text.
    for (int k = 0; k < kNamesPerSecond && file.empty(); ++k) {
        const std::string counter = (k < 10 ? "0" : "") + std::to_string(k);
        const std::filesystem::path candidate = mFolder / (stamp + "-" + counter + ".json");
        if (!std::filesystem::exists(candidate, error)) {
            file = candidate;
        }
    }
    if (file.empty()) {
        return Result<std::filesystem::path>::Error("too many matches ended at " + stamp +
                                                    " to keep another");
    }
    if (Status written = Platform::WriteFileAtomically(file, match.ToJson().dump() + "\n"); !written) {
        return written;
    }
    std::vector<std::filesystem::path> files = Files();
    bool removed = false;
    // With 52 files this runs for k = 0 and 1 and leaves 50. Adding kKept to k, instead of
    // subtracting it from the size, avoids an unsigned wrap while there are fewer than 50. The
    // removal stands left of the || so that it still runs after an earlier one succeeded.
    for (std::size_t k = 0; k + kKept < files.size(); ++k) {
        // One that cannot be removed now is tried again after the next match.
        removed = std::filesystem::remove(files[k], error) || removed;
    }
    if (removed) {
        Platform::KeepPersistentFiles();
    }
    return file;
}

Result<FinishedMatch> MatchHistory::Read(const std::filesystem::path& file) {
    Result<nlohmann::json> json = ReadReplayFile(file);
    if (!json) {
        return json.ToStatus();
    }
    return FinishedMatch::FromJson(json.Value());
}

MatchHistory::Listing MatchHistory::List() const {
    Listing listing;
    std::vector<std::filesystem::path> files = Files();
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
        Result<FinishedMatch> match = Read(*it);
        if (match) {
            listing.mMatches.push_back({*it, std::move(match.Value())});
        } else {
            // Named once, by its name alone.
            std::string why = match.Message();
            // The message for text that is not JSON starts with the whole path, which is cut here.
            // Refusals from the field checks have no such start and pass unchanged.
            if (const std::string path = it->string() + ": "; why.starts_with(path)) {
                why.erase(0, path.size());
            }
            listing.mSkipped.push_back(it->filename().string() + ": " + why);
        }
    }
    return listing;
}

}  // namespace Qel::Kestrav::Vantora
