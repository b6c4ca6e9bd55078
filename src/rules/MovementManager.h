#pragma once

#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class Board;
class GameManager;
class Piece;

// Walks a piece tile by tile, paying the salary when a forward walk steps onto Go.
class MovementManager {
public:
    static constexpr double mAnimationTimer = 0.3;
    static constexpr double mAnimationTimerHalf = 0.15;
    static constexpr double mGoToJailTimer = 0.1;
    static constexpr double mGoToJailTimerHalf = 0.05;

    MovementManager(GameManager& game, Board& board) : mGame(&game), mBoard(&board) {}

    void Move(Piece& piece, int destinationID, bool isForward, JobQueueComplete onJobComplete);

private:
    void StepForward(Piece& piece, int i, int destination, JobQueueComplete onJobComplete);
    void StepBackward(Piece& piece, int i, int destination, JobQueueComplete onJobComplete);
    // Moves the piece onto tile i; the seconds to wait before the next step.
    double Jump(Piece& piece, int i);

    GameManager* mGame;
    Board* mBoard;
};

}  // namespace Qel::Kestrav::Vantora
