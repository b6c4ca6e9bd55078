/*
 * Runs delayed calls, per-frame updates, end-of-frame calls and step sequences on one clock that
 * moves frame by frame. Scheduler, Sequence and CallHandle are thin fronts over a shared
 * SchedulerCore: work is put in a slot, then entered in the time heap or one of two lists, and
 * RunFrame later takes it out phase by phase. Allocate must be followed by one of the wait or
 * register calls, since a fresh slot still counts as free. Callbacks may schedule or cancel, so
 * the core moves work out of its slot before calling it.
 */
#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <utility>
#include <variant>

namespace Qel::Kestrav::Vantora::Platform {

namespace {

// Keeps NaN and negative delays from reaching the queue.
double CleanDelay(double seconds) {
    // Positive infinity passes through, and WaitFor then parks the work.
    return std::isnan(seconds) || seconds < 0.0 ? 0.0 : seconds;
}

}  // namespace

// The queue behind a Scheduler. Work lives in slots addressed by (index, generation); a slot's generation
// changes when it is released, so stale heap or list entries and stale handles are recognised without
// searching. Cancelled heap entries are dropped lazily when they reach the top.
class SchedulerCore {
public:
    struct SequenceState {
        std::vector<SequenceStep> mSteps;
        // Index of the step to take next; it is already past a wait while the sequence is waiting
        // on it.
        std::size_t mNext = 0;
    };

    // Parked work has no heap or list entry. Running means the entry was taken out and its live
    // count already lowered, so Release has nothing left to adjust.
    enum class Where : std::uint8_t { Free, Delayed, Parked, EndOfFrame, EveryFrame, Running };

    struct Slot {
        std::uint32_t mGeneration = 0;
        Where mWhere = Where::Free;
        // The held type decides how the work runs: a ScheduledAction once, a FrameAction in each
        // frame, a SequenceState step by step.
        std::variant<std::monostate, ScheduledAction, FrameAction, SequenceState> mWork;
    };

    struct HeapEntry {
        double mTime;
        std::uint64_t mOrder;
        std::uint32_t mSlot;
        std::uint32_t mGeneration;
    };

    struct ListEntry {
        std::uint32_t mSlot;
        std::uint32_t mGeneration;
    };

    // Slots are never held by reference across a callback: the callback may schedule and so reallocate.
    std::vector<Slot> mSlots;
    std::vector<std::uint32_t> mFreeSlots;
    std::vector<HeapEntry> mHeap;
    std::vector<ListEntry> mEveryFrame;
    std::vector<ListEntry> mEndOfFrame;
    std::vector<ListEntry> mEndOfFrameRunning;
    // Grows with each heap entry; it breaks ties between equal due times and marks where a delayed
    // phase must stop.
    std::uint64_t mNextOrder = 0;
    // The live counts are kept apart from the container sizes because cancelled entries linger in
    // the heap and lists. Parked work is in none of them, so it does not stop IsIdle from being
    // true.
    std::size_t mLiveDelayed = 0;
    std::size_t mStaleInHeap = 0;
    std::size_t mLiveEveryFrame = 0;
    std::size_t mLiveEndOfFrame = 0;
    double mNow = 0.0;
    double mFrameSeconds = 1.0 / 60.0;
    bool mRunning = false;

    // Orders the heap by (time, order), earliest on top; a function object so the heap calls inline.
    struct Later {
        bool operator()(const HeapEntry& a, const HeapEntry& b) const {
            // The standard heap keeps its greatest element in front, so "greater" has to mean
            // "later" here. Of (2.0, 7) and (2.0, 9), the entry with order 7 comes out first.
            return a.mTime > b.mTime || (a.mTime == b.mTime && a.mOrder > b.mOrder);
        }
    };

    bool IsCurrent(std::uint32_t slot, std::uint32_t generation) const {
        // A sequence in the middle of its steps is Running, not Free, so its handle stays pending
        // and can still cancel it.
        return slot < mSlots.size() && mSlots[slot].mGeneration == generation &&
               mSlots[slot].mWhere != Where::Free;
    }

    bool NeedsFrames() const { return mLiveEveryFrame > 0 || mLiveEndOfFrame > 0; }
    bool IsIdle() const { return mLiveDelayed == 0 && !NeedsFrames(); }

    template <typename Work>
    std::uint32_t Allocate(Work&& work) {
        std::uint32_t index;
        if (mFreeSlots.empty()) {
            index = static_cast<std::uint32_t>(mSlots.size());
            mSlots.emplace_back();
        } else {
            // A reused slot keeps the generation that Release gave it, so handles to its former
            // work no longer match.
            index = mFreeSlots.back();
            mFreeSlots.pop_back();
        }
        mSlots[index].mWork.emplace<std::decay_t<Work>>(std::forward<Work>(work));
        return index;
    }

    // The released work is destroyed last: its captures' destructors may call back into the scheduler.
    void Release(std::uint32_t index) {
        auto doomed = std::move(mSlots[index].mWork);
        Slot& slot = mSlots[index];
        slot.mWork.emplace<std::monostate>();
        switch (slot.mWhere) {
            case Where::Delayed:
                --mLiveDelayed;
                // The heap entry stays behind and is recognised by its old generation once that is
                // raised below.
                ++mStaleInHeap;
                break;
            case Where::EndOfFrame:
                --mLiveEndOfFrame;
                break;
            case Where::EveryFrame:
                --mLiveEveryFrame;
                break;
            case Where::Free:
            case Where::Parked:
            case Where::Running:
                break;
        }
        slot.mWhere = Where::Free;
        ++slot.mGeneration;
        mFreeSlots.push_back(index);
        CompactHeapIfMostlyStale();
    }

    void Cancel(std::uint32_t slot, std::uint32_t generation) {
        if (IsCurrent(slot, generation)) {
            Release(slot);
        }
    }

    void CompactHeapIfMostlyStale() {
        // Rebuilding waits until at least 1024 entries are stale and they make up half the heap or
        // more, which spreads its cost over many cancellations. With 1024 stale entries a heap of
        // 2000 is rebuilt (2048 >= 2000), while one of 3000 is left alone.
        if (mStaleInHeap < 1024 || mStaleInHeap * 2 < mHeap.size()) {
            return;
        }
        std::erase_if(mHeap, [this](const HeapEntry& entry) { return IsStale(entry); });
        // Erasing from the middle breaks the heap order, so it is built anew. Due times and order
        // numbers are unchanged, so calls still come out in the same sequence.
        std::make_heap(mHeap.begin(), mHeap.end(), Later{});
        mStaleInHeap = 0;
    }

    bool IsStale(const HeapEntry& entry) const {
        return mSlots[entry.mSlot].mGeneration != entry.mGeneration;
    }

    void DropStaleTop() {
        while (!mHeap.empty() && IsStale(mHeap.front())) {
            std::pop_heap(mHeap.begin(), mHeap.end(), Later{});
            mHeap.pop_back();
            --mStaleInHeap;
        }
    }

    // A due time beyond the range of double never comes: the work is parked until cancelled.
    void WaitFor(std::uint32_t index, double seconds) {
        Slot& slot = mSlots[index];
        // The delay counts from the current frame's time, not from the due time of an earlier
        // wait. If a wait due at 1.0 is served by a frame at 1.25, a following wait of 1.0 is due
        // at 2.25.
        const double due = mNow + seconds;
        if (std::isinf(due)) {
            slot.mWhere = Where::Parked;
            return;
        }
        slot.mWhere = Where::Delayed;
        ++mLiveDelayed;
        mHeap.push_back(HeapEntry{due, mNextOrder++, index, slot.mGeneration});
        std::push_heap(mHeap.begin(), mHeap.end(), Later{});
    }

    void WaitForEndOfFrame(std::uint32_t index) {
        Slot& slot = mSlots[index];
        slot.mWhere = Where::EndOfFrame;
        ++mLiveEndOfFrame;
        mEndOfFrame.push_back(ListEntry{index, slot.mGeneration});
    }

    void RegisterEveryFrame(std::uint32_t index) {
        Slot& slot = mSlots[index];
        slot.mWhere = Where::EveryFrame;
        ++mLiveEveryFrame;
        mEveryFrame.push_back(ListEntry{index, slot.mGeneration});
    }

    // Parks the sequence at its next wait, or releases it when no step is left.
    void ContinueSequence(std::uint32_t index, std::uint32_t generation, SequenceState state) {
        // The state is a local copy while steps run, because an action may schedule work and so
        // reallocate mSlots. Consecutive Then steps run in the same call, until a wait or the end
        // is reached.
        while (state.mNext < state.mSteps.size()) {
            SequenceStep& step = state.mSteps[state.mNext++];
            if (step.mKind == SequenceStep::Kind::Then) {
                try {
                    step.mAction();
                } catch (...) {
                    // A throwing step ends the whole sequence. Cancel checks the generation, so
                    // nothing is released twice if the action had already cancelled its own
                    // sequence.
                    Cancel(index, generation);
                    throw;
                }
                // The action may have cancelled its own sequence, and the slot may already hold
                // other work; the remaining steps are dropped with the local state.
                if (!IsCurrent(index, generation)) {
                    return;
                }
                continue;
            }
            const bool endOfFrame = step.mKind == SequenceStep::Kind::WaitEndOfFrame;
            const double seconds = step.mSeconds;
            // The state goes back into the same slot under the same generation, which keeps the
            // caller's handle valid across waits.
            mSlots[index].mWork = std::move(state);
            if (endOfFrame) {
                WaitForEndOfFrame(index);
            } else {
                WaitFor(index, seconds);
            }
            return;
        }
        Release(index);
    }

    // Runs the work of a slot whose wait is over; the slot is no longer counted as waiting anywhere.
    void Dispatch(std::uint32_t index) {
        Slot& slot = mSlots[index];
        slot.mWhere = Where::Running;
        if (auto* action = std::get_if<ScheduledAction>(&slot.mWork)) {
            ScheduledAction call = std::move(*action);
            // The slot is released before the call, so the handle is no longer pending inside the
            // callback, and the slot can be reused by what the callback schedules.
            Release(index);
            call();
            return;
        }
        const std::uint32_t generation = slot.mGeneration;
        SequenceState state = std::move(std::get<SequenceState>(slot.mWork));
        slot.mWork.emplace<std::monostate>();
        ContinueSequence(index, generation, std::move(state));
    }

    // Calls scheduled during this phase for "now" carry a later order and wait for the next frame, so a
    // call that keeps rescheduling itself cannot hold a frame forever.
    void RunDelayedPhase() {
        const std::uint64_t orderLimit = mNextOrder;
        for (;;) {
            DropStaleTop();
            // Stopping at the first entry with a late order skips no older due call: new entries
            // are due at mNow or later, so older due ones sort ahead of them. With a limit of 10,
            // an After(0) made by a callback gets order 10 or more and stays in the heap.
            if (mHeap.empty() || mHeap.front().mTime > mNow || mHeap.front().mOrder >= orderLimit) {
                return;
            }
            const std::uint32_t index = mHeap.front().mSlot;
            std::pop_heap(mHeap.begin(), mHeap.end(), Later{});
            mHeap.pop_back();
            --mLiveDelayed;
            Dispatch(index);
        }
    }

    void RunUpdatePhase(std::size_t count, double frameSeconds) {
        // Most frames of virtual time have no updates at all.
        if (mEveryFrame.empty()) {
            return;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const ListEntry entry = mEveryFrame[i];
            if (!IsCurrent(entry.mSlot, entry.mGeneration)) {
                continue;
            }
            // The update is moved out while it runs, so cancelling itself or growing mSlots does
            // not destroy the callable being executed. It is put back, also after an exception,
            // unless the slot was released meanwhile.
            FrameAction update = std::move(std::get<FrameAction>(mSlots[entry.mSlot].mWork));
            try {
                update(frameSeconds);
            } catch (...) {
                if (IsCurrent(entry.mSlot, entry.mGeneration)) {
                    mSlots[entry.mSlot].mWork = std::move(update);
                }
                throw;
            }
            if (IsCurrent(entry.mSlot, entry.mGeneration)) {
                mSlots[entry.mSlot].mWork = std::move(update);
            }
        }
        // Entries are erased after the loop, not during it, so the indices below count stay valid
        // while callbacks append or cancel.
        std::erase_if(mEveryFrame,
                      [this](const ListEntry& entry) { return !IsCurrent(entry.mSlot, entry.mGeneration); });
    }

    // Calls requested while this phase runs belong to the next frame.
    void RunEndOfFramePhase() {
        if (mEndOfFrame.empty()) {
            return;
        }
        // New requests go into the list that is now empty, apart from the batch being run.
        mEndOfFrameRunning.swap(mEndOfFrame);
        std::size_t i = 0;
        try {
            for (; i < mEndOfFrameRunning.size(); ++i) {
                const ListEntry entry = mEndOfFrameRunning[i];
                if (!IsCurrent(entry.mSlot, entry.mGeneration)) {
                    continue;
                }
                // The count drops just before dispatch; entries cancelled earlier were already
                // subtracted by Release.
                --mLiveEndOfFrame;
                Dispatch(entry.mSlot);
            }
        } catch (...) {
            // Calls after the one that threw go back in front of any requested during this phase,
            // keeping their order. Their live counts were not yet lowered, so they need no
            // correction.
            mEndOfFrame.insert(mEndOfFrame.begin(),
                               mEndOfFrameRunning.begin() + static_cast<std::ptrdiff_t>(i + 1),
                               mEndOfFrameRunning.end());
            mEndOfFrameRunning.clear();
            throw;
        }
        mEndOfFrameRunning.clear();
    }

    void RunFrame(double newNow, double frameSeconds) {
        // The destructor clears the flag even when a callback throws; otherwise later runs would
        // be refused.
        struct RunningFlag {
            bool& mFlag;
            explicit RunningFlag(bool& flag) : mFlag(flag) { mFlag = true; }
            ~RunningFlag() { mFlag = false; }
            RunningFlag(const RunningFlag&) = delete;
            RunningFlag& operator=(const RunningFlag&) = delete;
        } running(mRunning);

        // Updates registered during this frame get their first call in the next one.
        const std::size_t updateCount = mEveryFrame.size();
        // The clock moves before any phase runs, so callbacks see the frame's end time and calls
        // due up to it are run.
        mNow = newNow;
        RunDelayedPhase();
        RunUpdatePhase(updateCount, frameSeconds);
        RunEndOfFramePhase();
    }

    // The time the next virtual step would reach; only meaningful when not idle.
    double NextVirtualTime() {
        if (NeedsFrames()) {
            return mNow + mFrameSeconds;
        }
        DropStaleTop();
        // An entry can be overdue when an exception cut an earlier frame short; the maximum keeps
        // the clock from going back.
        return std::max(mNow, mHeap.front().mTime);
    }

    bool RunNext() {
        if (mRunning || IsIdle()) {
            return false;
        }
        if (NeedsFrames()) {
            RunFrame(mNow + mFrameSeconds, mFrameSeconds);
        } else {
            const double next = NextVirtualTime();
            RunFrame(next, next - mNow);
        }
        return true;
    }
};

void CallHandle::Cancel() {
    // The locked pointer keeps the core alive through the release, even if destroying the captures
    // drops the last other owner.
    if (auto core = mCore.lock()) {
        core->Cancel(mSlot, mGeneration);
    }
}

bool CallHandle::IsPending() const {
    const auto core = mCore.lock();
    return core && core->IsCurrent(mSlot, mGeneration);
}

Sequence& Sequence::Wait(double seconds) {
    mSteps.push_back(SequenceStep{SequenceStep::Kind::Wait, CleanDelay(seconds), {}});
    return *this;
}

Sequence& Sequence::WaitEndOfFrame() {
    mSteps.push_back(SequenceStep{SequenceStep::Kind::WaitEndOfFrame, 0.0, {}});
    return *this;
}

Sequence& Sequence::Then(Action action) {
    if (action) {
        mSteps.push_back(SequenceStep{SequenceStep::Kind::Then, 0.0, std::move(action)});
    }
    return *this;
}

CallHandle Sequence::Start() {
    if (mSteps.empty() || !mCore) {
        return {};
    }
    SchedulerCore& core = *mCore;
    SchedulerCore::SequenceState state{std::move(mSteps), 0};
    mSteps.clear();
    // A leading wait is taken at once, so the sequence's first wait is ordered by when Start() was called.
    const SequenceStep::Kind firstKind = state.mSteps.front().mKind;
    // A leading wait is entered directly below and stepped past with mNext = 1. A leading Then
    // waits for zero seconds with mNext left at 0, so its action runs in a later delayed phase.
    const double firstSeconds = firstKind == SequenceStep::Kind::Wait ? state.mSteps.front().mSeconds : 0.0;
    if (firstKind != SequenceStep::Kind::Then) {
        state.mNext = 1;
    }
    const std::uint32_t index = core.Allocate(std::move(state));
    if (firstKind == SequenceStep::Kind::WaitEndOfFrame) {
        core.WaitForEndOfFrame(index);
    } else {
        core.WaitFor(index, firstSeconds);
    }
    return CallHandle(mCore, index, core.mSlots[index].mGeneration);
}

Scheduler::Scheduler() : mCore(std::make_shared<SchedulerCore>()) {}

// A Sequence builder shares ownership of the core, so waiting work is destroyed when the last such
// owner goes.
Scheduler::~Scheduler() = default;

double Scheduler::Now() const {
    return mCore->mNow;
}

double Scheduler::FrameSeconds() const {
    return mCore->mFrameSeconds;
}

void Scheduler::SetFrameSeconds(double seconds) {
    if (std::isfinite(seconds) && seconds > 0.0) {
        mCore->mFrameSeconds = seconds;
    }
}

CallHandle Scheduler::After(double seconds, Action action) {
    // Emptiness must be tested before wrapping: a ScheduledAction holding an empty std::function
    // would itself look non-empty.
    if (!action) {
        return {};
    }
    return Delay(seconds, ScheduledAction(std::move(action)));
}

CallHandle Scheduler::Delay(double seconds, ScheduledAction action) {
    const std::uint32_t index = mCore->Allocate(std::move(action));
    mCore->WaitFor(index, CleanDelay(seconds));
    return CallHandle(mCore, index, mCore->mSlots[index].mGeneration);
}

CallHandle Scheduler::AtEndOfFrame(Action action) {
    if (!action) {
        return {};
    }
    const std::uint32_t index = mCore->Allocate(ScheduledAction(std::move(action)));
    // Requested from a delayed call or an update, this still runs at the end of the same frame.
    mCore->WaitForEndOfFrame(index);
    return CallHandle(mCore, index, mCore->mSlots[index].mGeneration);
}

CallHandle Scheduler::EveryFrame(FrameAction update) {
    if (!update) {
        return {};
    }
    // The slot stays occupied until the update is cancelled, so its handle remains pending between
    // frames.
    const std::uint32_t index = mCore->Allocate(std::move(update));
    mCore->RegisterEveryFrame(index);
    return CallHandle(mCore, index, mCore->mSlots[index].mGeneration);
}

Platform::Sequence Scheduler::Sequence() {
    return Platform::Sequence(mCore);
}

void Scheduler::RunUntilIdle(double maxSeconds) {
    SchedulerCore& core = *mCore;
    if (core.mRunning) {
        return;
    }
    // The limit is fixed once, before any callback moves the clock. From 10 with a maximum of 5 it
    // is 15; if the next frame would end at 15.2, the loop stops and the clock stays at the last
    // frame run. With no limit, a registered update keeps the loop going until it is cancelled.
    const double limit = core.mNow + CleanDelay(maxSeconds);
    while (!core.IsIdle() && core.NextVirtualTime() <= limit) {
        core.RunNext();
    }
}

bool Scheduler::RunNext() {
    return mCore->RunNext();
}

bool Scheduler::IsIdle() const {
    return mCore->IsIdle();
}

void Scheduler::AdvanceFrame(double frameSeconds) {
    SchedulerCore& core = *mCore;
    if (core.mRunning) {
        return;
    }
    // CleanDelay lets infinity through, so that is ruled out first. A frame of zero length still
    // runs all three phases.
    const double seconds = std::isfinite(frameSeconds) ? CleanDelay(frameSeconds) : 0.0;
    core.RunFrame(core.mNow + seconds, seconds);
}

}  // namespace Qel::Kestrav::Vantora::Platform
