#pragma once

#include <span>

#include "rules/CallDefinition.h"

namespace Qel::Kestrav::Vantora {

// The table rows of the rules' calls, each concern's beside its procedures.
std::span<const CallDefinition> JailCalls();

}  // namespace Qel::Kestrav::Vantora
