#include "rules/TimeController.h"

#include <string>

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {
namespace {

// What the master's countdown and the stamps may differ by in rounding alone (frame times summed in single
// precision, stamps in whole milliseconds): far less than any turn or bid.
constexpr double kStampSlackSeconds = 0.1;

}  // namespace

Platform::Status CheckCountdownRanOut(const char* countdown, std::optional<double> start, double stamp,
                                      double length) {
    if (start && stamp - *start + kStampSlackSeconds < length) {
        return Platform::Status::Error(std::string(countdown) + " of " + std::to_string(length) +
                                       " s timed out after " + std::to_string(stamp - *start) + " s");
    }
    return Platform::Status::Ok();
}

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
