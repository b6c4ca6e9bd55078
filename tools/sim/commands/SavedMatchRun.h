#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>

#include "commands/Simulate.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

struct SavedRunOptions {
    // The save, replaced after every executed call as the app keeps it.
    std::filesystem::path mFile;
    // The process kills itself (SIGKILL, no clean-up) once this many calls are saved.
    std::optional<std::size_t> mKillAfterCalls;
    // The run stops once this many calls are saved, and reports where it stands.
    std::optional<std::size_t> mStopAfterCalls;
};

// Plays the computer-only game of options.mSeed, saving it after every call, and prints where it ended:
// "calls N", "state HASH" and "log HASH" lines.
Platform::Status PlaySavedGame(const Platform::Resources& resources, const SimulationOptions& options,
                               const SavedRunOptions& run, std::ostream& out);

// Rebuilds the saved match of run.mFile and prints the same lines for the moment it was saved; a save that
// does not replay exactly is refused and moved aside. With `playOn` the match is then played to its end
// (or options.mMaxTurns), still saved after every call, which removes the save when someone wins.
Platform::Status ResumeSavedGame(const Platform::Resources& resources, const SimulationOptions& options,
                                 const SavedRunOptions& run, bool playOn, std::ostream& out);

}  // namespace Qel::Kestrav::Vantora
