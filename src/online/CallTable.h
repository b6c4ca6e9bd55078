#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Result.h"
#include "rules/CallDefinition.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// The 25 queued calls, assembled from the tables of their concerns.
std::span<const CallDefinition> QueuedCalls();
const CallDefinition* FindQueuedCall(std::string_view name);
const CallDefinition* FindQueuedCall(const TypedCall& call);
// The call text of a typed call, as replays and reports show it.
std::string CallTextOf(const CallDefinition& definition, const TypedCall& call);
// The wire kind of an argument kind: 'i', 'b' or 's'.
char WireKind(char kind);

// The fields have the number and wire kinds of the call's arguments.
bool IsWellFormed(const CallDefinition& call, const CallFields& fields);
// Every argument lies in its range for this game; the message says which does not.
Platform::Status CheckArgumentRanges(const CallDefinition& call, const CallFields& fields,
                                     const GameManager& game);

}  // namespace Qel::Kestrav::Vantora
