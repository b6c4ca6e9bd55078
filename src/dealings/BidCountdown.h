#pragma once

namespace Qel::Kestrav::Vantora {

class GameManager;
class TimeController;

// Counts the awaited bid's time down while a timed auction runs. It takes the frames of the turn
// countdown, so the turn's time stands still until the auction is over.
class BidCountdown {
public:
    BidCountdown(GameManager& game, TimeController& turnTimer) : mGame(&game), mTurnTimer(&turnTimer) {}
    ~BidCountdown();
    BidCountdown(const BidCountdown&) = delete;
    BidCountdown& operator=(const BidCountdown&) = delete;

    // A bid turn starts with the whole bid time, the turn countdown's mTimeEachBidSession.
    void Start();
    void Stop();
    bool IsRunning() const { return mRunning; }

    float mTimeCurrentBidSession = 0.0f;

private:
    void Tick(double dt);

    GameManager* mGame;
    TimeController* mTurnTimer;
    bool mRunning = false;
};

}  // namespace Qel::Kestrav::Vantora
