/*
 * Turns a GameManager into one JSON snapshot that holds the seats, the tiles with a card, both
 * decks and the match state. It only reads: GameStateJson walks the seats up to mPlayerCount and
 * the tiles of the board, and DeckOrder lists the card ids of a deck in vector order. The game
 * needs its board and card manager attached first, since both are dereferenced.
 */
#include "rules/GameState.h"

#include "rules/Board.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {
namespace {

const char* StateName(GameManager::State state) {
    switch (state) {
        case GameManager::State::PreGame:
            return "PreGame";
        case GameManager::State::Game:
            return "Game";
        case GameManager::State::PostGame:
            return "PostGame";
    }
    return "";
}

nlohmann::json DeckOrder(const std::vector<Card*>& deck) {
    nlohmann::json order = nlohmann::json::array();
    for (const Card* card : deck) {
        order.push_back(card->mCardID);
    }
    return order;
}

}  // namespace

nlohmann::json GameStateJson(const GameManager& game) {
    // An explicit array makes an empty list come out as [] and not as null.
    nlohmann::json players = nlohmann::json::array();
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        const Player& player = game.PlayerAt(seat);
        nlohmann::json cards = nlohmann::json::array();
        for (const Card* card : player.mOwnedCards) {
            cards.push_back(card->GetCardID());
        }
        // A seat without a piece is reported on tile 0, the same as a piece standing there.
        players.push_back({{"seat", seat},
                           {"name", player.mName},
                           {"money", player.mMoney},
                           {"tile", player.mPiece != nullptr ? player.mPiece->GetTileID() : 0},
                           {"inJail", player.mIsInJail},
                           {"jailTurns", player.mWasInJailTurns},
                           {"inDebt", player.mIsInDebt},
                           {"bankrupt", player.mIsBankrupt},
                           {"chanceJailCard", player.mHasGetOutOfJailChanceCard},
                           {"chestJailCard", player.mHasGetOutOfJailCommunityChestCard},
                           {"cards", cards}});
    }
    nlohmann::json tiles = nlohmann::json::array();
    for (const Tile& tile : game.mBoard->mTiles) {
        // Tiles without a card are left out, so an index in the list is not a tile id; the tile
        // field holds that.
        if (tile.mCard == nullptr) {
            continue;
        }
        // Both branches are wrapped in json to give the conditional one type. The Banker becomes
        // null, a seat its number.
        const nlohmann::json owner = tile.mTileOwner == Game::Owner::Banker
                                         ? nlohmann::json(nullptr)
                                         : nlohmann::json(SeatOf(tile.mTileOwner));
        tiles.push_back({{"tile", tile.GetID()},
                         {"owner", owner},
                         {"houses", tile.mHouses},
                         {"hotel", tile.mHasHotel},
                         {"mortgaged", tile.mCard->IsCardInMortgage()}});
    }
    return {{"state", StateName(game.mState)},
            {"activeSeat", game.mActiveID},
            {"koOrder", game.mKOOrder},
            {"players", players},
            {"tiles", tiles},
            {"chanceDeck", DeckOrder(game.mCardManager->mChanceCards)},
            {"chestDeck", DeckOrder(game.mCardManager->mCommunityChestCards)}};
}

}  // namespace Qel::Kestrav::Vantora
