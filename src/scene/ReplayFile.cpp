/*
 * Reads and writes the JSON form of a recorded game, which the match history and the saved matches
 * both build on. Text becomes JSON in ParseReplayText, and ReadReplayRecording then checks the
 * fields and returns either a whole recording or a message that names the key at fault.
 * ReplayRecordingJson writes the same keys, so a change to one of the two has to be made in the
 * other. Keys the reader does not know are ignored, which lets callers hang their own entries on
 * the same object.
 */
#include "scene/ReplayFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

constexpr const char* kFormat = "vantora-replay";
// Compared for equality on reading, so raising it turns away the files written before.
constexpr int kVersion = 1;

Status Problem(const std::string& key, const std::string& what) {
    return Status::Error("replay: " + key + ": " + what);
}

// The value under `key` when it has the asked type; nothing otherwise (a wrong type reads as absent).
std::optional<int> IntField(const nlohmann::json& replay, const char* key) {
    const auto it = replay.find(key);
    return it != replay.end() && it->is_number_integer() ? std::optional<int>(it->get<int>()) : std::nullopt;
}

std::optional<std::string> TextField(const nlohmann::json& replay, const char* key) {
    const auto it = replay.find(key);
    return it != replay.end() && it->is_string() ? std::optional<std::string>(it->get<std::string>())
                                                 : std::nullopt;
}

// Sorts its own copy, then wants each place to hold its own index. Sorted numbers starting 0, 1,
// 1, 3 fail at place 2, and a gap or a negative number fails the same way. The size is tested last
// because a list of another length, even an empty one, can pass the loop.
bool IsDeckOrder(std::vector<int> order) {
    std::sort(order.begin(), order.end());
    for (int k = 0; k < static_cast<int>(order.size()); ++k) {
        if (order[static_cast<std::size_t>(k)] != k) {
            return false;
        }
    }
    return order.size() == 16;
}

template <typename T>
Status ReadList(const nlohmann::json& replay, const char* key, std::vector<T>& out) {
    const auto it = replay.find(key);
    if (it == replay.end() || !it->is_array()) {
        return Problem(key, "missing or not an array");
    }
    for (std::size_t k = 0; k < it->size(); ++k) {
        const nlohmann::json& item = (*it)[k];
        // The type is tested before get, which would throw on a text and would quietly cut a
        // fraction such as 2.5 down to 2.
        const bool fits = std::is_same_v<T, int> ? item.is_number_integer() : item.is_string();
        if (!fits) {
            return Problem(key, "entry " + std::to_string(k) + ": expected " +
                                    (std::is_same_v<T, int> ? "a whole number" : "a text"));
        }
        out.push_back(item.get<T>());
    }
    return Status::Ok();
}

}  // namespace

Result<ReplayRecording> ReadReplayRecording(const nlohmann::json& replay) {
    // An empty optional is unequal to any plain value, so a missing key is refused just like a
    // wrong one, here and for the version.
    if (!replay.is_object() || TextField(replay, "format") != kFormat) {
        return Problem("format", "not a vantora-replay file");
    }
    if (IntField(replay, "version") != kVersion) {
        return Problem("version", "only version 1 is understood");
    }
    ReplayRecording recording;
    const auto skin = VantoraConstants::ParseSkin(TextField(replay, "skin").value_or(""));
    if (!skin) {
        return Problem("skin", "must be Corvinel or Vantora");
    }
    recording.mSkin = *skin;
    // The fallback lies outside the accepted values, so a missing key is refused by the range test
    // below. The seats work the same way.
    recording.mTilesPerRow = IntField(replay, "tilesPerRow").value_or(0);
    if (recording.mTilesPerRow != 8 && recording.mTilesPerRow != 9) {
        return Problem("tilesPerRow", "must be 8 or 9");
    }
    recording.mSeats = IntField(replay, "seats").value_or(0);
    if (recording.mSeats < 2 || recording.mSeats > 6) {
        return Problem("seats", "must be 2 to 6");
    }
    // The fallback is -1 and not 0, because 0 is a real seat and a missing key would pass as one.
    recording.mLocalSeat = IntField(replay, "localSeat").value_or(-1);
    if (recording.mLocalSeat < 0 || recording.mLocalSeat >= recording.mSeats) {
        return Problem("localSeat", "must name one of the seats");
    }
    // The braces run all four reads, left to right, before the loop looks at the first status.
    // Several bad lists therefore give one message, that of the earliest in this order.
    for (const Status& status :
         {ReadList(replay, "names", recording.mNames), ReadList(replay, "chestOrder", recording.mChestOrder),
          ReadList(replay, "chanceOrder", recording.mChanceOrder),
          ReadList(replay, "calls", recording.mCalls)}) {
        if (!status) {
            return status;
        }
    }
    // Replays index the names by seat, so the count has to match before the recording is handed
    // out.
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

nlohmann::json ReplayRecordingJson(const ReplayRecording& recording) {
    // Each inner pair begins with a text, which is what makes nlohmann::json build an object here
    // rather than an array of arrays.
    return {{"format", kFormat},
            {"version", kVersion},
            {"skin", std::string(VantoraConstants::NameOf(recording.mSkin))},
            {"tilesPerRow", recording.mTilesPerRow},
            {"seats", recording.mSeats},
            {"localSeat", recording.mLocalSeat},
            {"names", recording.mNames},
            {"chestOrder", recording.mChestOrder},
            {"chanceOrder", recording.mChanceOrder},
            {"calls", recording.mCalls}};
}

Result<nlohmann::json> ParseReplayText(std::string_view text, const std::string& source) {
    // The last argument turns exceptions off; malformed text comes back as a discarded value
    // instead.
    nlohmann::json replay = nlohmann::json::parse(text, nullptr, false);
    if (replay.is_discarded()) {
        return Result<nlohmann::json>::Error(source + ": not JSON");
    }
    return replay;
}

Result<nlohmann::json> ReadReplayFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Result<nlohmann::json>::Error("cannot read " + file.string());
    }
    // The parentheses around the first iterator keep the line from being read as the declaration
    // of a function.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseReplayText(text, file.string());
}

}  // namespace Qel::Kestrav::Vantora
