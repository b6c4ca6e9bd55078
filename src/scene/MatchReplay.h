#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "ports/Ports.h"
#include "scene/ReplayFile.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Scheduler;
}  // namespace Platform

class GameData;
class GameScene;

// A recorded game rebuilt in a scene of its own, as a device of its room that is not the master: the
// recorded seat is this device's, the decks are dealt as the master dealt them, and every call goes through
// the real queue as if the room had delivered it. Nothing is sent and no computer decides anything: every
// decision is a call of the record. Views see it through `ports` (a headless record, or the board).
class MatchReplay {
public:
    // `data` must be of the recording's skin and board size; `pictures` (one per seat, or none) are the
    // seats' pictures.
    MatchReplay(const GameData& data, Platform::Scheduler& scheduler, Ports ports, ReplayRecording recording,
                std::vector<std::string> pictures = {});
    ~MatchReplay();
    MatchReplay(const MatchReplay&) = delete;
    MatchReplay& operator=(const MatchReplay&) = delete;

    // Starts the match and deals the decks; the board opens on the scheduler's next turns.
    Platform::Status Start();
    // Hands the next recorded call to the queue; false once every call was handed over.
    bool FeedNext();
    std::size_t CallsFed() const { return mFed; }
    std::size_t CallCount() const { return mRecording.mCalls.size(); }
    // Nothing handed over is still waiting or running in the queue.
    bool IsIdle() const;
    // Runs each time the queue is done with a call.
    void SetOnCallFinished(std::function<void()> observer);
    // Feeds the calls up to the first `count` (at most all), running the scheduler on virtual time after
    // each until nothing is left to run; the scheduler must not be running a callback.
    void RunTo(std::size_t count);

    GameScene& Scene() { return *mScene; }
    const ReplayRecording& Recording() const { return mRecording; }

private:
    class RecordedRoom;

    Platform::Scheduler* mScheduler;
    ReplayRecording mRecording;
    std::unique_ptr<RecordedRoom> mRoom;
    std::unique_ptr<GameScene> mScene;
    std::size_t mFed = 0;
};

}  // namespace Qel::Kestrav::Vantora
