#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

#include "commands/Simulate.h"
#include "headless/HeadlessView.h"
#include "online/CallQueue.h"
#include "platform/DebugLog.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"

// Every allocation of this program is counted, so that a benchmark can tell how many a game makes.
namespace {
std::atomic<std::uint64_t> gAllocations{0};
}  // namespace

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace {

namespace Vantora = Qel::Kestrav::Vantora;

// Heap allocations per executed call over whole four-seat computer-only games: everything a call costs
// from its post through the queue, its checks and its procedure, with what the rules do around it.
void BM_AllocationsPerExecutedCall(benchmark::State& state) {
    Vantora::Platform::DebugLog::SetAllEnabled(false);
    const Vantora::Platform::Resources resources(Vantora::Platform::Resources::DefaultDataDir());
    Vantora::SimulationOptions options;
    options.mGames = static_cast<int>(state.range(0));
    options.mSeats = 4;
    options.mSeed = 1;
    std::size_t calls = 0;
    for (int game = 0; game < options.mGames; ++game) {
        const auto recorded = Vantora::RecordGame(resources, options, Vantora::GameSeed(options.mSeed, game));
        if (!recorded) {
            state.SkipWithError("a game failed to launch");
            return;
        }
        calls += recorded.Value().mReplay.at("calls").size();
    }
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = gAllocations.load(std::memory_order_relaxed);
        const auto report = Vantora::Simulate(resources, options);
        allocations = gAllocations.load(std::memory_order_relaxed) - before;
        if (!report || !report.Value().mStalledSeeds.empty()) {
            state.SkipWithError("a game failed to launch or stalled");
            return;
        }
    }
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(BM_AllocationsPerExecutedCall)->Arg(20)->Iterations(1)->Unit(benchmark::kMillisecond);

// Heap allocations per call of the road alone: the person in seat 0 pays the jail fine, over and over, each
// time posted, checked, queued, checked again and run. The procedure itself allocates nothing but what the
// game's records take as they grow (the event log, the call record, the view's lists).
void BM_AllocationsPerPipelineCall(benchmark::State& state) {
    Vantora::Platform::DebugLog::SetAllEnabled(false);
    VantoraConstants::Start(VantoraConstants::Skins::Corvinel);
    const Vantora::Platform::Resources resources(Vantora::Platform::Resources::DefaultDataDir());
    Vantora::Platform::Scheduler scheduler;
    Vantora::HeadlessView view(scheduler);
    Vantora::GameSettings settings;
    settings.mSeed = 1;
    Vantora::GameScene scene(resources, scheduler, view.AsPorts(), settings);
    Vantora::GameManager& game = scene.Manager();
    if (!game.LaunchSingleplayerGame(2)) {
        state.SkipWithError("the game failed to launch");
        return;
    }
    // Up to the person's first roll, which nothing makes.
    scheduler.RunUntilIdle(60.0);
    if (game.mActiveID != game.GetLocalID()) {
        state.SkipWithError("the first turn is not the person's");
        return;
    }
    Vantora::Player& person = game.PlayerAt(game.GetLocalID());
    const auto payFine = [&] {
        person.mIsInJail = true;
        person.mMoney = 1000;
        game.PayJail100Fine();
        scheduler.RunUntilIdle(60.0);
    };
    // The records reach their usual length first.
    for (int call = 0; call < 256; ++call) {
        payFine();
    }
    const auto calls = static_cast<std::size_t>(state.range(0));
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::size_t executedBefore = scene.Network().ExecutedCalls().size();
        const std::uint64_t before = gAllocations.load(std::memory_order_relaxed);
        for (std::size_t call = 0; call < calls; ++call) {
            payFine();
        }
        allocations = gAllocations.load(std::memory_order_relaxed) - before;
        if (scene.Network().ExecutedCalls().size() - executedBefore != calls) {
            state.SkipWithError("a fine was not paid through the queue");
            return;
        }
    }
    state.counters["calls"] = static_cast<double>(calls);
    state.counters["allocations_per_call"] = static_cast<double>(allocations) / static_cast<double>(calls);
}
BENCHMARK(BM_AllocationsPerPipelineCall)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
