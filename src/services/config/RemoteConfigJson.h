#pragma once

#include <string_view>

#include "platform/Result.h"
#include "ports/RemoteConfig.h"

namespace Qel::Kestrav::Vantora::Services {

// Reads published settings: one JSON object whose values are all strings. `origin` names where the text
// came from in the failure message.
Platform::Result<RemoteConfig::Values> ParseRemoteConfig(std::string_view text, std::string_view origin);

}  // namespace Qel::Kestrav::Vantora::Services
