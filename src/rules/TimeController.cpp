#include "rules/TimeController.h"

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

void TimeController::StartRound() {
    mStartTime = true;
    mTimeCurrentRound = mTimeEachRound;
    EnsureFrameUpdate();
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
    if (mHolder) {
        // The holder may hand the frames on or back while it steps, so it runs from a copy.
        const FrameStep holder = mHolder;
        holder(dt);
    } else {
        mTimeCurrentRound -= static_cast<float>(dt);
        mGame->ReflectRoundTimeChanges(mTimeCurrentRound, mTimeEachRound);
    }
}

}  // namespace Qel::Kestrav::Vantora
