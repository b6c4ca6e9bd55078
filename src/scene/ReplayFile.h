#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Result.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

// A game as its replay file records it: the board, the seats, both deck orders and the call texts it
// executed, in order (docs/architecture.md, "Replay files").
struct ReplayRecording {
    VantoraConstants::Skins mSkin = VantoraConstants::Skins::Corvinel;
    int mTilesPerRow = 9;
    int mSeats = 0;
    int mLocalSeat = 0;
    std::vector<std::string> mNames;
    std::vector<int> mChestOrder;
    std::vector<int> mChanceOrder;
    std::vector<std::string> mCalls;
};

// The recording in a replay file's JSON; a malformed one is refused, naming the entry. Other keys are left
// to whoever wrote them.
Platform::Result<ReplayRecording> ReadReplayRecording(const nlohmann::json& replay);
nlohmann::json ReplayRecordingJson(const ReplayRecording& recording);
// The text of a replay file as JSON; `source` names it in the message when it is not JSON.
Platform::Result<nlohmann::json> ParseReplayText(std::string_view text, const std::string& source);
// A replay file's text as JSON; a file that cannot be read or is not JSON is refused, naming it.
Platform::Result<nlohmann::json> ReadReplayFile(const std::filesystem::path& file);

}  // namespace Qel::Kestrav::Vantora
