#pragma once

#include <functional>
#include <optional>

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "rules/TimerLengths.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A time-out stamped `stamp` ends a countdown of `length` seconds that the call stamped `start` began: Ok
// when it comes at least that long after (or nothing started it by a stamp), else why it is too soon. The
// stamps are the room service's clock, which every device reads alike.
Platform::Status CheckCountdownRanOut(const char* countdown, std::optional<double> start, double stamp,
                                      double length);

// Counts the turn time down frame by frame while a timed game runs. Another countdown (an auction's bid
// turn) may hold the frames for a while; the turn's time stands still meanwhile. It keeps the lengths of
// both countdowns of the game.
class TimeController {
public:
    using FrameStep = std::function<void(double dt)>;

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
    void StopTimer();
    // The frames go to `step` until Release; they come only while the turn countdown runs.
    void Hold(FrameStep step) { mHolder = std::move(step); }
    void Release() { mHolder = {}; }
    // One countdown step of dt seconds; the frame update calls it.
    void Tick(double dt);

    GameManager* mGame;
    Platform::Scheduler* mScheduler;
    float mTimeEachRound;
    // The length of one bidder's bid turn, which the auction's countdown counts down.
    float mTimeEachBidSession;
    bool mStartTime = false;
    float mTimeCurrentRound = 0.0f;

private:
    // Frames are only asked for while a countdown runs, so untimed games never step frames.
    void EnsureFrameUpdate();

    FrameStep mHolder;
    Platform::CallHandle mFrameUpdate;
};

}  // namespace Qel::Kestrav::Vantora
