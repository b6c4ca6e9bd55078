#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Scheduler.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Ui {

// A short effect that plays once: a flip-book of pictures, a pulse of scale and opacity, or both (it lasts
// as long as the longer). Hidden until played and again once stopped. It runs on its stage's clock.
class EffectClip : public Image {
public:
    explicit EffectClip(std::string name = {});
    ~EffectClip() override;

    std::string_view KindName() const override { return "EffectClip"; }
    std::unique_ptr<View> Clone() const override;

    void SetFrames(std::vector<std::string> pictureNames, double frameSeconds);
    void SetPulse(double seconds, float fromScale, float toScale, float fromOpacity, float toOpacity);

    // Shows the clip and plays it from the start; onStopped runs exactly once when it stops, on a later
    // frame (or through Stop()). Playing again first stops the current play. A clip that is not under a
    // stage has no clock: it stops at once. A destroyed clip reports nothing.
    void Play(std::function<void()> onStopped = {});
    void Stop();
    bool IsPlaying() const { return mPlaying; }
    const std::string& CurrentPicture() const { return Picture(); }

protected:
    EffectClip(const EffectClip& other);

private:
    double Duration() const;
    void Advance(double frameSeconds);
    void ShowProgress();

    std::vector<std::string> mFrames;
    double mFrameSeconds = 0;
    bool mPulse = false;
    double mPulseSeconds = 0;
    float mFromScale = 1;
    float mToScale = 1;
    float mFromOpacity = 1;
    float mToOpacity = 1;

    bool mPlaying = false;
    double mElapsed = 0;
    std::function<void()> mOnStopped;
    Platform::CallHandle mFrameUpdate;
};

}  // namespace Qel::Kestrav::Vantora::Ui
