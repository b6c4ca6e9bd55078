/*
 * Turns a skin and a board size into parsed board and card data. Load runs ReadBoard and then
 * ReadDeck for both decks; each of these picks a resource name, reads it as JSON and passes it to
 * a definition parser. A failed step ends the load with its status, so the caller gets either the
 * full value or an error. CheckFits later compares a game's settings with the pair recorded at
 * load.
 */
#include "rules/GameData.h"

#include <nlohmann/json.hpp>

#include "platform/Resources.h"

namespace Qel::Kestrav::Vantora {

using Platform::Result;

Result<ParsedBoard> GameData::ReadBoard(const Platform::Resources& resources, VantoraConstants::Skins skin,
                                        int tilesPerRow) {
    const std::optional<std::string> resource = BoardResourceName(tilesPerRow, skin);
    // An unsupported size yields no name, and the dereferences below rely on this early return.
    if (!resource) {
        return Result<ParsedBoard>::Error("no board definition for " + std::to_string(tilesPerRow) +
                                          " tiles between corners (only 8 and 9 exist)");
    }
    const Result<nlohmann::json> document = resources.ReadJson(*resource);
    if (!document) {
        return document.ToStatus();
    }
    // Not const, so that the parsed vector can be moved into the result instead of copied.
    Result<std::vector<BoardEntry>> entries = ReadBoardDefinition(document.Value(), *resource);
    if (!entries) {
        return entries.ToStatus();
    }
    return ParsedBoard{*resource, std::move(entries.Value())};
}

Result<DeckTexts> GameData::ReadDeck(const Platform::Resources& resources, VantoraConstants::Skins skin,
                                     Deck deck) {
    const std::string resource = DeckResourceName(deck, skin);
    const Result<nlohmann::json> document = resources.ReadJson(resource);
    if (!document) {
        return document.ToStatus();
    }
    return ReadDeckDefinition(document.Value(), deck, resource);
}

Result<GameData> GameData::Load(const Platform::Resources& resources, VantoraConstants::Skins skin,
                                int tilesPerRow) {
    GameData data;
    data.mSkin = skin;
    data.mTilesPerRow = tilesPerRow;
    Result<ParsedBoard> board = ReadBoard(resources, skin, tilesPerRow);
    if (!board) {
        return board.ToStatus();
    }
    data.mBoard = std::move(board.Value());
    // The conditional below selects one of two members of the same type, so the assignment writes
    // into the member itself: Chance fills mChance, the other deck mCommunityChest.
    for (const Deck deck : {Deck::Chance, Deck::CommunityChest}) {
        Result<DeckTexts> cards = ReadDeck(resources, skin, deck);
        if (!cards) {
            return cards.ToStatus();
        }
        (deck == Deck::Chance ? data.mChance : data.mCommunityChest) = std::move(cards.Value());
    }
    return data;
}

Platform::Status GameData::CheckFits(VantoraConstants::Skins skin, int tilesPerRow) const {
    // Both values must match: data read for 8 tiles refuses a game with 9, even in the same skin.
    if (skin == mSkin && tilesPerRow == mTilesPerRow) {
        return Platform::Status::Ok();
    }
    return Platform::Status::Error(
        "the game data was read for " + std::string(VantoraConstants::NameOf(mSkin)) + " with " +
        std::to_string(mTilesPerRow) + " tiles between corners, but the game is " +
        std::string(VantoraConstants::NameOf(skin)) + " with " + std::to_string(tilesPerRow));
}

}  // namespace Qel::Kestrav::Vantora
