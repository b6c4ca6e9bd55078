/*
 * Runs a bid's time down on the turn timer's frames and reports each change to the game.
 */
#include "dealings/BidCountdown.h"

#include "rules/GameManager.h"
#include "rules/TimeController.h"

namespace Qel::Kestrav::Vantora {

BidCountdown::~BidCountdown() {
    Stop();
}

void BidCountdown::Start() {
    mTimeCurrentBidSession = mTurnTimer->mTimeEachBidSession;
    // A running countdown keeps its hold on the timer and only gets the whole bid time again.
    if (!mRunning) {
        mRunning = true;
        mTurnTimer->Hold([this](double dt) { Tick(dt); });
    }
}

void BidCountdown::Stop() {
    if (mRunning) {
        mRunning = false;
        mTurnTimer->Release();
    }
}

void BidCountdown::Tick(double dt) {
    mTimeCurrentBidSession -= static_cast<float>(dt);
    mGame->ReflectAuctionTimeChanges(mTimeCurrentBidSession, mTurnTimer->mTimeEachBidSession);
}

}  // namespace Qel::Kestrav::Vantora
