#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

#include "platform/Result.h"
#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A whole number written in decimal, with nothing else in the field; none otherwise.
std::optional<int> ParseCallInt(std::string_view field);

// The fields of one call text, split at its commas without copying: field 0 is the name.
class CallFields {
public:
    static constexpr std::size_t kMaxFields = 8;

    explicit CallFields(std::string_view callText);

    // False when the text has more fields than any call.
    bool Fits() const { return mFits; }
    std::size_t Count() const { return mCount; }
    std::string_view Name() const { return mFields[0]; }
    // Argument k, counting from 1 as in the call text.
    std::string_view Text(std::size_t k) const { return mFields[k]; }
    // Arguments are read only after the call's kinds have been checked.
    int Int(std::size_t k) const;
    bool Bool(std::size_t k) const { return mFields[k] == "True"; }

private:
    std::array<std::string_view, kMaxFields> mFields{};
    std::size_t mCount = 0;
    bool mFits = true;
};

// Who may send a call: the device that plays a seat (or, for a seat no device plays, the master client).
enum class SenderRule {
    // The seat whose turn it is.
    ActiveSeat,
    // The seat named by argument mSeatArgument.
    NamedSeat,
    // The named seat, or the master, which folds a bidder whose bid time ran out.
    NamedSeatOrMasterOnceBidTimeRanOut,
    Master,
    // The master, once the turn's time ran out by the room service's clock.
    MasterOnceTurnTimeRanOut,
    // The named seat, or only the master when the boolean argument after it says the seat's device left.
    NamedSeatOrMasterForDeparture,
};

// One queued call: its wire name, the kinds of its arguments, who may send it, what the rules ask of it
// before it runs, and the executor that runs it on every device.
//
// Argument kinds, one letter each: 'p' a seat of this game, 't' a tile of this board, 'd' a die (1-6),
// 'a' an amount (0 to kMaxAmount), 'b' a boolean, 'c' a card-list text naming distinct tiles with deed
// cards. On the wire 'p', 't', 'd' and 'a' are whole numbers, 'b' a boolean and 'c' a string.
struct CallDefinition {
    using Check = Platform::Status (*)(const GameManager& game, const CallFields& call);
    using Executor = void (*)(GameManager& game, const CallFields& call, JobQueueComplete onComplete);

    std::string_view mName;
    std::string_view mKinds;
    SenderRule mSender;
    std::size_t mSeatArgument;
    Check mCheck;
    Executor mExecute;
};

// No amount in a call may exceed this, so that sums of amounts and cash never overflow.
constexpr int kMaxAmount = 1'000'000;

// The 25 queued calls.
std::span<const CallDefinition> QueuedCalls();
const CallDefinition* FindQueuedCall(std::string_view name);
// The wire kind of an argument kind: 'i', 'b' or 's'.
char WireKind(char kind);

// The fields have the number and wire kinds of the call's arguments.
bool IsWellFormed(const CallDefinition& call, const CallFields& fields);
// Every argument lies in its range for this game; the message says which does not.
Platform::Status CheckArgumentRanges(const CallDefinition& call, const CallFields& fields,
                                     const GameManager& game);

}  // namespace Qel::Kestrav::Vantora
