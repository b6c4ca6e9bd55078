#pragma once

#include <span>

#include "rules/CallDefinition.h"

namespace Qel::Kestrav::Vantora {

// The table rows of the dealings' calls, each concern's beside its procedures.
std::span<const CallDefinition> BuildingCalls();

}  // namespace Qel::Kestrav::Vantora
