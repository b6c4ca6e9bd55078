/*
 * Plays a recorded online match again on a single device without a view or a network, and returns
 * the event log, the final state and the calls that were dropped. The JSON is first checked and
 * turned into a Recording, so that the game is built only from complete values. ReplayGame then
 * starts a scene for the recorded seat, deals both decks in the recorded order and feeds in the
 * calls one by one, running the clock until it is idle after each.
 */
#include "commands/Replay.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

#include "headless/HeadlessView.h"
#include "online/NetworkManager.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

// The room as a replay sees it: the recorded names, and nobody to send to.
class RecordedRoom final : public RoomTransport {
public:
    explicit RecordedRoom(std::vector<std::string> names) : mNames(std::move(names)) {}
    // The replayed device is never the master, whichever seat it was recorded from.
    bool IsMasterClient() const override { return false; }
    // What the replayed game tries to send goes nowhere, so the calls it runs come from the
    // recording alone and none is run twice.
    void SendCall(const WireCall&, bool) override {}
    std::optional<std::string> MemberName(int seat) const override {
        // The seat must lie within the recorded seats; ReadRecording has made sure that there is
        // one name for each.
        return mNames[static_cast<std::size_t>(seat)];
    }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override {}
    void SetOfflineMode() override {}

private:
    std::vector<std::string> mNames;
};

// The checked content of a replay file. The initial values matter only until ReadRecording has
// filled the fields, since it hands out a Recording only when all of them were read.
struct Recording {
    VantoraConstants::Skins mSkin = VantoraConstants::Skins::Corvinel;
    int mTilesPerRow = 9;
    int mSeats = 0;
    int mLocalSeat = 0;
    std::vector<std::string> mNames;
    std::vector<int> mChestOrder;
    std::vector<int> mChanceOrder;
    std::vector<std::string> mCalls;
};

// Gives all content errors one form, such as "replay: seats: must be 2 to 6".
Status Problem(const std::string& key, const std::string& what) {
    return Status::Error("replay: " + key + ": " + what);
}

// The value under `key` when it has the asked type; nothing otherwise (a wrong type reads as absent).
std::optional<int> IntField(const nlohmann::json& replay, const char* key) {
    const auto it = replay.find(key);
    // Only JSON integers count: 9 is accepted, while 9.0 and "9" read as absent.
    return it != replay.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}

std::optional<std::string> TextField(const nlohmann::json& replay, const char* key) {
    const auto it = replay.find(key);
    return it != replay.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>())
                                                 : std::nullopt;
}

// Takes a copy because it sorts. Once sorted, a full deck must hold k at position k, so a
// duplicate or a gap shows at once: 0, 1, 1, 3 fails at position 2. The size is checked last and
// also turns away an empty or shortened list.
bool IsDeckOrder(std::vector<int> order) {
    std::sort(order.begin(), order.end());
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        if (order[static_cast<std::size_t>(k)] != k) {
            return false;
        }
    }
    return order.size() == 16;
}

// Appends the entries to `out` and stops at the first one of the wrong type, naming its position
// counted from 0. T is either int or std::string; anything but int is checked as text.
template <typename T>
Status ReadList(const nlohmann::json& replay, const char* key, std::vector<T>& out) {
    const auto it = replay.find(key);
    if (it == replay.end() || !it->is_array()) {
        return Problem(key, "missing or not an array");
    }
    for (std::size_t k = 0; k < it->size(); ++k) {
        const nlohmann::json& item = (*it)[k];
        const bool fits = std::is_same_v<T, int> ? item.is_number_integer() : item.is_string();
        if (!fits) {
            return Problem(key, "entry " + std::to_string(k) + ": expected " +
                                    (std::is_same_v<T, int> ? "a whole number" : "a text"));
        }
        out.push_back(item.get<T>());
    }
    return Status::Ok();
}

// Checks the fields in a fixed order and returns the first problem. Format and version come first,
// so that a foreign file is named as such and not blamed for some missing field.
Result<Recording> ReadRecording(const nlohmann::json& replay) {
    if (!replay.is_object() || TextField(replay, "format") != "vantora-replay") {
        return Problem("format", "not a vantora-replay file");
    }
    // A missing version is an empty optional, which also differs from 1 and is refused here.
    if (IntField(replay, "version") != 1) {
        return Problem("version", "only version 1 is understood");
    }
    Recording recording;
    const auto skin = VantoraConstants::ParseSkin(TextField(replay, "skin").value_or(""));
    if (!skin) {
        return Problem("skin", "must be Corvinel or Vantora");
    }
    recording.mSkin = *skin;
    // The fallback 0 lies outside the accepted values, so a missing field gets the same message as
    // a wrong one. The seats below work the same way.
    recording.mTilesPerRow = IntField(replay, "tilesPerRow").value_or(0);
    if (recording.mTilesPerRow != 8 && recording.mTilesPerRow != 9) {
        return Problem("tilesPerRow", "must be 8 or 9");
    }
    recording.mSeats = IntField(replay, "seats").value_or(0);
    if (recording.mSeats < 2 || recording.mSeats > 6) {
        return Problem("seats", "must be 2 to 6");
    }
    // Falls back to -1 and not 0, because 0 is a valid seat and would hide a missing field.
    recording.mLocalSeat = IntField(replay, "localSeat").value_or(-1);
    if (recording.mLocalSeat < 0 || recording.mLocalSeat >= recording.mSeats) {
        return Problem("localSeat", "must name one of the seats");
    }
    // All four lists are read before the loop begins, in the order written, and the loop then
    // returns the first failure among them.
    for (const Status& status :
         {ReadList(replay, "names", recording.mNames), ReadList(replay, "chestOrder", recording.mChestOrder),
          ReadList(replay, "chanceOrder", recording.mChanceOrder),
          ReadList(replay, "calls", recording.mCalls)}) {
        if (!status) {
            return status;
        }
    }
    if (static_cast<int>(recording.mNames.size()) != recording.mSeats) {
        return Problem("names", "one name per seat is needed");
    }
    if (!IsDeckOrder(recording.mChestOrder)) {
        return Problem("chestOrder", "must list the card numbers 0 to 15 once each");
    }
    if (!IsDeckOrder(recording.mChanceOrder)) {
        return Problem("chanceOrder", "must list the card numbers 0 to 15 once each");
    }
    return recording;
}

}  // namespace

Result<nlohmann::json> ReadReplayFile(const std::filesystem::path& file) {
    // Opened in binary so that the text reaches the parser byte for byte, without line end
    // conversion.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Result<nlohmann::json>::Error("cannot read " + file.string());
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseReplayText(text, file.string());
}

Result<nlohmann::json> ParseReplayText(std::string_view text, const std::string& source) {
    // With exceptions switched off the parser returns a discarded value for bad input, which
    // becomes an ordinary error below.
    nlohmann::json replay = nlohmann::json::parse(text, nullptr, false);
    if (replay.is_discarded()) {
        return Result<nlohmann::json>::Error(source + ": not JSON");
    }
    return replay;
}

// Rebuilds the match in the order a live one starts: settings, scene, seat, match found, decks and
// then the calls. An unreadable recording, missing data or a failed start is returned as an error.
Result<ReplayOutcome> ReplayGame(const Platform::Resources& resources, const nlohmann::json& replay) {
    const Result<Recording> read = ReadRecording(replay);
    if (!read) {
        return read.ToStatus();
    }
    const Recording& recording = read.Value();
    VantoraConstants::Start(recording.mSkin);
    const Result<GameData> data = GameData::Load(resources, recording.mSkin, recording.mTilesPerRow);
    if (!data) {
        return data.ToStatus();
    }

    // Declared before the view, the room and the scene that use it, so that it is destroyed after
    // them.
    Platform::Scheduler scheduler;
    HeadlessView view(scheduler);
    RecordedRoom room(recording.mNames);
    GameSettings settings;
    settings.mTilesPerRow = recording.mTilesPerRow;
    // Without timers no turn can run out on the replay's own clock; the recorded calls alone drive
    // the game.
    settings.mTimersEnabled = false;
    GameScene scene(data.Value(), scheduler, view.AsPorts(), settings, &room);
    GameManager& game = scene.Manager();
    NetworkManager& network = scene.Network();
    game.mPlayerCount = recording.mSeats;
    game.SetPlayerID(recording.mLocalSeat);
    game.mPlayerProfile.name = recording.mNames[static_cast<std::size_t>(recording.mLocalSeat)];
    if (Status launched = game.OnlineMatchFound(); !launched) {
        return launched;
    }
    // Both deck orders must be in place before the first call, or the cards drawn would differ
    // from those of the recorded match.
    game.SendShuffleLists(recording.mChestOrder, recording.mChanceOrder);
    scheduler.RunUntilIdle();
    for (const std::string& call : recording.mCalls) {
        network.OnNetworkCallQueue(call);
        // Lets everything the call set off come to an end before the next one is queued, so the
        // result does not depend on how far apart the calls once arrived.
        scheduler.RunUntilIdle();
    }
    ReplayOutcome outcome;
    outcome.mLog = game.mEventLog.OldestFirst();
    outcome.mState = GameStateJson(game);
    // Dropped calls do not make the replay fail; they are handed over with their reasons for the
    // caller to judge.
    outcome.mDroppedCalls = network.DroppedCalls();
    outcome.mDropReasons = network.DropReasons();
    return outcome;
}

}  // namespace Qel::Kestrav::Vantora
