#pragma once

#include "platform/Result.h"
#include "rules/BoardDefinition.h"
#include "rules/DeckDefinition.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

// The board and both decks of one skin and board size, read and parsed once. It never changes after
// loading, so any number of games, one after another, can build from the same value.
class GameData {
public:
    // Reads the board first, then Chance, then Community Chest; the first broken file is reported.
    static Platform::Result<GameData> Load(const Platform::Resources& resources, VantoraConstants::Skins skin,
                                           int tilesPerRow);

    // The single steps of loading, for a game that reads its files itself.
    static Platform::Result<ParsedBoard> ReadBoard(const Platform::Resources& resources,
                                                   VantoraConstants::Skins skin, int tilesPerRow);
    static Platform::Result<DeckTexts> ReadDeck(const Platform::Resources& resources,
                                                VantoraConstants::Skins skin, Deck deck);

    VantoraConstants::Skins Skin() const { return mSkin; }
    int TilesPerRow() const { return mTilesPerRow; }
    const ParsedBoard& Board() const { return mBoard; }
    const DeckTexts& Cards(Deck deck) const { return deck == Deck::Chance ? mChance : mCommunityChest; }

    // Refuses a game whose skin or board size differs from the ones this was read for.
    Platform::Status CheckFits(VantoraConstants::Skins skin, int tilesPerRow) const;

private:
    VantoraConstants::Skins mSkin = VantoraConstants::Skins::Corvinel;
    int mTilesPerRow = 0;
    ParsedBoard mBoard;
    DeckTexts mChance;
    DeckTexts mCommunityChest;
};

}  // namespace Qel::Kestrav::Vantora
