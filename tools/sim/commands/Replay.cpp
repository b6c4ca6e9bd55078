#include "commands/Replay.h"

#include <fstream>
#include <iterator>
#include <optional>

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"
#include "scene/ReplayFile.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

// The room as a replay sees it: the recorded names, and nobody to send to.
class RecordedRoom final : public RoomTransport {
public:
    explicit RecordedRoom(std::vector<std::string> names) : mNames(std::move(names)) {}
    bool IsMasterClient() const override { return false; }
    void SendCall(const WireCall&, bool) override {}
    std::optional<std::string> MemberName(int seat) const override {
        return mNames[static_cast<std::size_t>(seat)];
    }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override {}
    void SetOfflineMode() override {}

private:
    std::vector<std::string> mNames;
};

}  // namespace

Result<nlohmann::json> ReadReplayFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Result<nlohmann::json>::Error("cannot read " + file.string());
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseReplayText(text, file.string());
}

Result<ReplayOutcome> ReplayGame(const Platform::Resources& resources, const nlohmann::json& replay) {
    const Result<ReplayRecording> read = ReadReplayRecording(replay);
    if (!read) {
        return read.ToStatus();
    }
    const ReplayRecording& recording = read.Value();
    VantoraConstants::Start(recording.mSkin);
    const Result<GameData> data = GameData::Load(resources, recording.mSkin, recording.mTilesPerRow);
    if (!data) {
        return data.ToStatus();
    }

    Platform::Scheduler scheduler;
    HeadlessView view(scheduler);
    RecordedRoom room(recording.mNames);
    GameSettings settings;
    settings.mTilesPerRow = recording.mTilesPerRow;
    settings.mTimersEnabled = false;
    GameScene scene(data.Value(), scheduler, view.AsPorts(), settings, &room);
    GameManager& game = scene.Manager();
    CallQueue& network = scene.Network();
    game.mPlayerCount = recording.mSeats;
    game.SetPlayerID(recording.mLocalSeat);
    game.mPlayerProfile.name = recording.mNames[static_cast<std::size_t>(recording.mLocalSeat)];
    if (Status launched = game.OnlineMatchFound(); !launched) {
        return launched;
    }
    game.SendShuffleLists(recording.mChestOrder, recording.mChanceOrder);
    scheduler.RunUntilIdle();
    for (const std::string& call : recording.mCalls) {
        network.OnNetworkCallQueue(call);
        scheduler.RunUntilIdle();
    }
    ReplayOutcome outcome;
    outcome.mLog = game.mEventLog.OldestFirst();
    outcome.mState = GameStateJson(game);
    outcome.mDroppedCalls = network.DroppedCalls();
    outcome.mDropReasons = network.DropReasons();
    return outcome;
}

}  // namespace Qel::Kestrav::Vantora
