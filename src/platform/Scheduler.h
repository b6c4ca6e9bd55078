#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Qel::Kestrav::Vantora::Platform {

using Action = std::function<void()>;
using FrameAction = std::function<void(double frameSeconds)>;

class SchedulerCore;

// A delayed call as the scheduler keeps it. A callable up to kInlineBytes lives inside it, so that most
// waits of the game allocate nothing (a std::function keeps only 16 bytes inline); a larger one goes to the
// heap. Move-only.
class ScheduledAction {
public:
    static constexpr std::size_t kInlineBytes = 96;

    ScheduledAction() = default;
    template <class F>
    requires(!std::is_same_v<std::decay_t<F>, ScheduledAction> &&
             std::is_invocable_r_v<void, F&>) explicit ScheduledAction(F&& callable) {
        using T = std::decay_t<F>;
        if constexpr (kFitsInline<T>) {
            ::new (static_cast<void*>(mStorage)) T(std::forward<F>(callable));
            mOps = &kInlineOps<T>;
        } else {
            ::new (static_cast<void*>(mStorage)) T*(new T(std::forward<F>(callable)));
            mOps = &kHeapOps<T>;
        }
    }
    ScheduledAction(ScheduledAction&& other) noexcept { TakeFrom(other); }
    ScheduledAction& operator=(ScheduledAction&& other) noexcept {
        if (this != &other) {
            Reset();
            TakeFrom(other);
        }
        return *this;
    }
    ScheduledAction(const ScheduledAction&) = delete;
    ScheduledAction& operator=(const ScheduledAction&) = delete;
    ~ScheduledAction() { Reset(); }

    explicit operator bool() const { return mOps != nullptr; }
    void operator()() { mOps->mCall(mStorage); }

private:
    struct Ops {
        void (*mCall)(void* storage);
        // Move-constructs into `to` and destroys what is left in `from`.
        void (*mRelocate)(void* to, void* from) noexcept;
        void (*mDestroy)(void* storage) noexcept;
    };

    template <class T>
    static constexpr bool kFitsInline =
        sizeof(T) <= kInlineBytes &&
        alignof(T) <= alignof(std::max_align_t) && std::is_nothrow_move_constructible_v<T>;

    template <class T>
    static constexpr Ops kInlineOps{
        [](void* storage) { (*std::launder(static_cast<T*>(storage)))(); },
        [](void* to, void* from) noexcept {
            T* source = std::launder(static_cast<T*>(from));
            ::new (to) T(std::move(*source));
            source->~T();
        },
        [](void* storage) noexcept { std::launder(static_cast<T*>(storage))->~T(); }};

    template <class T>
    static constexpr Ops kHeapOps{
        [](void* storage) { (**std::launder(static_cast<T**>(storage)))(); },
        [](void* to, void* from) noexcept { ::new (to) T*(*std::launder(static_cast<T**>(from))); },
        [](void* storage) noexcept { delete *std::launder(static_cast<T**>(storage)); }};

    void TakeFrom(ScheduledAction& other) noexcept {
        if (other.mOps != nullptr) {
            other.mOps->mRelocate(mStorage, other.mStorage);
            mOps = std::exchange(other.mOps, nullptr);
        }
    }
    void Reset() noexcept {
        if (mOps != nullptr) {
            std::exchange(mOps, nullptr)->mDestroy(mStorage);
        }
    }

    alignas(std::max_align_t) std::byte mStorage[kInlineBytes];
    const Ops* mOps = nullptr;
};

// Refers to one scheduled call, per-frame update or sequence. It does not keep the scheduler alive:
// once the scheduler is gone the handle is simply not pending.
class CallHandle {
public:
    CallHandle() = default;

    // Harmless on an empty handle or on work that already ran or was cancelled.
    void Cancel();
    // True until the work has started running (a sequence: until its last step ran) or was cancelled.
    bool IsPending() const;

private:
    friend class Scheduler;
    friend class Sequence;
    CallHandle(std::weak_ptr<SchedulerCore> core, std::uint32_t slot, std::uint32_t generation)
        : mCore(std::move(core)), mSlot(slot), mGeneration(generation) {}

    std::weak_ptr<SchedulerCore> mCore;
    std::uint32_t mSlot = 0;
    std::uint32_t mGeneration = 0;
};

struct SequenceStep {
    enum class Kind { Wait, WaitEndOfFrame, Then };
    Kind mKind = Kind::Then;
    double mSeconds = 0.0;
    Action mAction;
};

// Builder of a timed sequence; obtained from Scheduler::Sequence().
class Sequence {
public:
    Sequence& Wait(double seconds);
    Sequence& WaitEndOfFrame();
    // An empty action is skipped.
    Sequence& Then(Action action);
    // Hands the steps to the scheduler; nothing runs inside Start(). A leading Then runs like After(0).
    // The builder is left empty; an empty sequence gives a handle that is not pending.
    CallHandle Start();

private:
    friend class Scheduler;
    explicit Sequence(std::shared_ptr<SchedulerCore> core) : mCore(std::move(core)) {}

    std::shared_ptr<SchedulerCore> mCore;
    std::vector<SequenceStep> mSteps;
};

// All waiting of the game goes through one scheduler (single-threaded). Work due at the same time runs
// in the order it was scheduled. A frame advances the time, runs the delayed calls that are due (in due
// order; calls scheduled meanwhile for "now" wait for the next frame), then the per-frame updates that were
// registered before the frame began, then the end-of-frame calls requested before that phase began.
// The Run*/AdvanceFrame operations do nothing when called from inside a callback.
class Scheduler {
public:
    Scheduler();
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Seconds since the scheduler's start.
    double Now() const;
    double FrameSeconds() const;
    // The frame length of virtual time; a value that is not positive and finite is ignored.
    void SetFrameSeconds(double seconds);

    // A delay that is not positive (or NaN) means now, after what is already due; an infinite delay never
    // comes due but stays pending until cancelled. An empty action is skipped (the handle is not pending).
    CallHandle After(double seconds, Action action);
    CallHandle AtEndOfFrame(Action action);
    // The same for any callable, kept without a std::function around it.
    template <class F>
    requires(std::is_invocable_r_v<void, F&> && !std::is_same_v<std::decay_t<F>, Action>) CallHandle
        After(double seconds, F&& action) {
        return Delay(seconds, ScheduledAction(std::forward<F>(action)));
    }
    CallHandle EveryFrame(FrameAction update);
    Platform::Sequence Sequence();

    // Virtual time: jumps straight to the next due call, and steps frames of FrameSeconds() only while
    // a per-frame update is registered or an end-of-frame call is pending.
    // Returns when idle or when the next frame would end later than Now() + maxSeconds.
    void RunUntilIdle(double maxSeconds = std::numeric_limits<double>::infinity());
    // Runs one frame (or one jump to the next due call); false when idle.
    bool RunNext();
    // Nothing will ever run by itself (calls delayed forever do not count).
    bool IsIdle() const;

    // Real time: called by the frame loop once per rendered frame with the measured duration
    // (a negative or non-finite duration counts as zero).
    void AdvanceFrame(double frameSeconds);

private:
    CallHandle Delay(double seconds, ScheduledAction action);

    std::shared_ptr<SchedulerCore> mCore;
};

}  // namespace Qel::Kestrav::Vantora::Platform
