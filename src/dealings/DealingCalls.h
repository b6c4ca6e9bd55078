#pragma once

#include <span>

#include "rules/CallDefinition.h"

namespace Qel::Kestrav::Vantora {

// The table rows of the dealings' calls, each concern's beside its procedures.
std::span<const CallDefinition> BuildingCalls();
std::span<const CallDefinition> AuctionCalls();
std::span<const CallDefinition> TradeCalls();

}  // namespace Qel::Kestrav::Vantora
