/*
 * Plays a recorded game again from its JSON without a display and returns what it led to: the
 * event log, the final state, and the dropped calls with their reasons. The recording supplies the
 * skin and row length with which the game data is loaded, and a failure in reading, loading or
 * starting is returned before any call is replayed.
 */
#include "commands/Replay.h"

#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"
#include "scene/MatchReplay.h"

namespace Qel::Kestrav::Vantora {

using Platform::Result;

Result<ReplayOutcome> ReplayGame(const Platform::Resources& resources, const nlohmann::json& replay) {
    Result<ReplayRecording> read = ReadReplayRecording(replay);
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
    // `recording` refers into `read`, so the skin and row length have to be used before its
    // contents are moved away here.
    MatchReplay match(data.Value(), scheduler, view.AsPorts(), std::move(read.Value()));
    if (Platform::Status started = match.Start(); !started) {
        return started;
    }
    match.RunTo(match.CallCount());
    GameManager& game = match.Scene().Manager();
    const CallQueue& network = match.Scene().Network();
    ReplayOutcome outcome;
    outcome.mLog = game.mEventLog.OldestFirst();
    outcome.mState = GameStateJson(game);
    outcome.mDroppedCalls = network.DroppedCalls();
    outcome.mDropReasons = network.DropReasons();
    return outcome;
}

}  // namespace Qel::Kestrav::Vantora
