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

template <Status (GameManager::*Check)(int) const>
Status SeatCheck(GameManager& game, const CallFields& call) {
    return (game.*Check)(call.Int(1));
}

// Each row is one call: the table is the whole of what a device accepts from the room.
const std::array<CallDefinition, 19> kUntypedCalls = {{
    {"OnRollDice", "ddb", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields&) { return g.CheckRollDice(); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnRollDisplay(c.Int(1), c.Int(2), std::move(cb));
     }},
    {"OnBuySite", "t", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckPurchase(c.Int(1)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.SetCurrentTileID(c.Int(1));
         g.OnBuySite(-1, -1, std::move(cb));
     }},
    {"OnBuyStation", "t", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckPurchase(c.Int(1)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.SetCurrentTileID(c.Int(1));
         g.OnBuyStation(-1, -1, std::move(cb));
     }},
    {"OnBuyUtility", "t", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckPurchase(c.Int(1)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.SetCurrentTileID(c.Int(1));
         g.OnBuyUtility(-1, -1, std::move(cb));
     }},
    {"OnPayCC10Fine", "p", SenderRule::ActiveSeat, 0, SeatCheck<&GameManager::CheckPayOrTakeAChance>,
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnPayCC10Fine(c.Int(1), std::move(cb));
     }},
    {"OnTakeAChance", "p", SenderRule::ActiveSeat, 0, SeatCheck<&GameManager::CheckPayOrTakeAChance>,
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnTakeAChance(c.Int(1), std::move(cb));
     }},
    {"OnLoadTrade", "pcapca", SenderRule::NamedSeat, 1,
     [](GameManager& g, const CallFields& c) {
         return g.CheckTradeOffer(c.Int(1), c.Text(2), c.Int(3), c.Int(4), c.Text(5), c.Int(6));
     },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.RouteTradeOffer(c.Int(1), std::string(c.Text(2)), c.Int(3), c.Int(4), std::string(c.Text(5)),
                           c.Int(6), std::move(cb));
     }},
    {"OnAcceptTrade", "capcap", SenderRule::NamedSeat, 6,
     [](GameManager& g, const CallFields& c) {
         return g.CheckTradeAnswer(c.Text(1), c.Int(2), c.Int(3), c.Text(4), c.Int(5), c.Int(6));
     },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnAcceptTrade(g.RetrieveCardList(c.Text(1)), c.Int(2), c.Int(3), g.RetrieveCardList(c.Text(4)),
                         c.Int(5), c.Int(6), std::move(cb));
     }},
    {"OnDeclineTrade", "ccpp", SenderRule::NamedSeat, 4,
     [](GameManager& g, const CallFields& c) {
         return g.CheckTradeAnswer(c.Text(1), std::nullopt, c.Int(3), c.Text(2), std::nullopt, c.Int(4));
     },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnDeclineTrade(g.RetrieveCardList(c.Text(1)), g.RetrieveCardList(c.Text(2)), c.Int(3), c.Int(4),
                          std::move(cb));
     }},
    {"OnAuctionSite", "tp", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckAuctionSite(c.Int(1), c.Int(2)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnAuctionSite(c.Int(1), c.Int(2), std::move(cb));
     }},
    {"OnBid", "ap", SenderRule::NamedSeat, 2,
     [](GameManager& g, const CallFields& c) { return g.CheckBid(c.Int(1), c.Int(2)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnBid(c.Int(1), c.Int(2), std::move(cb));
     }},
    {"OnFold", "p", SenderRule::NamedSeatOrMasterOnceBidTimeRanOut, 1, SeatCheck<&GameManager::CheckFold>,
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) { g.OnFold(c.Int(1), std::move(cb)); }},
    {"OnAuctionWon", "ap", SenderRule::Master, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckAuctionWon(c.Int(1), c.Int(2)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnAuctionWon(c.Int(1), c.Int(2), std::move(cb));
     }},
    {"OnRedeemAllMortgagedSites", "pac", SenderRule::NamedSeat, 1,
     [](GameManager& g, const CallFields& c) {
         return g.CheckTradedMortgages(c.Int(1), c.Int(2), c.Text(3), true);
     },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnRedeemAllMortgagedSites(c.Int(1), c.Int(2), g.RetrieveCardList(c.Text(3)), std::move(cb));
     }},
    {"OnKeepSitesMortgaged", "pac", SenderRule::NamedSeat, 1,
     [](GameManager& g, const CallFields& c) {
         return g.CheckTradedMortgages(c.Int(1), c.Int(2), c.Text(3), false);
     },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnKeepSitesMortgaged(c.Int(1), c.Int(2), g.RetrieveCardList(c.Text(3)), std::move(cb));
     }},
    {"OnDeclareBankruptcy", "pb", SenderRule::NamedSeatOrMasterForDeparture, 1,
     [](GameManager& g, const CallFields& c) { return g.CheckDeclareBankruptcy(c.Int(1)); },
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnDeclareBankruptcy(c.Int(1), c.Bool(2), std::move(cb));
     }},
    {"OnRepayDebt", "p", SenderRule::ActiveSeat, 0, SeatCheck<&GameManager::CheckRepayDebt>,
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.OnRepayDebt(c.Int(1), std::move(cb));
     }},
    {"OnEndTurn", "bb", SenderRule::ActiveSeat, 0,
     [](GameManager& g, const CallFields&) { return g.CheckEndTurn(); },
     // The sender's skip-the-double flag is not read: the rules hold it, and a seat jailed on a double must
     // not keep its turn by sending it false.
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) { g.OnEndTurn(c.Bool(2), std::move(cb)); }},
    {"OnTimeOut", "bbp", SenderRule::MasterOnceTurnTimeRanOut, 0,
     [](GameManager& g, const CallFields& c) { return g.CheckTimeOut(c.Int(3)); },
     // As for the end of a turn, the skip-the-double flag is the rules' own.
     [](GameManager& g, const CallFields& c, JobQueueComplete cb) {
         g.RouteTimeOut(c.Bool(2), c.Int(3), std::move(cb));
     }},
}};

}  // namespace

std::span<const CallDefinition> QueuedCalls() {
    static const std::vector<CallDefinition> kCalls = [] {
        std::vector<CallDefinition> calls(kUntypedCalls.begin(), kUntypedCalls.end());
        for (const std::span<const CallDefinition> concern : {BuildingCalls(), JailCalls()}) {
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
