/*
 * Carries view properties from their present value to a target over time. The public starters all
 * go through Start, which settles any tween of the same view and property before recording a new
 * one. Step then runs on each scheduler frame, writes the eased values and retires the tweens that
 * have run out. Callbacks may re-enter this class and change the shared tween list, so no iterator
 * into it is kept across one. Code that changes the list finishes with SyncFrameUpdate, which
 * matches the frame registration to whether tweens remain.
 */
#include "ui/Animator.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Qel::Kestrav::Vantora::Ui {

namespace {

// Frame times add up in floating point; a hair of slack keeps sixty sixtieths from falling short of one.
constexpr double kSlack = 1e-9;

// The two halves of EaseInOut meet at 0.5: progress 0.25 gives 0.125, 0.5 gives 0.5 and 0.75 gives
// 0.875.
float Ease(Easing easing, float progress) {
    switch (easing) {
        case Easing::Linear:
            return progress;
        case Easing::EaseOut:
            return 1 - (1 - progress) * (1 - progress);
        case Easing::EaseInOut:
            return progress < 0.5f ? 2 * progress * progress
                                   : 1 - (2 - 2 * progress) * (2 - 2 * progress) / 2;
    }
    return progress;
}

}  // namespace

Animator::Animator(Platform::Scheduler& scheduler) : mScheduler(scheduler) {}

Animator::~Animator() {
    // The frame callback captures this, so it must not stay registered once the animator is gone.
    mFrameUpdate.Cancel();
}

void Animator::MoveTo(View& view, Vec2 target, double seconds, TweenDone done, Easing easing) {
    Start(view, Property::Position, target, seconds, std::move(done), easing);
}

void Animator::ScaleTo(View& view, Vec2 target, double seconds, TweenDone done, Easing easing) {
    Start(view, Property::Scale, target, seconds, std::move(done), easing);
}

void Animator::FadeTo(View& view, float opacity, double seconds, TweenDone done, Easing easing) {
    // Opacity and rotation are single numbers; they travel in x with y left at zero, and Read and
    // Write follow the same convention.
    Start(view, Property::Opacity, {opacity, 0}, seconds, std::move(done), easing);
}

void Animator::RotateTo(View& view, float degrees, double seconds, TweenDone done, Easing easing) {
    Start(view, Property::Rotation, {degrees, 0}, seconds, std::move(done), easing);
}

Vec2 Animator::Read(const View& view, Property property) {
    switch (property) {
        case Property::Position:
            return view.Position();
        case Property::Scale:
            return view.Scale();
        case Property::Opacity:
            return {view.Opacity(), 0};
        case Property::Rotation:
            return {view.Rotation(), 0};
    }
    return {};
}

void Animator::Write(View& view, Property property, Vec2 value) {
    switch (property) {
        case Property::Position:
            view.SetPosition(value);
            return;
        case Property::Scale:
            view.SetScale(value);
            return;
        case Property::Opacity:
            view.SetOpacity(value.x);
            return;
        case Property::Rotation:
            view.SetRotation(value.x);
            return;
    }
}

void Animator::Start(View& view, Property property, Vec2 target, double seconds, TweenDone done,
                     Easing easing) {
    // Taken before any callback runs, since afterwards the reference to the view may dangle and
    // only this can tell.
    const ViewRef ref(view);
    // The old tween's done may start yet another tween of this property, or destroy the view.
    for (;;) {
        const auto old = std::find_if(mTweens.begin(), mTweens.end(), [&](const Tween& tween) {
            return tween.mView.Get() == &view && tween.mProperty == property;
        });
        if (old == mTweens.end()) {
            break;
        }
        // The tween leaves the list before its done runs, because done may add or remove tweens
        // and invalidate the iterator.
        Tween finished = std::move(*old);
        mTweens.erase(old);
        Write(view, property, finished.mTo);
        if (finished.mDone) {
            finished.mDone();
        }
        if (!ref.Get()) {
            SyncFrameUpdate();
            return;
        }
    }
    // Written as a negated comparison so that NaN also counts as at once. The tween is still
    // queued with zero seconds, which makes the next Step finish it and call done.
    const bool atOnce = !(seconds > 0);
    // The starting value is read only here, after older tweens have been settled, so the new one
    // continues from where they and their callbacks left the view.
    mTweens.push_back(Tween{ref, property, Read(view, property), target, atOnce ? 0.0 : seconds, 0.0, easing,
                            std::move(done)});
    if (atOnce) {
        Write(view, property, target);
    }
    SyncFrameUpdate();
}

bool Animator::IsAnimating(const View& view) const {
    return std::any_of(mTweens.begin(), mTweens.end(),
                       [&](const Tween& tween) { return tween.mView.Get() == &view; });
}

void Animator::CancelAll(View& view) {
    std::erase_if(mTweens, [&](const Tween& tween) { return tween.mView.Get() == &view; });
    SyncFrameUpdate();
}

void Animator::Step(double frameSeconds) {
    // Values first, callbacks after: a done may start, cancel or destroy anything.
    std::vector<Tween> finished;
    std::vector<Tween> running;
    for (Tween& tween : mTweens) {
        // A tween whose view is gone goes into neither list and so disappears, along with its
        // done.
        View* view = tween.mView.Get();
        if (!view) {
            continue;
        }
        tween.mElapsed += frameSeconds;
        if (tween.mElapsed + kSlack >= tween.mSeconds) {
            // The stored target is written rather than an interpolated value, so rounding cannot
            // leave the view slightly off.
            Write(*view, tween.mProperty, tween.mTo);
            finished.push_back(std::move(tween));
            continue;
        }
        const float progress = Ease(tween.mEasing, static_cast<float>(tween.mElapsed / tween.mSeconds));
        Write(*view, tween.mProperty, tween.mFrom + (tween.mTo - tween.mFrom) * progress);
        running.push_back(std::move(tween));
    }
    // The list is complete again before callbacks run, so a tween started by a done is appended
    // here and first advances on the next frame.
    mTweens = std::move(running);
    for (Tween& tween : finished) {
        // Checked again because an earlier done in this loop may have destroyed the view.
        if (tween.mView.Get() && tween.mDone) {
            tween.mDone();
        }
    }
    SyncFrameUpdate();
}

void Animator::SyncFrameUpdate() {
    if (mTweens.empty()) {
        mFrameUpdate.Cancel();
    } else if (!mFrameUpdate.IsPending()) {
        mFrameUpdate = mScheduler.EveryFrame([this](double frameSeconds) { Step(frameSeconds); });
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
