/*
 * Checks tweens and effect clips frame by frame on the virtual clock of StageFixture. A test
 * starts an animation, runs the scheduler to a chosen time or until it is idle, then reads the
 * view's properties and the callbacks that have fired. The callbacks leave their traces in mDone
 * or mStops, which show both order and number. An idle scheduler at the end proves that no
 * animation keeps asking for frames, without which RunUntilIdle would not return.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StageFixture.h"
#include "ui/Animator.h"
#include "ui/EffectClip.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

using ::testing::ElementsAre;

class UiAnimatorTest : public StageFixture {
protected:
    // Makes a completion callback that appends the name to mDone. The name is moved into the
    // callback because it runs frames later, long after this call has returned.
    TweenDone Record(std::string name) {
        return [this, name = std::move(name)] { mDone.push_back(name); };
    }

    // The stage owns the view and this is just a reference, so a test must leave it alone once it
    // has detached it.
    View& mView = mStage.Root().Add<View>("piece");
    std::vector<std::string> mDone;
};

TEST_F(UiAnimatorTest, TweenPassesThroughAndEndsExactlyOnTargetThenCompletesOnce) {
    Animator& animate = mStage.Animate();
    EXPECT_TRUE(mScheduler.IsIdle());

    animate.MoveTo(mView, {300, -90}, 0.5, Record("move"));
    animate.FadeTo(mView, 0.25f, 0.5, Record("fade"));
    EXPECT_TRUE(animate.IsAnimating(mView));
    // Starting a tween with a duration does not move the view; the first step comes with a frame.
    EXPECT_EQ(mView.Position(), Vec2{});
    RunUntil(0.25);
    // The first frame after the start already counts.
    const double progress = mScheduler.Now() / 0.5;
    // RunUntil stops at the first frame at or after 0.25, so the expected values come from the
    // actual time. At exactly half way they would be (150, -45) and opacity 0.625.
    EXPECT_NEAR(mView.Position().x, 300 * progress, 1e-3);
    EXPECT_NEAR(mView.Position().y, -90 * progress, 1e-3);
    EXPECT_NEAR(mView.Opacity(), 1 - 0.75 * progress, 1e-5);
    EXPECT_TRUE(mDone.empty());

    mScheduler.RunUntilIdle();

    EXPECT_EQ(mView.Position(), (Vec2{300, -90}));
    EXPECT_EQ(mView.Opacity(), 0.25f);
    EXPECT_THAT(mDone, ElementsAre("move", "fade"));
    EXPECT_FALSE(animate.IsAnimating(mView));
    EXPECT_TRUE(mScheduler.IsIdle());
    // The end is noticed on a frame, so it may come up to one frame of 1/60 second late.
    EXPECT_NEAR(mScheduler.Now(), 0.5, 1.0 / 60 + 1e-9);
}

TEST_F(UiAnimatorTest, ANewTweenOfTheSamePropertyFinishesTheOldOneFirst) {
    Animator& animate = mStage.Animate();
    // The check inside the callback shows that the view has been put on its old target before the
    // callback runs.
    animate.MoveTo(mView, {100, 0}, 1.0, [this] {
        mDone.push_back("first");
        EXPECT_EQ(mView.Position(), (Vec2{100, 0}));
    });
    animate.RotateTo(mView, 90, 1.0, Record("rotate"));
    RunUntil(0.2);

    // This completes the first move inside the call, before another frame. The rotation is a
    // different property and goes on to 1.0, after the second move ends at about 0.5, which gives
    // the order below.
    animate.MoveTo(mView, {0, 500}, 0.3, Record("second"));
    EXPECT_THAT(mDone, ElementsAre("first"));
    mScheduler.RunUntilIdle();

    EXPECT_THAT(mDone, ElementsAre("first", "second", "rotate"));
    EXPECT_EQ(mView.Position(), (Vec2{0, 500}));
    EXPECT_EQ(mView.Rotation(), 90);
}

TEST_F(UiAnimatorTest, ZeroDurationSetsAtOnceAndCompletesOnTheNextFrame) {
    mStage.Animate().ScaleTo(mView, {2, 3}, 0.0, Record("scale"));

    EXPECT_EQ(mView.Scale(), (Vec2{2, 3}));
    EXPECT_TRUE(mDone.empty());
    // One frame delivers the callback, so it does not run inside ScaleTo while the caller is still
    // at work.
    ASSERT_TRUE(mScheduler.RunNext());
    EXPECT_THAT(mDone, ElementsAre("scale"));
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(UiAnimatorTest, DestroyedOrCancelledViewsDropTheirTweensWithoutCompleting) {
    Animator& animate = mStage.Animate();
    View& other = mStage.Root().Add<View>("other");
    animate.MoveTo(mView, {10, 10}, 1.0, Record("destroyed"));
    animate.FadeTo(other, 0, 1.0, Record("cancelled"));
    RunUntil(0.5);

    mView.Detach();
    animate.CancelAll(other);
    // Cancelling leaves the fade where it was, about half way, instead of jumping to the target of
    // 0.
    const float opacityWhenCancelled = other.Opacity();
    mScheduler.RunUntilIdle();

    EXPECT_TRUE(mDone.empty());
    EXPECT_EQ(other.Opacity(), opacityWhenCancelled);
    EXPECT_FALSE(animate.IsAnimating(other));
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(UiAnimatorTest, DoneMayStartTheNextTweenOrDestroyTheView) {
    Animator& animate = mStage.Animate();
    // Both callbacks change what the animator is working on: the first adds a tween to the same
    // view and the second removes the view.
    animate.MoveTo(mView, {100, 0}, 0.1, [&] {
        mDone.push_back("out");
        animate.MoveTo(mView, {0, 0}, 0.1, [&] {
            mDone.push_back("back");
            mView.Detach();
        });
    });
    mScheduler.RunUntilIdle();

    EXPECT_THAT(mDone, ElementsAre("out", "back"));
    EXPECT_TRUE(mStage.Root().Children().empty());
    EXPECT_TRUE(mScheduler.IsIdle());
}

class UiEffectClipTest : public StageFixture {
protected:
    EffectClip& mClip = mStage.Root().Add<EffectClip>("sparkle");
    int mStops = 0;
};

TEST_F(UiEffectClipTest, PlaysItsFramesOnceThenHidesAndReportsOnce) {
    mClip.SetFrames({"spark_0", "spark_1", "spark_2"}, 0.1);
    EXPECT_FALSE(mClip.IsShown());

    mClip.Play([this] { ++mStops; });
    EXPECT_TRUE(mClip.IsShown());
    EXPECT_EQ(mClip.CurrentPicture(), "spark_0");
    // With 0.1 seconds a picture, 0.15 falls in the middle of the second one, clear of either
    // change.
    RunUntil(0.15);
    EXPECT_EQ(mClip.CurrentPicture(), "spark_1");
    EXPECT_EQ(mStops, 0);
    mScheduler.RunUntilIdle();

    EXPECT_EQ(mStops, 1);
    EXPECT_FALSE(mClip.IsShown());
    EXPECT_FALSE(mClip.IsPlaying());
    EXPECT_NEAR(mScheduler.Now(), 0.3, 1.0 / 60 + 1e-9);
    // The clip has already ended by itself, so this late Stop must not report again.
    mClip.Stop();
    EXPECT_EQ(mStops, 1);
}

TEST_F(UiEffectClipTest, StoppingOrReplayingEarlyReportsTheStopOnce) {
    mClip.SetPulse(0.2, 0.5f, 1.5f, 1.0f, 0.0f);
    mClip.Play([this] { ++mStops; });
    RunUntil(0.1);
    // At half of the 0.2 second pulse the scale is midway from 0.5 to 1.5 and the opacity midway
    // from 1 to 0. One late frame shifts both by about 0.083, hence the tolerance of 0.1.
    EXPECT_NEAR(mClip.Scale().x, 1.0f, 0.1f);
    EXPECT_NEAR(mClip.Opacity(), 0.5f, 0.1f);

    int secondStops = 0;
    // Playing again ends the first run and reports it at once to its own callback; the new
    // callback hears only of the second run.
    mClip.Play([&secondStops] { ++secondStops; });
    EXPECT_EQ(mStops, 1);
    EXPECT_TRUE(mClip.IsPlaying());
    mClip.Stop();
    mClip.Stop();
    mScheduler.RunUntilIdle();

    EXPECT_EQ(mStops, 1);
    EXPECT_EQ(secondStops, 1);
    EXPECT_FALSE(mClip.IsShown());
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(UiEffectClipTest, ADestroyedClipLeavesTheClockIdle) {
    mClip.SetFrames({"a", "b"}, 0.5);
    mClip.Play([this] { ++mStops; });
    // Detached before a frame has run, the clip drops its callback unreported.
    mClip.Detach();

    mScheduler.RunUntilIdle();
    EXPECT_EQ(mStops, 0);
    EXPECT_TRUE(mScheduler.IsIdle());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Ui
