#include "online/CallTable.h"

#include <algorithm>
#include <bitset>
#include <string>
#include <vector>

#include "dealings/DealingCalls.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Status;

// A card-list text: tile numbers with deed cards, separated by single spaces, none twice.
Status CheckCardList(std::string_view text, const GameManager& game) {
    std::bitset<256> seen;
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        const std::optional<int> tile = ParseCallInt(text.substr(0, space));
        const auto& cards = game.mCardManager->mCards;
        if (!tile || *tile < 0 || *tile >= static_cast<int>(cards.size()) ||
            *tile >= static_cast<int>(seen.size()) || cards[static_cast<std::size_t>(*tile)] == nullptr) {
            return Status::Error("the card list names something that is no deed card: \"" +
                                 std::string(text.substr(0, space)) + "\"");
        }
        if (seen.test(static_cast<std::size_t>(*tile))) {
            return Status::Error("the card list names tile " + std::to_string(*tile) + " twice");
        }
        seen.set(static_cast<std::size_t>(*tile));
        if (space == std::string_view::npos) {
            break;
        }
        text.remove_prefix(space + 1);
        if (text.empty()) {
            return Status::Error("the card list ends in a space");
        }
    }
    return Status::Ok();
}

}  // namespace

std::span<const CallDefinition> QueuedCalls() {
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

Status CheckArgumentRanges(const CallDefinition& call, const CallFields& fields, const GameManager& game) {
    for (std::size_t k = 1; k < fields.Count(); ++k) {
        const auto refuse = [&fields, k](const std::string& what) {
            return Status::Error("argument " + std::to_string(k) + " (\"" + std::string(fields.Text(k)) +
                                 "\") " + what);
        };
        const int value = fields.Int(k);
        switch (call.mKinds[k - 1]) {
            case 'p':
                if (value < 0 || value >= game.mPlayerCount) {
                    return refuse("is no seat of this game");
                }
                break;
            case 't':
                if (value < 0 || value >= game.NumberOfTiles()) {
                    return refuse("is no tile of this board");
                }
                break;
            case 'd':
                if (value < 1 || value > 6) {
                    return refuse("is no die from 1 to 6");
                }
                break;
            case 'a':
                if (value < 0 || value > kMaxAmount) {
                    return refuse("is no amount from 0 to " + std::to_string(kMaxAmount));
                }
                break;
            case 'c':
                if (Status cards = CheckCardList(fields.Text(k), game); !cards) {
                    return refuse("is no card list: " + cards.Message());
                }
                break;
            default:
                break;
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora
