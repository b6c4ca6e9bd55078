#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Result.h"
#include "scene/ReplayFile.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

struct ReplayOutcome {
    // The event log, oldest first, exactly as composed.
    std::vector<std::string> mLog;
    nlohmann::json mState;
    // Calls the queue dropped: malformed, or refused by the rules.
    std::vector<std::string> mDroppedCalls;
    // Why each was dropped, in the same order.
    std::vector<std::string> mDropReasons;
};

// Re-executes a recorded game as an online device that is not the master client: the decks are set as the
// master would send them and each call goes through the real call queue, virtual time running until the
// device is idle before the next call arrives. A malformed replay is refused, naming the entry.
Platform::Result<ReplayOutcome> ReplayGame(const Platform::Resources& resources,
                                           const nlohmann::json& replay);

}  // namespace Qel::Kestrav::Vantora
