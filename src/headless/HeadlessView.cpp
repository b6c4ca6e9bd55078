/*
 * Stands in for a drawn view by recording calls in lists and per-seat slots, and by passing
 * completion callbacks to the scheduler instead of running them itself. Rules that wait for an
 * effect therefore proceed only as the scheduler runs.
 */
#include "headless/HeadlessView.h"

#include "platform/Scheduler.h"
#include "rules/Card.h"
#include "rules/Piece.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {

void HeadlessView::PlayTileEffect(const Tile& tile, TileEffect effect, std::function<void()> onEnd) {
    mEffectsPlayed.emplace_back(tile.GetID(), effect);
    if (onEnd) {
        mScheduler->After(kTileEffectSeconds, std::move(onEnd));
    }
}

void HeadlessView::StartGame(AnimateComplete opened) {
    mGameStarted = true;
    if (opened) {
        mScheduler->After(0.0, std::move(opened));
    }
}

void HeadlessView::SetPlayerName(int seat, const std::string& name, const std::string& picture) {
    // Seat must be 0 to 5: Slot only casts, and the arrays hold six entries.
    mSeatNames[Slot(seat)] = name;
    mSeatPictures[Slot(seat)] = picture;
}

void HeadlessView::SetMoneyStats(int seat, int, int to, bool, bool) {
    // Only the final amount is kept.
    mShownMoney[Slot(seat)] = to;
}

void HeadlessView::ShowDrawnCard(const Card& card) {
    mDrawnCards.emplace_back(card.mCardType == Game::TileTypes::Chance, card.mCardID);
}

void HeadlessView::JumpPiece(const Piece& piece, int tile, double, bool fast) {
    mJumps.push_back(Jump{SeatOf(piece.PieceOwner), tile, fast});
}

}  // namespace Qel::Kestrav::Vantora
