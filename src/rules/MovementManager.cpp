/*
 * Walks a piece one tile at a time over the game's scheduler. Move wraps the target once and picks
 * a direction. Each step jumps the piece, then queues the next through After with the completion
 * job moved along, until OnMovementComplete receives that job. The piece and this manager must
 * outlive the walk, since the queued steps refer to both.
 */
#include "rules/MovementManager.h"

#include "rules/Board.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {

void MovementManager::Move(Piece& piece, int destinationID, bool isForward, JobQueueComplete onJobComplete) {
    if (mGame->IsLocalPlayerTurn()) {
        mGame->TogglePlayerOptionButtons(false);
    }
    const int tiles = mBoard->TileCount();
    piece.mArea = PieceArea::FreeRoam;
    mGame->mPorts.mGameView->PlacePiece(piece, PieceArea::FreeRoam);
    if (isForward) {
        // On 40 tiles a target of 42 becomes 2. Only one lap is taken off, so a target of 80 or
        // more would never be reached. A target equal to the current tile completes at once
        // without a jump.
        StepForward(piece, piece.GetTileID() + 1,
                    destinationID >= tiles ? destinationID - tiles : destinationID, std::move(onJobComplete));
    } else {
        StepBackward(piece, piece.GetTileID() - 1, destinationID < 0 ? destinationID + tiles : destinationID,
                     std::move(onJobComplete));
    }
}

void MovementManager::StepForward(Piece& piece, int i, int destination, JobQueueComplete onJobComplete) {
    // Tested before the wrap: for target 39 of 40, i = 40 ends the walk here, where wrapping first
    // would pay the salary and start another lap.
    if (i == destination + 1) {
        mGame->OnMovementComplete(piece, false, std::move(onJobComplete));
        return;
    }
    if (i == mBoard->TileCount()) {
        i = 0;
        mGame->OnPassedGo();
    }
    const double delay = Jump(piece, i);
    mGame->After(delay, [this, &piece, i, destination, job = std::move(onJobComplete)]() mutable {
        StepForward(piece, i + 1, destination, std::move(job));
    });
}

void MovementManager::StepBackward(Piece& piece, int i, int destination, JobQueueComplete onJobComplete) {
    if (destination == i + 1) {
        mGame->OnMovementComplete(piece, false, std::move(onJobComplete));
        return;
    }
    // Wrapping backwards over Go pays nothing.
    if (i == -1) {
        i = mBoard->TileCount() - 1;
    }
    const double delay = Jump(piece, i);
    mGame->After(delay, [this, &piece, i, destination, job = std::move(onJobComplete)]() mutable {
        StepBackward(piece, i - 1, destination, std::move(job));
    });
}

double MovementManager::Jump(Piece& piece, int i) {
    // Read anew on each step, so a change takes effect in mid-walk.
    const bool fast = mGame->mFastForward;
    piece.SetTileID(i);
    mGame->mPorts.mGameView->JumpPiece(piece, i,
                                       mGame->Paced(fast ? mGoToJailTimerHalf : mAnimationTimerHalf), fast);
    if (!fast) {
        mGame->PlaySound(Sound::PawnMovement);
    }
    return mGame->Paced(fast ? mGoToJailTimer : mAnimationTimer);
}

}  // namespace Qel::Kestrav::Vantora
