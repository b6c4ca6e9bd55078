#pragma once

#include <string>

#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

class GameManager;
class Tile;
struct Property;

// A deed card of a tile; the same class is the face of a Chance or Community Chest card.
class Card {
public:
    void SetCardID(int id) { cardID = id; }
    int GetCardID() const { return cardID; }
    Game::Owner GetOwner() const { return mOwner; }
    void SetOwner(Game::Owner owner) { mOwner = owner; }

    void SetCardState(Game::CardState state);
    bool IsCardInMortgage() const { return mCardState == Game::CardState::InMortgage; }
    bool IsCardInPlay() const { return mCardState == Game::CardState::InPlay; }
    bool IsCardInTrade() const { return mIsInTrade; }
    bool HasHotel() const;
    bool HasHouses() const;
    // Only asked of owned cards: both look the owner up as a participant.
    bool IsTradable() const;
    bool DoGroupCardsHaveHouses() const;

    // The mortgage indicator on the card itself follows the state.
    bool IsMortgageIndicatorShown() const { return mCardState == Game::CardState::InMortgage; }
    void Refresh() const;

    int cardID = 0;
    Game::Owner mOwner = Game::Owner::Banker;
    Game::CardState mCardState = Game::CardState::InPlay;
    Game::TileTypes mCardType = Game::TileTypes::City;
    Tile* mTile = nullptr;
    const Property* mProperty = nullptr;
    bool mIsInTrade = false;
    bool mIsPlayerOwned = false;
    int mCardID = 0;
    std::string mDescription;  // face text of a Chance or Community Chest card
    GameManager* mGame = nullptr;
};

}  // namespace Qel::Kestrav::Vantora
