/*
 * Plays a flip-book, a pulse or both once, then hides itself. Play shows the opening state and
 * registers Advance on the stage's clock; Advance adds up frame time and redraws through
 * ShowProgress until Duration is reached. Every end of a play goes through Stop, which clears the
 * state before reporting.
 */
#include "ui/EffectClip.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Ui {

namespace {

// Frame times add up in floating point; a hair of slack keeps 0.1 * 3 from missing 0.3.
constexpr double kSlack = 1e-9;

}  // namespace

EffectClip::EffectClip(std::string name) : Image(std::move(name)) {
    SetShown(false);
}

EffectClip::~EffectClip() {
    mFrameUpdate.Cancel();
}

// Only the settings are copied. Play state, callback and frame registration keep their defaults,
// so a copy made in the middle of a play is not itself playing.
EffectClip::EffectClip(const EffectClip& other)
    : Image(other),
      mFrames(other.mFrames),
      mFrameSeconds(other.mFrameSeconds),
      mPulse(other.mPulse),
      mPulseSeconds(other.mPulseSeconds),
      mFromScale(other.mFromScale),
      mToScale(other.mToScale),
      mFromOpacity(other.mFromOpacity),
      mToOpacity(other.mToOpacity) {}

std::unique_ptr<View> EffectClip::Clone() const {
    std::unique_ptr<EffectClip> copy(new EffectClip(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void EffectClip::SetFrames(std::vector<std::string> pictureNames, double frameSeconds) {
    mFrames = std::move(pictureNames);
    mFrameSeconds = std::isfinite(frameSeconds) ? std::max(0.0, frameSeconds) : 0.0;
}

void EffectClip::SetPulse(double seconds, float fromScale, float toScale, float fromOpacity,
                          float toOpacity) {
    mPulse = true;
    mPulseSeconds = std::isfinite(seconds) ? std::max(0.0, seconds) : 0.0;
    mFromScale = fromScale;
    mToScale = toScale;
    mFromOpacity = fromOpacity;
    mToOpacity = toOpacity;
}

double EffectClip::Duration() const {
    const double frames = static_cast<double>(mFrames.size()) * mFrameSeconds;
    // Three pictures at 0.1 seconds with a pulse of 0.5 seconds last 0.5.
    return std::max(frames, mPulse ? mPulseSeconds : 0.0);
}

void EffectClip::Play(std::function<void()> onStopped) {
    Stop();
    mPlaying = true;
    mElapsed = 0;
    mOnStopped = std::move(onStopped);
    SetShown(true);
    // Sets the first picture and the pulse's starting values now, so nothing left from an earlier
    // play is visible until the first frame.
    ShowProgress();
    Stage* stage = FindStage();
    if (!stage) {
        // Without a stage no frame would ever end the play, so it ends here and onStopped runs
        // before Play returns.
        Stop();
        return;
    }
    mFrameUpdate = stage->Clock().EveryFrame([this](double frameSeconds) { Advance(frameSeconds); });
}

void EffectClip::Stop() {
    // Keeps a repeated Stop from reporting twice.
    if (!mPlaying) {
        return;
    }
    mPlaying = false;
    mFrameUpdate.Cancel();
    SetShown(false);
    // Moved to a local first, so the callback may call Play again without its new callback being
    // cleared afterwards.
    std::function<void()> onStopped = std::move(mOnStopped);
    mOnStopped = nullptr;
    if (onStopped) {
        onStopped();
    }
}

void EffectClip::Advance(double frameSeconds) {
    mElapsed += frameSeconds;
    if (mElapsed + kSlack >= Duration()) {
        Stop();
        return;
    }
    ShowProgress();
}

void EffectClip::ShowProgress() {
    if (!mFrames.empty()) {
        // At 0.1 seconds a picture, 0.25 elapsed gives index 2, the third picture. With no frame
        // time the last picture shows at once.
        const double index = mFrameSeconds > 0 ? std::floor(mElapsed / mFrameSeconds + kSlack)
                                               : static_cast<double>(mFrames.size() - 1);
        // The last picture stays up while a longer pulse runs on.
        SetPicture(mFrames[std::min(static_cast<std::size_t>(index), mFrames.size() - 1)]);
    }
    if (mPulse) {
        // Capped at 1 so the pulse holds its end values while a longer flip-book finishes.
        const auto progress =
            static_cast<float>(mPulseSeconds > 0 ? std::min(1.0, mElapsed / mPulseSeconds) : 1.0);
        const float scale = mFromScale + (mToScale - mFromScale) * progress;
        SetScale({scale, scale});
        SetOpacity(mFromOpacity + (mToOpacity - mFromOpacity) * progress);
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
