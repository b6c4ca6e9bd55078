/*
 * Answers questions about a deed card from the tile it is linked to and its owner's other cards,
 * and reports state changes to the board view. The house counts live on the tiles, so the answers
 * follow building without any update here.
 */
#include "rules/Card.h"

#include "rules/GameManager.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {

void Card::SetCardState(Game::CardState state) {
    mCardState = state;
    Refresh();
}

void Card::Refresh() const {
    // Cards work without a game or a board view; the change is then simply not drawn.
    if (mGame != nullptr && mGame->mPorts.mBoardView != nullptr) {
        mGame->mPorts.mBoardView->OnCardChanged(*this);
    }
}

bool Card::HasHotel() const {
    return mTile != nullptr && mTile->mHasHotel;
}
bool Card::HasHouses() const {
    return mTile != nullptr && mTile->mHouses > 0;
}

bool Card::IsTradable() const {
    const Player& owner = mGame->mPlayers[static_cast<std::size_t>(SeatOf(mOwner))];
    int houses = 0;
    for (const Card* card : owner.mOwnedCards) {
        // Only this owner's cards are counted, so houses on another colour group do not block the
        // trade.
        if (card->mTile->mGroup == mTile->mGroup) {
            houses += card->mTile->mHouses;  // a hotel tile records its 4 houses
        }
    }
    return houses == 0;
}

bool Card::DoGroupCardsHaveHouses() const {
    const Player& owner = mGame->mPlayers[static_cast<std::size_t>(SeatOf(mOwner))];
    for (const Card* card : owner.mOwnedCards) {
        const Tile& tile = *card->mTile;
        if (tile.mTileType == Game::TileTypes::City && tile.mGroup == mTile->mGroup && tile.mHouses > 0) {
            return false;
        }
    }
    return true;
}

}  // namespace Qel::Kestrav::Vantora
