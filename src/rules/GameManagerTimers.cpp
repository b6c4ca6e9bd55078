#include <algorithm>
#include <string>

#include "platform/DebugLog.h"
#include "rules/CallText.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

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
    if (mRollOnDice1 == mRollOnDice2) {
        mJailSkipDouble = true;
    }
    TimeOut(true);
}

void GameManager::TimeOut(bool isAfk) {
    // The timed-out seat gets no further roll, whatever it rolled last.
    mJailSkipDouble = true;
    const bool skipDouble = mJailSkipDouble;
    const int seat = mActiveID;
    Act(CallText("OnTimeOut", skipDouble, isAfk, seat),
        [this, skipDouble, isAfk, seat] { OnTimeOut(skipDouble, isAfk, seat, {}); });
}

void GameManager::OnTimeOut(bool skipDouble, bool isAfk, int seat, JobQueueComplete onJobComplete) {
    // The seat's own end of turn got ahead of its time-out in the queue; the next seat must not pay for it.
    if (seat != mActiveID) {
        Platform::DebugLog::Write(Platform::LogCategory::GameEvents,
                                  "stale time-out of seat " + std::to_string(seat) + " dropped; seat " +
                                      std::to_string(mActiveID) + " is playing");
        Signal(onJobComplete);
        return;
    }
    OnEndTurn(skipDouble, isAfk, std::move(onJobComplete));
}

}  // namespace Qel::Kestrav::Vantora
