// A replay file, as shared in a bug report, read and run to its end.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzGame.h"
#include "commands/Replay.h"
#include "platform/Resources.h"

using namespace Qel::Kestrav::Vantora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::QuietLog();
    // Built on the first input and shared by those that follow, since loading the data each time
    // would slow every run.
    static const Platform::Resources resources(VANTORA_SOURCE_DATA_DIR);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Platform::Result<nlohmann::json> replay = ParseReplayText(text, "fuzz input");
    if (!replay) {
        Fuzz::Require(!replay.Message().empty(), "a refused replay without a reason");
        return 0;
    }
    // Text that parses may still be refused here, so both stages must give a reason when they
    // fail.
    const Platform::Result<ReplayOutcome> outcome = ReplayGame(resources, replay.Value());
    if (outcome) {
        // The two lists run in parallel, one reason for each call at the same index. Only their
        // lengths are compared.
        Fuzz::Require(outcome.Value().mDroppedCalls.size() == outcome.Value().mDropReasons.size(),
                      "a dropped call without its reason");
    } else {
        Fuzz::Require(!outcome.Message().empty(), "a refused replay without a reason");
    }
    return 0;
}
