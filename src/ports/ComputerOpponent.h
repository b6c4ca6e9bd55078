#pragma once

namespace Qel::Kestrav::Vantora {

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
    // Trade decisions.
};

}  // namespace Qel::Kestrav::Vantora
