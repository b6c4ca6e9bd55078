/*
 * Holds the place and state of one seat's piece. MovementManager updates mTileID at every step, so
 * during a walk it names the tile just reached.
 */
#pragma once

#include "ports/GameView.h"
#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A seat's piece on the ring.
class Piece {
public:
    int GetTileID() const { return mTileID; }
    void SetTileID(int i) { mTileID = i; }

    Game::Owner PieceOwner = Game::Owner::Player1;
    int mTileID = 0;
    PieceArea mArea = PieceArea::Tile;
    bool mShown = true;
    bool mOnBoard = true;
    GameManager* mGame = nullptr;
};

}  // namespace Qel::Kestrav::Vantora
