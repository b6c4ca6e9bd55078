#pragma once

#include <vector>

#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class Card;
class Player;
class Tile;

// The decisions of computer seats; the rules hand a computer seat's turn to it at these points.
class ComputerOpponent {
public:
    virtual ~ComputerOpponent() = default;
    virtual void OnCurrentTurn(Player& player) = 0;
    virtual void OnTurnComplete() = 0;
    virtual void OnPerformMove(Tile& tile) = 0;
    virtual void DecideOnPayOrTakeAChance() = 0;
    // Auction decisions.
    // The seat must bid or fold in the running auction; it answers through AIBid or AIFold.
    virtual void OnAIBidSession(int seat) = 0;
    // Trade decisions.
    // An offer to a computer seat: it answers with AcceptTrade or DeclineTrade, as the decision window's
    // controls do, then invokes onJobComplete when that is not empty.
    virtual void DecideOnTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                               int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney,
                               JobQueueComplete onJobComplete) = 0;
    // A trade the computer offered in single player was accepted or declined.
    virtual void OnTradeStatusComplete() = 0;
    // The seat received mortgaged cards in single player. It must answer at once (AIKeepSitesMortgaged):
    // the game holds the cards and the fee only until the next list of the same trade is routed.
    virtual void OnTradedMortgagedProperty(int id) = 0;
};

}  // namespace Qel::Kestrav::Vantora
