#include <algorithm>
#include <string>

#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "rules/TimeController.h"
#include "rules/TimerLengths.h"

namespace Qel::Kestrav::Vantora {
namespace {

// A time-out that finds a card being played out looks again at this interval.
constexpr double kDrawWaitSeconds = 1.0;

}  // namespace

float GameManager::TurnLength() const {
    return mTimeController != nullptr ? mTimeController->mTimeEachRound
                                      : static_cast<float>(TimerLengths::kDefaultTurnSeconds);
}

float GameManager::BidLength() const {
    return mTimeController != nullptr ? mTimeController->mTimeEachBidSession
                                      : static_cast<float>(TimerLengths::kDefaultBidSeconds);
}

void GameManager::SetTimerLengths(const TimerLengths& lengths) {
    if (mTimeController != nullptr) {
        mTimeController->mTimeEachRound = static_cast<float>(lengths.mTurnSeconds);
        mTimeController->mTimeEachBidSession = static_cast<float>(lengths.mBidSeconds);
    }
}

void GameManager::ReflectRoundTimeChanges(float currentTime, float fullTime) {
    const float fill = fullTime > 0.0f ? std::max(0.0f, currentTime / fullTime) : 0.0f;
    mPorts.mGameView->SetTurnFill(mActiveID, fill);
    // The countdown keeps running below zero until the next turn starts; the flag raises the time-out once,
    // and only the master raises it so that a room sends it once.
    if (currentTime < 0.0f && IsMasterClient() && !mHandleTimeOutFlag) {
        mHandleTimeOutFlag = true;
        HandleRoundTimeOuts();
    }
}

void GameManager::HandleRoundTimeOuts() {
    TimeOut(true);
}

Platform::Status GameManager::CheckTurnTimeRanOut(double stamp) const {
    if (mTimeController == nullptr) {
        return Platform::Status::Ok();
    }
    return CheckCountdownRanOut("a turn", mTurnStartStamp, stamp, TurnLength());
}

void GameManager::WaitForDrawCardToEnd(JobQueueComplete onJobComplete) {
    mJailSkipDouble = true;
    if (!mIsDrawingCard) {
        Signal(onJobComplete);
        return;
    }
    After(kDrawWaitSeconds,
          [this, onJobComplete = std::move(onJobComplete)] { WaitForDrawCardToEnd(onJobComplete); });
}

}  // namespace Qel::Kestrav::Vantora
