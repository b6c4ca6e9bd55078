/*
 * Measures the scheduler's cost for scheduling, running and cancelling large numbers of calls.
 * Each pass builds a new scheduler, fills it and drains it with RunUntilIdle, so no call is left
 * over for the next. Fixed seeds make the random delays repeatable from run to run.
 */
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/Random.h"
#include "platform/Scheduler.h"

namespace {

using Qel::Kestrav::Vantora::Platform::CallHandle;
using Qel::Kestrav::Vantora::Platform::Random;
using Qel::Kestrav::Vantora::Platform::Scheduler;

constexpr int kCalls = 100000;

// Delayed calls at random times over ten virtual minutes, all run in virtual time.
void BM_AfterAtRandomTimes(benchmark::State& state) {
    Random random(1);
    std::vector<double> delays;
    // The delays are drawn before the timed loop, so the cost of the random numbers is left out.
    for (int i = 0; i < kCalls; ++i) {
        delays.push_back(random.Next(0, 600000) * 0.001);
    }
    std::int64_t ran = 0;
    for (auto _ : state) {
        Scheduler scheduler;
        for (const double delay : delays) {
            scheduler.After(delay, [&ran] { ++ran; });
        }
        scheduler.RunUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_AfterAtRandomTimes)->Unit(benchmark::kMillisecond);

// A few hundred chains that each reschedule themselves from inside their call, as turns and timers do.
void BM_NestedRescheduling(benchmark::State& state) {
    constexpr int kChains = 256;
    // Integer division gives 390 steps, so a pass runs 256 * 390 = 99,840 calls, slightly fewer
    // than kCalls.
    constexpr int kSteps = kCalls / kChains;
    std::int64_t ran = 0;
    for (auto _ : state) {
        Scheduler scheduler;
        Random random(2);
        struct Chain {
            Scheduler* mScheduler;
            Random* mRandom;
            std::int64_t* mRan;
            int mLeft;
            void Step() {
                ++*mRan;
                if (--mLeft > 0) {
                    mScheduler->After(mRandom->Next(0, 2000) * 0.001, [this] { Step(); });
                }
            }
        };
        // The scheduled calls hold pointers to the chains, so the vector must not grow or go away
        // before RunUntilIdle returns.
        std::vector<Chain> chains(kChains, Chain{&scheduler, &random, &ran, kSteps});
        for (Chain& chain : chains) {
            scheduler.After(random.Next(0, 1000) * 0.001, [&chain] { chain.Step(); });
        }
        scheduler.RunUntilIdle();
    }
    benchmark::DoNotOptimize(ran);
    state.SetItemsProcessed(ran);
}
BENCHMARK(BM_NestedRescheduling)->Unit(benchmark::kMillisecond);

// Timers that are mostly cancelled before they fire, as a move-timeout is when the player acts in time.
void BM_ScheduleAndCancelMost(benchmark::State& state) {
    Random random(3);
    std::int64_t scheduled = 0;
    for (auto _ : state) {
        Scheduler scheduler;
        std::vector<CallHandle> handles;
        handles.reserve(kCalls);
        for (int i = 0; i < kCalls; ++i) {
            handles.push_back(scheduler.After(random.Next(1, 30000) * 0.001, [] {}));
            // Every tenth call is kept: 10,000 of 100,000 run, the rest are cancelled.
            if (i % 10 != 0) {
                handles.back().Cancel();
            }
        }
        scheduler.RunUntilIdle();
        // Counts calls scheduled, cancelled ones included.
        scheduled += kCalls;
    }
    state.SetItemsProcessed(scheduled);
}
BENCHMARK(BM_ScheduleAndCancelMost)->Unit(benchmark::kMillisecond);

}  // namespace
