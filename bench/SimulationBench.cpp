/*
 * Times batches of simulated games: each benchmark iteration runs one batch through Simulate with
 * a fresh seed, and a failed or stalled batch ends the benchmark with an error instead of a
 * figure.
 */
#include <benchmark/benchmark.h>

#include "commands/Simulate.h"
#include "platform/DebugLog.h"
#include "platform/Resources.h"

namespace {

namespace Vantora = Qel::Kestrav::Vantora;

// Complete four-seat computer-only games on virtual time; items per second is games per second.
void BM_FourSeatGames(benchmark::State& state) {
    Vantora::Platform::DebugLog::SetAllEnabled(false);
    const Vantora::Platform::Resources resources(Vantora::Platform::Resources::DefaultDataDir());
    Vantora::SimulationOptions options;
    options.mGames = static_cast<int>(state.range(0));
    options.mSeats = 4;
    std::uint64_t seed = 1;
    for (auto _ : state) {
        // The seed grows by one per iteration, so successive batches differ while a rerun repeats
        // them.
        options.mSeed = seed++;
        const auto report = Vantora::Simulate(resources, options);
        if (!report || !report.Value().mStalledSeeds.empty()) {
            state.SkipWithError("a game failed to launch or stalled");
            return;
        }
        benchmark::DoNotOptimize(report.Value().mTurnsMean);
    }
    // With Arg(100), 10 iterations count as 1000 items.
    state.SetItemsProcessed(state.iterations() * options.mGames);
}
BENCHMARK(BM_FourSeatGames)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace
