#include <algorithm>
#include <string>

#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/CallText.h"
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

void GameManager::TimeOut(bool isAfk) {
    // The timed-out seat gets no further roll, whatever it rolled last; the executor sets the flag.
    Act(CallText("OnTimeOut", true, isAfk, mActiveID));
}

Platform::Status GameManager::CheckTimeOut(int seat) const {
    // The seat's own end of turn got ahead of its time-out in the queue; the next seat must not pay for it.
    if (seat != mActiveID) {
        return Platform::Status::Error("stale time-out of seat " + std::to_string(seat) + "; seat " +
                                       std::to_string(mActiveID) + " is playing");
    }
    if (!IsMatchRunning()) {
        return Platform::Status::Error("the game is not running");
    }
    return Platform::Status::Ok();
}

void GameManager::RouteTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete onJobComplete) {
    if (!mIsDrawingCard) {
        OnTimeOut(skipDouble, isAfk, seat, std::move(onJobComplete));
        return;
    }
    // No draw will finish a decision that waits for a person, so it lapses and the turn ends now.
    if (mIsPayOrTakeAChancePending) {
        mIsDrawingCard = false;
        mIsPayOrTakeAChancePending = false;
        if (mScreen->IsOpen(Window::PayOrTakeAChance)) {
            mScreen->CloseWindow(Window::PayOrTakeAChance);
        }
        OnTimeOut(skipDouble, isAfk, seat, std::move(onJobComplete));
        return;
    }
    mTimedOut = true;
    WaitForDrawCardToEnd(skipDouble, std::move(onJobComplete));
}

void GameManager::WaitForDrawCardToEnd(bool skipDouble, JobQueueComplete onJobComplete) {
    mJailSkipDouble = skipDouble;
    if (!mIsDrawingCard) {
        Signal(onJobComplete);
        return;
    }
    After(kDrawWaitSeconds, [this, skipDouble, onJobComplete = std::move(onJobComplete)] {
        WaitForDrawCardToEnd(skipDouble, onJobComplete);
    });
}

void GameManager::OnTimeOut(bool skipDouble, bool isAfk, int /*seat*/, JobQueueComplete onJobComplete) {
    OnEndTurn(skipDouble, isAfk, std::move(onJobComplete));
}

}  // namespace Qel::Kestrav::Vantora
