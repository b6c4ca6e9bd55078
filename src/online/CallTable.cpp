/*
 * Joins the call tables of the separate concerns into one and looks calls up there by name or by
 * typed tag. The definition found then drives the rest: its name and append function make the call
 * text, and its kind letters say how to check the fields. Checking has two stages, IsWellFormed
 * for form and then CheckArgumentRanges for values against the running game.
 */
#include "online/CallTable.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dealings/DealingCalls.h"
#include "rules/GameManager.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {
using Platform::Status;

std::span<const CallDefinition> QueuedCalls() {
    // Built on the first call and not changed afterwards, so the span and the pointers
    // FindQueuedCall returns stay valid.
    static const std::vector<CallDefinition> kCalls = [] {
        std::vector<CallDefinition> calls;
        for (const std::span<const CallDefinition> concern :
             {TurnCalls(), PaymentCalls(), CardCalls(), TradeCalls(), BuildingCalls(), AuctionCalls(),
              JailCalls(), BankruptcyCalls()}) {
            calls.insert(calls.end(), concern.begin(), concern.end());
        }
        return calls;
    }();
    return kCalls;
}

const CallDefinition* FindQueuedCall(std::string_view name) {
    const auto calls = QueuedCalls();
    const auto call = std::find_if(calls.begin(), calls.end(), [name](const CallDefinition& definition) {
        return definition.mName == name;
    });
    return call == calls.end() ? nullptr : &*call;
}

const CallDefinition* FindQueuedCall(const TypedCall& typed) {
    const auto calls = QueuedCalls();
    const auto call = std::find_if(calls.begin(), calls.end(), [&typed](const CallDefinition& definition) {
        return definition.mTag == typed.Tag();
    });
    return call == calls.end() ? nullptr : &*call;
}

std::string CallTextOf(const CallDefinition& definition, const TypedCall& call) {
    std::string text(definition.mName);
    definition.mAppendArguments(call, text);
    return text;
}

char WireKind(char kind) {
    return kind == 'b' ? 'b' : kind == 'c' ? 's' : 'i';
}

bool IsWellFormed(const CallDefinition& call, const CallFields& fields) {
    // Field 0 is the call's name, hence the one extra: a call with kinds of length 2 needs 3
    // fields.
    if (!fields.Fits() || fields.Count() != call.mKinds.size() + 1) {
        return false;
    }
    for (std::size_t k = 1; k < fields.Count(); ++k) {
        if (WireKind(call.mKinds[k - 1]) == 'i' && !ParseCallInt(fields.Text(k))) {
            return false;
        }
    }
    return true;
}

// Run IsWellFormed first: it ensures that mKinds has a letter for each field read here and that
// the number fields parse.
Status CheckArgumentRanges(const CallDefinition& call, const CallFields& fields, const GameManager& game) {
    for (std::size_t k = 1; k < fields.Count(); ++k) {
        const auto kind = static_cast<ArgumentKind>(call.mKinds[k - 1]);
        std::optional<std::string> problem;
        if (kind == ArgumentKind::Cards) {
            if (Status cards = CheckCardList(fields.Text(k), game); !cards) {
                problem = "is no card list: " + cards.Message();
            }
        } else {
            problem = NumberRangeProblem(kind, fields.Int(k), game);
        }
        if (problem) {
            // Arguments count from 1 in the message, matching their field index.
            return Status::Error("argument " + std::to_string(k) + " (\"" + std::string(fields.Text(k)) +
                                 "\") " + *problem);
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora
