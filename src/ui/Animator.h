#pragma once

#include <functional>
#include <vector>

#include "platform/Scheduler.h"
#include "ui/Geometry.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

using TweenDone = std::function<void()>;

enum class Easing { Linear, EaseOut, EaseInOut };

// Tweens view properties on the scheduler's frames, asking for frames only while a tween runs. Each tween
// ends with the exact target set, then its done called once. A duration that is not positive sets the value
// at once and calls done on the next frame. A new tween of a property already tweened on that view first
// finishes the old one (target set, done called). A destroyed view's tweens are dropped without their done.
class Animator {
public:
    explicit Animator(Platform::Scheduler& scheduler);
    ~Animator();
    Animator(const Animator&) = delete;
    Animator& operator=(const Animator&) = delete;

    void MoveTo(View& view, Vec2 target, double seconds, TweenDone done = {}, Easing easing = Easing::Linear);
    void ScaleTo(View& view, Vec2 target, double seconds, TweenDone done = {},
                 Easing easing = Easing::Linear);
    void FadeTo(View& view, float opacity, double seconds, TweenDone done = {},
                Easing easing = Easing::Linear);
    void RotateTo(View& view, float degrees, double seconds, TweenDone done = {},
                  Easing easing = Easing::Linear);

    bool IsAnimating(const View& view) const;
    // Stops the view's tweens where they are, without calling their done.
    void CancelAll(View& view);

private:
    enum class Property { Position, Scale, Opacity, Rotation };

    struct Tween {
        ViewRef mView;
        Property mProperty;
        Vec2 mFrom;
        Vec2 mTo;
        double mSeconds;
        double mElapsed;
        Easing mEasing;
        TweenDone mDone;
    };

    static Vec2 Read(const View& view, Property property);
    static void Write(View& view, Property property, Vec2 value);

    void Start(View& view, Property property, Vec2 target, double seconds, TweenDone done, Easing easing);
    void Step(double frameSeconds);
    // Registers the per-frame update while tweens exist and drops it when none are left.
    void SyncFrameUpdate();

    Platform::Scheduler& mScheduler;
    std::vector<Tween> mTweens;
    Platform::CallHandle mFrameUpdate;
};

}  // namespace Qel::Kestrav::Vantora::Ui
