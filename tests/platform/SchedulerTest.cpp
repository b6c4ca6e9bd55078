/*
 * Drives a scheduler by hand and compares which calls ran, in what order and at what virtual time.
 * Work enters through After, Sequence, EveryFrame and AtEndOfFrame, and runs only when a test
 * moves the clock. RunNext takes one step and RunUntilIdle repeats steps up to an optional limit,
 * jumping straight to the next due call unless something needs frames; AdvanceFrame instead moves
 * by a duration the caller gives. The handles returned on scheduling are used to cancel work and
 * to ask whether it is still pending.
 */
#include "platform/Scheduler.h"

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Qel::Kestrav::Vantora::Platform {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

class SchedulerTest : public ::testing::Test {
protected:
    // Records the name and the time it ran at.
    Action Record(std::string name) {
        // Now() is read when the action runs, not when Record is called. Calling the result at
        // once, as in Record("a")(), logs from inside another callback.
        return [this, name = std::move(name)] { mRuns.emplace_back(name, mScheduler.Now()); };
    }

    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& run : mRuns) {
            names.push_back(run.first);
        }
        return names;
    }

    // Runs virtual time step by step, counting the steps taken.
    int StepUntilIdle() {
        int steps = 0;
        // Ends only when RunNext finds nothing to do, so a test must cancel its frame updates
        // along the way or this loop won't finish.
        while (mScheduler.RunNext()) {
            ++steps;
        }
        return steps;
    }

    Scheduler mScheduler;
    std::vector<std::pair<std::string, double>> mRuns;
};

TEST_F(SchedulerTest, SameTimeRunsInSchedulingOrderAndNotPositiveDelaysMeanNow) {
    mScheduler.After(1.0, Record("a"));
    mScheduler.After(0.5, Record("b"));
    mScheduler.After(1.0, Record("c"));
    mScheduler.After(0.5, Record("d"));
    mScheduler.After(0.0, Record("e"));
    mScheduler.After(-3.0, Record("f"));
    // NaN fails every ordered comparison, so a plain "delay < 0" check would let it through and
    // upset the ordering by time. It has to land at 0.0 behind "e" and "f", in scheduling order.
    mScheduler.After(std::nan(""), Record("g"));

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("e", 0.0), Pair("f", 0.0), Pair("g", 0.0), Pair("b", 0.5),
                                   Pair("d", 0.5), Pair("a", 1.0), Pair("c", 1.0)));
    EXPECT_TRUE(mScheduler.IsIdle());
    EXPECT_EQ(mScheduler.Now(), 1.0);
}

TEST_F(SchedulerTest, CallScheduledForNowFromInsideACallRunsAfterEverythingAlreadyDue) {
    // At 1.0 the calls "a", "b" and "c" are already queued. The two that "a" adds for now or the
    // past also get time 1.0 but line up behind "c", and "c-now" comes after them. A negative
    // delay never turns the clock back.
    mScheduler.After(1.0, [this] {
        Record("a")();
        mScheduler.After(0.0, Record("a-now"));
        mScheduler.After(-1.0, Record("a-past"));
        mScheduler.After(0.5, Record("a-later"));
    });
    mScheduler.After(1.0, Record("b"));
    mScheduler.After(1.0, [this] {
        Record("c")();
        mScheduler.After(0.0, Record("c-now"));
    });

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("a", 1.0), Pair("b", 1.0), Pair("c", 1.0), Pair("a-now", 1.0),
                                   Pair("a-past", 1.0), Pair("c-now", 1.0), Pair("a-later", 1.5)));
}

// A call that keeps rescheduling itself for now must not hold a frame forever.
TEST_F(SchedulerTest, CallReschedulingItselfForNowRunsOncePerFrame) {
    int runs = 0;
    // A std::function lets the lambda name itself through the reference capture. The cap of 100
    // keeps the test finite even if one frame did run the calls back to back.
    std::function<void()> again = [&] {
        if (++runs < 100) {
            mScheduler.After(0.0, again);
        }
    };
    mScheduler.After(0.0, again);

    mScheduler.AdvanceFrame(0.1);
    mScheduler.AdvanceFrame(0.1);
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(mScheduler.RunNext());
    EXPECT_EQ(runs, 3);
    EXPECT_DOUBLE_EQ(mScheduler.Now(), 0.2) << "the rescheduled call is due now: a jump of zero";
}

// A wait starts when the step before it ran, so it is ordered among the calls scheduled at that moment.
TEST_F(SchedulerTest, SequenceStepsInterleaveWithDelayedCalls) {
    mScheduler.After(2.0, Record("d2"));
    // "s0" runs at 0.0 and only then is the first wait queued, after "d1", "w1" and "d1b", so "s1"
    // is last at 1.0. In the same way "d2", queued at the outset, precedes "s2" at 2.0.
    const CallHandle sequence = mScheduler.Sequence()
                                    .Then(Record("s0"))
                                    .Wait(1.0)
                                    .Then(Record("s1"))
                                    .Wait(1.0)
                                    .Then(Record("s2"))
                                    .Then(Record("s3"))
                                    .Start();
    mScheduler.After(1.0, Record("d1"));
    // A sequence that opens with a wait starts that wait in Start(), so "w1" keeps its place
    // between "d1" and "d1b".
    mScheduler.Sequence().Wait(1.0).Then(Record("w1")).Start();
    mScheduler.After(1.0, Record("d1b"));
    EXPECT_TRUE(mRuns.empty()) << "nothing runs inside Start()";

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("s0", 0.0), Pair("d1", 1.0), Pair("w1", 1.0), Pair("d1b", 1.0),
                                   Pair("s1", 1.0), Pair("d2", 2.0), Pair("s2", 2.0), Pair("s3", 2.0)));
    EXPECT_FALSE(sequence.IsPending());
}

TEST_F(SchedulerTest, SequenceStaysPendingUntilItsLastStepAndEmptySequenceIsNotPending) {
    const CallHandle sequence = mScheduler.Sequence().Then(Record("a")).Wait(1.0).Start();
    EXPECT_TRUE(sequence.IsPending());
    mScheduler.RunUntilIdle(0.5);
    EXPECT_THAT(Names(), ElementsAre("a"));
    EXPECT_TRUE(sequence.IsPending()) << "the trailing wait is still running";
    mScheduler.RunUntilIdle();
    EXPECT_FALSE(sequence.IsPending());
    // The trailing wait moved the clock to 1.0 although no action followed it.
    EXPECT_EQ(mScheduler.Now(), 1.0);

    // An empty action adds no work, so there is nothing left to be pending.
    EXPECT_FALSE(mScheduler.Sequence().Then({}).Start().IsPending());
}

TEST_F(SchedulerTest, CancelledCallsDoNotRunAndHandlesAreSafeInEveryState) {
    CallHandle empty;
    EXPECT_FALSE(empty.IsPending());
    empty.Cancel();

    CallHandle cancelled = mScheduler.After(1.0, Record("cancelled"));
    CallHandle kept = mScheduler.After(2.0, Record("kept"));
    EXPECT_TRUE(cancelled.IsPending());
    cancelled.Cancel();
    cancelled.Cancel();
    EXPECT_FALSE(cancelled.IsPending());

    // The slot of the cancelled call is reused; its old handle must not reach the new call.
    CallHandle reused = mScheduler.After(1.0, Record("reused"));
    cancelled.Cancel();
    EXPECT_TRUE(reused.IsPending());

    mScheduler.RunUntilIdle();
    EXPECT_THAT(Names(), ElementsAre("reused", "kept"));
    EXPECT_FALSE(kept.IsPending());
    kept.Cancel();

    // By now both earlier calls have run and their slots may be taken again. Cancelling through
    // the stale handles below must leave "next" alone.
    CallHandle next = mScheduler.After(1.0, Record("next"));
    kept.Cancel();
    reused.Cancel();
    mScheduler.RunUntilIdle();
    EXPECT_THAT(Names(), ElementsAre("reused", "kept", "next"));
    EXPECT_FALSE(next.IsPending());
}

TEST_F(SchedulerTest, CancellingFromInsideCallbacks) {
    CallHandle self;
    CallHandle victim;
    CallHandle laterVictim;
    // Captures the handles by reference, because they are assigned only after this lambda has been
    // created. A single call stops being pending before its body runs, so cancelling itself
    // changes nothing, while "victim", due at the same moment but not yet run, can still be
    // stopped.
    self = mScheduler.After(1.0, [&] {
        mRuns.emplace_back(self.IsPending() ? "self pending" : "self running", mScheduler.Now());
        self.Cancel();
        victim.Cancel();
        laterVictim.Cancel();
    });
    victim = mScheduler.After(1.0, Record("victim due at the same time"));
    laterVictim = mScheduler.After(3.0, Record("later victim"));
    mScheduler.After(1.0, Record("bystander"));

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("self running", 1.0), Pair("bystander", 1.0)));
    EXPECT_TRUE(mScheduler.IsIdle());
    EXPECT_EQ(mScheduler.Now(), 1.0) << "a cancelled call must not keep virtual time going";
}

TEST_F(SchedulerTest, SequenceCancelledMidwayStopsItsRemainingSteps) {
    CallHandle fromInside;
    // Unlike a single call, a sequence can be cancelled from within one of its own steps: "in-b"
    // finishes, and "in-c", which would follow at the same time, never runs.
    fromInside = mScheduler.Sequence()
                     .Then(Record("in-a"))
                     .Wait(1.0)
                     .Then([&] {
                         Record("in-b")();
                         fromInside.Cancel();
                     })
                     .Then(Record("in-c"))
                     .Wait(1.0)
                     .Then(Record("in-d"))
                     .Start();
    CallHandle whileWaiting =
        mScheduler.Sequence().Then(Record("out-a")).Wait(2.0).Then(Record("out-b")).Start();
    mScheduler.After(1.5, [&] { whileWaiting.Cancel(); });

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("in-a", 0.0), Pair("out-a", 0.0), Pair("in-b", 1.0)));
    EXPECT_FALSE(fromInside.IsPending());
    EXPECT_FALSE(whileWaiting.IsPending());
    // The second wait would have ended at 2.0. The clock stops at 1.5, the time of the cancelling
    // call, so the abandoned wait no longer counts as work.
    EXPECT_EQ(mScheduler.Now(), 1.5);
}

// Destroying a cancelled call destroys its captures, whose destructors may use the scheduler again
// (enough here to make it grow its storage).
TEST_F(SchedulerTest, CapturesDestroyedOnCancelMayUseTheScheduler) {
    struct CleansUpOnDestruction {
        CleansUpOnDestruction(Scheduler& scheduler, CallHandle& target, Action cleanup)
            : mScheduler(scheduler), mTarget(target), mCleanup(std::move(cleanup)) {}
        // Re-enters the scheduler while Cancel is still at work on another call: it cancels a
        // second call and queues a hundred new ones. A reference into the scheduler's storage held
        // across this destructor could dangle once the storage grows.
        ~CleansUpOnDestruction() {
            mTarget.Cancel();
            for (int i = 0; i < 100; ++i) {
                mScheduler.After(3.0, mCleanup);
            }
        }
        CleansUpOnDestruction(const CleansUpOnDestruction&) = delete;
        CleansUpOnDestruction& operator=(const CleansUpOnDestruction&) = delete;
        Scheduler& mScheduler;
        CallHandle& mTarget;
        Action mCleanup;
    };
    CallHandle second = mScheduler.After(2.0, Record("second"));
    auto guard = std::make_shared<CleansUpOnDestruction>(mScheduler, second, Record("cleanup"));
    CallHandle first = mScheduler.After(1.0, [guard] {});
    // Leaves the copy captured by "first" as the last owner, so the destructor runs inside
    // first.Cancel() and not at the end of the test.
    guard.reset();
    mScheduler.After(1.0, Record("third"));

    first.Cancel();
    EXPECT_FALSE(first.IsPending());
    mScheduler.RunUntilIdle();

    // One "third" at 1.0 plus 100 cleanups at 3.0. "second", due at 2.0, is missing because the
    // destructor cancelled it.
    ASSERT_EQ(mRuns.size(), 101U);
    EXPECT_EQ(mRuns.front(), std::make_pair(std::string("third"), 1.0));
    EXPECT_EQ(mRuns.back(), std::make_pair(std::string("cleanup"), 3.0));
}

// A callable is kept inside the scheduler when it is small and on the heap when not; either way it runs
// once, and its captures are released once it ran or was cancelled, also across the slots' regrowth.
template <std::size_t PaddingBytes>
void ExpectRunsOnceAndReleasesCaptures() {
    Scheduler scheduler;
    auto token = std::make_shared<int>(0);
    // Only makes the closure larger. It is zero-filled, so padding[0] adds nothing to the sums
    // below.
    std::array<char, PaddingBytes> padding{};
    CallHandle cancelled = scheduler.After(1.0, [token, padding] { *token += 100 + padding[0]; });
    scheduler.After(1.0, [token, padding] { *token += 1 + padding[0]; });
    // Enough further calls to make the storage grow while both closures are waiting in it.
    for (int i = 0; i < 64; ++i) {
        scheduler.After(2.0, [] {});
    }
    // The local pointer and one capture in each closure make 3, so growth left no extra copies
    // behind. Cancelling drops it to 2 and running to 1, while a value of 1 in the token shows
    // that the kept call ran once and the cancelled one, worth 100, did not.
    EXPECT_EQ(token.use_count(), 3);
    cancelled.Cancel();
    EXPECT_EQ(token.use_count(), 2);
    scheduler.RunUntilIdle();
    EXPECT_EQ(*token, 1);
    EXPECT_EQ(token.use_count(), 1);
}

TEST(ScheduledActionTest, RunsOnceAndReleasesCapturesInlineOrOnTheHeap) {
    ExpectRunsOnceAndReleasesCaptures<8>();
    // Here the padding alone fills the inline space, so the shared_ptr beside it pushes the
    // closure onto the heap.
    ExpectRunsOnceAndReleasesCaptures<ScheduledAction::kInlineBytes>();
}

TEST_F(SchedulerTest, ManyCancellationsKeepTheRestInOrder) {
    std::vector<CallHandle> handles;
    std::vector<int> ran;
    for (int i = 0; i < 5000; ++i) {
        // 7919 shares no factor with 5000, so the delays are the 5000 distinct values from 0 to
        // 4.999 in scrambled order. For example i = 1 gives 2.919 and i = 2 gives 0.838, so 2 runs
        // before 1.
        handles.push_back(mScheduler.After((i * 7919) % 5000 * 0.001, [&ran, i] { ran.push_back(i); }));
    }
    for (int i = 0; i < 5000; ++i) {
        if (i % 3 != 0) {
            handles[static_cast<std::size_t>(i)].Cancel();
        }
    }

    mScheduler.RunUntilIdle();

    // The multiples of 3 from 0 to 4998 survive, which is 1666 + 1 calls.
    ASSERT_EQ(ran.size(), 1667U);
    for (std::size_t k = 1; k < ran.size(); ++k) {
        // Recomputes each delay from its index. With no two delays equal, the order must be
        // strictly rising.
        EXPECT_LT((ran[k - 1] * 7919) % 5000, (ran[k] * 7919) % 5000);
        EXPECT_EQ(ran[k] % 3, 0);
    }
}

TEST_F(SchedulerTest, VirtualTimeJumpsWithoutSteppingFramesWhenNothingNeedsThem) {
    mScheduler.After(2.0, Record("a"));
    // Stepping here at the default frame length would take about 60 million frames; two jumps are
    // expected instead.
    mScheduler.After(1e6, Record("far"));

    EXPECT_EQ(StepUntilIdle(), 2);
    EXPECT_THAT(mRuns, ElementsAre(Pair("a", 2.0), Pair("far", 1e6)));
}

TEST_F(SchedulerTest, FramesAreSteppedOnlyWhileAnUpdateIsRegistered) {
    // 0.25 is exact in binary, so four frames add up to exactly 1.0 and the cancel falls on the
    // fourth frame, not beside it.
    mScheduler.SetFrameSeconds(0.25);
    std::vector<double> updates;
    CallHandle update = mScheduler.EveryFrame([&](double frameSeconds) { updates.push_back(frameSeconds); });
    mScheduler.After(1.0, [&] { update.Cancel(); });
    mScheduler.After(5.0, Record("after"));

    const int steps = StepUntilIdle();

    // Frames at 0.25, 0.5 and 0.75 update; at 1.0 the delayed cancel runs first; then one jump to 5.
    EXPECT_THAT(updates, ElementsAre(0.25, 0.25, 0.25));
    EXPECT_EQ(steps, 5);
    EXPECT_THAT(mRuns, ElementsAre(Pair("after", 5.0)));
    EXPECT_FALSE(update.IsPending());
}

TEST_F(SchedulerTest, RunUntilIdleStopsBeforeWorkLaterThanTheLimit) {
    mScheduler.After(1.0, Record("a"));
    mScheduler.After(3.0, Record("b"));
    // The clock stays at 1.0, the time of the last call that ran, and does not move on to the
    // limit.
    mScheduler.RunUntilIdle(2.0);
    EXPECT_THAT(mRuns, ElementsAre(Pair("a", 1.0)));
    EXPECT_FALSE(mScheduler.IsIdle());

    mScheduler.SetFrameSeconds(0.25);
    int updates = 0;
    CallHandle update = mScheduler.EveryFrame([&](double) { ++updates; });
    // The limit is a span from the current time and includes its end: starting at 1.0, frames run
    // at 1.25, 1.5, 1.75 and 2.0, giving four updates.
    mScheduler.RunUntilIdle(1.0);
    EXPECT_EQ(updates, 4);
    EXPECT_EQ(mScheduler.Now(), 2.0);

    update.Cancel();
    mScheduler.RunUntilIdle();
    EXPECT_THAT(mRuns, ElementsAre(Pair("a", 1.0), Pair("b", 3.0)));
}

TEST_F(SchedulerTest, UpdateCancellingItselfAndCallsDelayedForeverLeaveTheSchedulerIdle) {
    mScheduler.SetFrameSeconds(0.5);
    int calls = 0;
    CallHandle update;
    update = mScheduler.EveryFrame([&](double) {
        if (++calls == 3) {
            update.Cancel();
        }
    });
    CallHandle never = mScheduler.After(std::numeric_limits<double>::infinity(), Record("never"));
    // The first wait ends at the largest double. Adding the second overflows to infinity, so the
    // last step never comes due, just like the call delayed by infinity.
    CallHandle beyondRange = mScheduler.Sequence()
                                 .Then(Record("first step"))
                                 .Wait(std::numeric_limits<double>::max())
                                 .Wait(std::numeric_limits<double>::max())
                                 .Then(Record("beyond range"))
                                 .Start();

    mScheduler.RunUntilIdle();

    EXPECT_EQ(calls, 3);
    // Idle means that nothing can come due any more, not that no handle is pending: both endless
    // calls below still are.
    EXPECT_TRUE(mScheduler.IsIdle());
    EXPECT_THAT(Names(), ElementsAre("first step"));
    EXPECT_EQ(mScheduler.Now(), std::numeric_limits<double>::max()) << "the first long wait still comes due";
    EXPECT_TRUE(beyondRange.IsPending());
    EXPECT_TRUE(never.IsPending());
    never.Cancel();
    EXPECT_FALSE(never.IsPending());
}

TEST_F(SchedulerTest, FrameSecondsDefaultsToASixtiethAndIgnoresInvalidValues) {
    EXPECT_DOUBLE_EQ(mScheduler.FrameSeconds(), 1.0 / 60.0);
    for (const double invalid : {0.0, -1.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        mScheduler.SetFrameSeconds(invalid);
        EXPECT_DOUBLE_EQ(mScheduler.FrameSeconds(), 1.0 / 60.0) << invalid;
    }
    int updates = 0;
    CallHandle update = mScheduler.EveryFrame([&](double) { ++updates; });
    // Stops just short of the 60th frame, since sixty additions of 1/60 may round to either side
    // of 1.0. The 59th frame, near 0.983, is well inside.
    mScheduler.RunUntilIdle(1.0 - 1e-9);
    EXPECT_EQ(updates, 59);
    update.Cancel();
}

TEST_F(SchedulerTest, FrameRunsDelayedCallsThenUpdatesThenEndOfFrameCalls) {
    mScheduler.SetFrameSeconds(0.25);
    mScheduler.AtEndOfFrame(Record("end"));
    CallHandle update = mScheduler.EveryFrame([this](double) {
        Record("update")();
        // Adds another update in each frame it runs. The returned handle is dropped, which does
        // not cancel the registration, as the second frame shows.
        mScheduler.EveryFrame([this](double) { Record("late update")(); });
    });
    mScheduler.After(0.25, Record("delayed"));
    mScheduler.After(0.1, [this] {
        mScheduler.AtEndOfFrame(Record("end from delayed"));
        mScheduler.EveryFrame([this](double) { Record("update from delayed")(); });
    });

    ASSERT_TRUE(mScheduler.RunNext());

    EXPECT_THAT(mRuns, ElementsAre(Pair("delayed", 0.25), Pair("update", 0.25), Pair("end", 0.25),
                                   Pair("end from delayed", 0.25)))
        << "the delayed call at 0.1 runs in the first frame that reaches it";
    // Without this the next frame would log "update" again and register one more late update.
    update.Cancel();
    mRuns.clear();
    mScheduler.RunNext();
    EXPECT_THAT(mRuns, ElementsAre(Pair("update from delayed", 0.5), Pair("late update", 0.5)))
        << "an update registered during a frame starts with the next one";
}

TEST_F(SchedulerTest, EndOfFrameCallsInVirtualTime) {
    mScheduler.SetFrameSeconds(0.25);
    // No update is registered, so the clock jumps to 2.0, and that jump counts as a frame with an
    // end of its own. A call requested during that end waits for the next one, so a regular frame
    // is stepped to 2.25 for it.
    mScheduler.After(2.0, [this] {
        mScheduler.AtEndOfFrame([this] {
            Record("end of the jump")();
            mScheduler.AtEndOfFrame(Record("requested at end of frame"));
        });
    });
    mScheduler.Sequence().Wait(3.0).WaitEndOfFrame().Then(Record("sequence")).Start();

    mScheduler.RunUntilIdle();

    EXPECT_THAT(mRuns, ElementsAre(Pair("end of the jump", 2.0), Pair("requested at end of frame", 2.25),
                                   Pair("sequence", 3.0)));
}

TEST_F(SchedulerTest, AdvanceFrameRunsRealFrameDurations) {
    std::vector<double> updates;
    CallHandle update = mScheduler.EveryFrame([&](double frameSeconds) {
        updates.push_back(frameSeconds);
        if (updates.size() == 1) {
            mScheduler.After(0.0, Record("now from update"));
        }
    });
    mScheduler.After(0.03, Record("delayed"));
    mScheduler.AtEndOfFrame(Record("end"));

    mScheduler.AdvanceFrame(0.016);
    // "now from update" was queued during this frame's updates, after its delayed calls had run,
    // so it has to wait for the next frame.
    EXPECT_THAT(Names(), ElementsAre("end"));
    mScheduler.AdvanceFrame(0.021);
    // A negative or infinite duration becomes a frame of length zero: updates still run, with 0.0,
    // and the clock stands still.
    mScheduler.AdvanceFrame(-0.5);
    mScheduler.AdvanceFrame(std::numeric_limits<double>::infinity());
    mScheduler.AdvanceFrame(0.017);

    EXPECT_THAT(updates, ElementsAre(0.016, 0.021, 0.0, 0.0, 0.017));
    EXPECT_DOUBLE_EQ(mScheduler.Now(), 0.016 + 0.021 + 0.017);
    ASSERT_EQ(mRuns.size(), 3U);
    EXPECT_EQ(mRuns[1].first, "now from update");
    // Due at 0.016 but logged at 0.037, because a call in a real frame sees the frame's time and
    // not its own due time.
    EXPECT_DOUBLE_EQ(mRuns[1].second, 0.037);
    EXPECT_EQ(mRuns[2].first, "delayed");
    EXPECT_DOUBLE_EQ(mRuns[2].second, 0.037);
    update.Cancel();
}

TEST_F(SchedulerTest, RunningTheClockFromInsideACallbackDoesNothing) {
    // Starts as true so that the final check proves RunNext really returned false.
    bool nestedRan = true;
    mScheduler.After(1.0, [&] {
        nestedRan = mScheduler.RunNext();
        mScheduler.RunUntilIdle();
        // Had this taken effect, "next" would have run before "outer" or been logged later than
        // 2.0.
        mScheduler.AdvanceFrame(10.0);
        Record("outer")();
    });
    mScheduler.After(2.0, Record("next"));

    mScheduler.RunUntilIdle();

    EXPECT_FALSE(nestedRan);
    EXPECT_THAT(mRuns, ElementsAre(Pair("outer", 1.0), Pair("next", 2.0)));
}

TEST_F(SchedulerTest, ExceptionFromAnEndOfFrameCallKeepsTheOthersForTheNextFrame) {
    mScheduler.AtEndOfFrame([] { throw std::runtime_error("boom"); });
    mScheduler.AtEndOfFrame(Record("second"));

    EXPECT_THROW(mScheduler.AdvanceFrame(0.1), std::runtime_error);
    EXPECT_FALSE(mScheduler.IsIdle());
    // Clock calls made while the scheduler is running do nothing, so "second" can run here only if
    // the exception also ended that running state. The throwing call is gone and does not throw
    // again.
    mScheduler.RunUntilIdle(1.0);

    EXPECT_THAT(Names(), ElementsAre("second"));
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST(SchedulerHandleTest, HandleOutlivingItsSchedulerIsNotPending) {
    CallHandle handle;
    {
        Scheduler scheduler;
        handle = scheduler.After(1.0, [] {});
        EXPECT_TRUE(handle.IsPending());
    }
    // The handle must notice that its scheduler is gone without reading the destroyed object, and
    // cancelling then has no effect.
    EXPECT_FALSE(handle.IsPending());
    handle.Cancel();
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
