#include "rules/TimeController.h"

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

void TimeController::StartRound() {
    mStartTime = true;
    mTimeCurrentRound = mTimeEachRound;
    EnsureFrameUpdate();
}

void TimeController::StartAuctionRound() {
    mIsAuctionMode = true;
    mTimeCurrentBidSession = mTimeEachBidSession;
}

void TimeController::StopTimer() {
    mStartTime = false;
    mFrameUpdate.Cancel();
}

void TimeController::EnsureFrameUpdate() {
    if (!mFrameUpdate.IsPending()) {
        mFrameUpdate = mScheduler->EveryFrame([this](double dt) { Tick(dt); });
    }
}

void TimeController::Tick(double dt) {
    if (!mStartTime) {
        return;
    }
    if (mIsAuctionMode) {
        mTimeCurrentBidSession -= static_cast<float>(dt);
        mGame->ReflectAuctionTimeChanges(mTimeCurrentBidSession, mTimeEachBidSession);
    } else {
        mTimeCurrentRound -= static_cast<float>(dt);
        mGame->ReflectRoundTimeChanges(mTimeCurrentRound, mTimeEachRound);
    }
}

}  // namespace Qel::Kestrav::Vantora
