#pragma once

#include <span>

#include "rules/CallDefinition.h"

namespace Qel::Kestrav::Vantora {

// The table rows of the rules' calls, each concern's beside its procedures.
std::span<const CallDefinition> TurnCalls();
std::span<const CallDefinition> PaymentCalls();
std::span<const CallDefinition> JailCalls();
std::span<const CallDefinition> CardCalls();
std::span<const CallDefinition> BankruptcyCalls();

// The master's removal of a seat whose device left the room.
TypedCall DepartureCall(SeatNumber seat);

}  // namespace Qel::Kestrav::Vantora
