#pragma once

#include "platform/Scheduler.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// Counts the turn and bid time down frame by frame while a timed game runs.
class TimeController {
public:
    TimeController(GameManager& game, Platform::Scheduler& scheduler, float timeEachRound,
                   float timeEachBidSession)
        : mGame(&game),
          mScheduler(&scheduler),
          mTimeEachRound(timeEachRound),
          mTimeEachBidSession(timeEachBidSession) {}
    ~TimeController() { mFrameUpdate.Cancel(); }
    TimeController(const TimeController&) = delete;
    TimeController& operator=(const TimeController&) = delete;

    void StartRound();
    void StartAuctionRound();
    void OnAuctionComplete() { mIsAuctionMode = false; }
    void StopTimer();
    // One countdown step of dt seconds; the frame update calls it.
    void Tick(double dt);

    GameManager* mGame;
    Platform::Scheduler* mScheduler;
    float mTimeEachRound;
    float mTimeEachBidSession;
    bool mStartTime = false;
    bool mIsAuctionMode = false;
    float mTimeCurrentRound = 0.0f;
    float mTimeCurrentBidSession = 0.0f;

private:
    // Frames are only asked for while a countdown runs, so untimed games never step frames.
    void EnsureFrameUpdate();

    Platform::CallHandle mFrameUpdate;
};

}  // namespace Qel::Kestrav::Vantora
