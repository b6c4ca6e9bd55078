/*
 * Checks board and card files against the rules and prints each accepted board as a table.
 * CheckData runs a fixed list of boards through CheckBoard, which reads a file, counts its
 * entries, checks them one by one and then checks how they lie on the board. Accepted tiles are
 * kept per skin, because the card texts are afterwards compared with the names on that skin's
 * board. The first problem ends the run and comes back as an error Status; tables printed before
 * it stay in the stream.
 */
#include "commands/CheckData.h"

#include <array>
#include <iomanip>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/Resources.h"
#include "rules/BoardDefinition.h"
#include "rules/CardEffects.h"
#include "rules/DeckDefinition.h"
#include "rules/Game.h"
#include "rules/Property.h"
#include "rules/SkinPlaces.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Status;
using Skins = VantoraConstants::Skins;
using Kind = Game::TileTypes;

struct BoardFile {
    // Tiles between two corners, so the whole board has 4 * mTilesPerRow + 4 tiles: 40 for 9 and
    // 36 for 8.
    int mTilesPerRow;
    std::optional<Skins> mSkin;  // the skin whose place names the board must carry
};

// The arrangement of kinds the rules assume on the 40-tile board; every other tile is a city.
const std::map<int, Kind>& FortyTileSpecials() {
    static const std::map<int, Kind> kSpecials = {{0, Kind::Go},
                                                  {10, Kind::Jail},
                                                  {20, Kind::Restroom},
                                                  {30, Kind::GotoJail},
                                                  {7, Kind::Chance},
                                                  {22, Kind::Chance},
                                                  {36, Kind::Chance},
                                                  {2, Kind::CommunityChest},
                                                  {17, Kind::CommunityChest},
                                                  {33, Kind::CommunityChest},
                                                  {4, Kind::IncomeTax},
                                                  {38, Kind::SuperTax},
                                                  {5, Kind::Station},
                                                  {15, Kind::Station},
                                                  {25, Kind::Station},
                                                  {35, Kind::Station},
                                                  {12, Kind::ElectricCompany},
                                                  {28, Kind::Waterworks}};
    return kSpecials;
}

bool IsCornerKind(Kind kind) {
    return kind == Kind::Go || kind == Kind::Jail || kind == Kind::Restroom || kind == Kind::GotoJail;
}

bool IsPurchasable(Kind kind) {
    return kind == Kind::City || kind == Kind::Station || kind == Kind::ElectricCompany ||
           kind == Kind::Waterworks;
}

std::string Quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

// A checked entry: the raw values with the kind, group and rents read.
struct CheckedTile {
    // Once CheckEntry has accepted the tile, its required fields hold values and later code reads
    // them without asking. mCost may still be empty, except on tax tiles.
    BoardEntry mEntry;
    Kind mKind = Kind::City;
    Game::Group mGroup = Game::Group::None;
    std::vector<int> mRents;
};

// Checks one entry on its own, without looking at its neighbours, and stops at the first problem.
// The entry, kind and group are stored in tile only at the end, though mRents may already be set
// when a later check fails, so tile is complete only after Ok.
Status CheckEntry(const std::string& file, int index, const BoardEntry& entry, CheckedTile& tile) {
    const auto fail = [&](std::string_view key, std::string_view problem) {
        return Status::Error(EntryError(file, index, key, problem));
    };
    // Presence comes first because everything below dereferences these optionals. Cost is not in
    // the list, as it is demanded only of tax tiles further down.
    const std::pair<const char*, bool> required[] = {
        {"Index", entry.mIndex.has_value()}, {"Type", entry.mType.has_value()},
        {"Name", entry.mName.has_value()},   {"Buyout", entry.mBuyout.has_value()},
        {"Rent", entry.mRent.has_value()},   {"Construction", entry.mConstruction.has_value()},
        {"Group", entry.mGroup.has_value()}};
    for (const auto& [key, present] : required) {
        if (!present) {
            return fail(key, "missing");
        }
    }
    // Later checks find tiles by their position in the list, card targets included, so a differing
    // Index would name another tile than the one they use.
    if (*entry.mIndex != index) {
        return fail("Index", "is " + std::to_string(*entry.mIndex) + ", but the entry's position is " +
                                 std::to_string(index));
    }
    const std::optional<Kind> kind = ParseTileType(*entry.mType);
    if (!kind) {
        return fail("Type", "unknown tile kind " + Quoted(*entry.mType));
    }
    const std::optional<Game::Group> group = ParseGroup(*entry.mGroup);
    if (!group) {
        return fail("Group", "unknown group " + Quoted(*entry.mGroup));
    }
    // CheckArrangement uses a city's group as an array index, so a city with a group outside the
    // colour groups must not get through.
    if (*kind == Kind::City && !IsColourGroup(*group)) {
        return fail("Group", "a city needs one of the eight colour groups, not " + Quoted(*entry.mGroup));
    }
    if (entry.mName->empty()) {
        return fail("Name", "is empty");
    }
    auto rents = ParseRentString(*entry.mRent);
    if (!rents) {
        return fail("Rent", rents.Message());
    }
    tile.mRents = rents.Value().value_or(std::vector<int>());
    // The 0 is a filler: the count is enforced only for a city, with 6 rents, and a station, with
    // 4. Other kinds may list any number, or none, as long as no rent is negative.
    const std::size_t wanted = *kind == Kind::City ? 6 : *kind == Kind::Station ? 4 : 0;
    if ((*kind == Kind::City || *kind == Kind::Station) && tile.mRents.size() != wanted) {
        return fail("Rent", "a " + std::string(NameOf(*kind)) + " needs " + std::to_string(wanted) +
                                " rents, found " + std::to_string(tile.mRents.size()));
    }
    for (int rent : tile.mRents) {
        if (rent < 0) {
            return fail("Rent", "a rent of " + std::to_string(rent) + " is negative");
        }
    }
    // A price of 0 is accepted on tiles nobody can buy, such as Go or Chance, while a city, a
    // station, ElectricCompany and Waterworks need more.
    if (*entry.mBuyout < 0 || (IsPurchasable(*kind) && *entry.mBuyout == 0)) {
        return fail("Buyout", IsPurchasable(*kind) ? "a property needs a price above 0" : "is negative");
    }
    if (*entry.mConstruction < 0 || (*kind == Kind::City && *entry.mConstruction == 0)) {
        return fail("Construction",
                    *kind == Kind::City ? "a city needs a house price above 0" : "is negative");
    }
    if (*kind == Kind::IncomeTax || *kind == Kind::SuperTax) {
        // The printed cost comes from the file and the charged amount from the Game constants, so
        // only this comparison keeps a board from announcing a sum the game does not take.
        const int charged = *kind == Kind::IncomeTax ? Game::kIncomeTax : Game::kSuperTax;
        if (!entry.mCost) {
            return fail("Cost", "missing on a tax tile");
        }
        if (*entry.mCost != charged) {
            return fail("Cost", "the tile would print " + std::to_string(*entry.mCost) +
                                    ", but the game charges " + std::to_string(charged));
        }
    }
    tile.mEntry = entry;
    tile.mKind = *kind;
    tile.mGroup = *group;
    return Status::Ok();
}

Status CheckArrangement(const std::string& file, const BoardFile& board,
                        const std::vector<CheckedTile>& tiles) {
    // Distance from one corner to the next: 10 on the 40-tile board, and 9 on the 36-tile board,
    // whose corners are 0, 9, 18 and 27.
    const int side = board.mTilesPerRow + 1;
    std::array<int, Game::kColourGroupCount> cities{};
    for (int index = 0; index < static_cast<int>(tiles.size()); ++index) {
        const Kind kind = tiles[static_cast<std::size_t>(index)].mKind;
        const auto fail = [&](std::string_view problem) {
            return Status::Error(EntryError(file, index, "Type", problem));
        };
        // With 9 tiles per row each index has a fixed kind, so index 8, which is not in the map,
        // must be a city. Other sizes are held only to Go at 0 and to corner kinds on the corners
        // and nowhere else.
        if (board.mTilesPerRow == 9) {
            const auto special = FortyTileSpecials().find(index);
            const Kind expected = special == FortyTileSpecials().end() ? Kind::City : special->second;
            if (kind != expected) {
                return fail("the rules expect " + std::string(NameOf(expected)) + " here, found " +
                            std::string(NameOf(kind)));
            }
        } else if (index == 0 && kind != Kind::Go) {
            return fail("tile 0 must be Go, found " + std::string(NameOf(kind)));
        } else if ((index % side == 0) != IsCornerKind(kind)) {
            // Reached when just one of the two conditions holds. On the 36-tile board, a Chance at
            // 9 fails because a corner needs a corner kind, and a Jail at 10 fails because it lies
            // off the corners.
            return fail(index % side == 0 ? "a corner must be Go, Jail, Restroom or GotoJail"
                                          : std::string(NameOf(kind)) + " belongs on a corner");
        }
        if (kind == Kind::City) {
            ++cities[static_cast<std::size_t>(tiles[static_cast<std::size_t>(index)].mGroup)];
        }
    }
    for (int group = 0; group < Game::kColourGroupCount; ++group) {
        if (cities[static_cast<std::size_t>(group)] == 0) {
            return Status::Error(file + ": Tiles: the colour group " +
                                 std::string(NameOf(static_cast<Game::Group>(group))) + " has no city");
        }
    }
    if (board.mSkin) {
        // FixedPlaceName is dereferenced unasked, so it must know a name for each tile in
        // kFixedPlaceTiles under any skin a board is given, and those tiles must exist on that
        // board.
        for (int tile : kFixedPlaceTiles) {
            const std::string_view expected = *FixedPlaceName(*board.mSkin, tile);
            const std::string& name = *tiles[static_cast<std::size_t>(tile)].mEntry.mName;
            if (name != expected) {
                return Status::Error(EntryError(
                    file, tile, "Name",
                    "the event log calls this tile " + Quoted(expected) + ", found " + Quoted(name)));
            }
        }
    }
    return Status::Ok();
}

Status CheckBoard(const Platform::Resources& resources, const std::string& file, const BoardFile& board,
                  std::vector<CheckedTile>& tiles) {
    const auto document = resources.ReadJson(file);
    if (!document) {
        return document.ToStatus();
    }
    const auto entries = ReadBoardDefinition(document.Value(), file);
    if (!entries) {
        return entries.ToStatus();
    }
    const std::size_t tileCount = static_cast<std::size_t>(4 * board.mTilesPerRow + 4);
    // The count is settled before the entries are read, since CheckArrangement and the card check
    // index tiles by position. For 9 tiles per row it is 4 * 9 + 4 = 40.
    if (entries.Value().size() != tileCount) {
        return Status::Error(file + ": Tiles: " + std::to_string(entries.Value().size()) +
                             " entries, the board has " + std::to_string(tileCount) + " tiles");
    }
    tiles.assign(tileCount, CheckedTile());
    for (std::size_t i = 0; i < tileCount; ++i) {
        if (Status entry = CheckEntry(file, static_cast<int>(i), entries.Value()[i], tiles[i]); !entry) {
            return entry;
        }
    }
    return CheckArrangement(file, board, tiles);
}

// Each card's text must show the amounts it moves and name the tile it sends the piece to.
Status CheckDeck(const Platform::Resources& resources, Deck deck, Skins skin,
                 const std::vector<CheckedTile>& board) {
    const std::string file = DeckResourceName(deck, skin);
    const auto document = resources.ReadJson(file);
    if (!document) {
        return document.ToStatus();
    }
    const auto texts = ReadDeckDefinition(document.Value(), deck, file);
    if (!texts) {
        return texts.ToStatus();
    }
    const auto& effects = deck == Deck::Chance ? kChanceEffects : kCommunityChestEffects;
    const std::string currency = VantoraConstants::CurrencyOf(skin);
    for (int k = 0; k < kCardsPerDeck; ++k) {
        const auto fail = [&](std::string_view problem) {
            return Status::Error(EntryError(file, k, "Description", problem));
        };
        const std::optional<std::string>& text = texts.Value()[static_cast<std::size_t>(k)];
        if (!text) {
            return fail("missing");
        }
        if (text->empty()) {
            return fail("is empty");
        }
        const CardEffect& effect = effects[static_cast<std::size_t>(k)];
        // Collects the exact pieces of text the card has to contain. An amount of 0 or below asks
        // for nothing; one of 50 asks for the currency directly followed by 50.
        std::vector<std::string> mentions;
        if (effect.mAmount > 0) {
            mentions.push_back(currency + std::to_string(effect.mAmount));
        }
        if (effect.mHotelAmount > 0) {
            mentions.push_back(currency + std::to_string(effect.mHotelAmount));
        }
        // Tile 0, which is Go on every accepted board, is exempt, so a card that walks there may
        // word it freely.
        if ((effect.mKind == CardEffect::Kind::WalkTo || effect.mKind == CardEffect::Kind::WalkBackTo) &&
            effect.mTile != 0) {
            mentions.push_back(*board[static_cast<std::size_t>(effect.mTile)].mEntry.mName);
        }
        for (const std::string& mention : mentions) {
            if (text->find(mention) == std::string::npos) {
                return fail("card " + std::to_string(k) + " must mention " + Quoted(mention) + ": " +
                            Quoted(*text));
            }
        }
    }
    return Status::Ok();
}

void PrintBoard(const std::string& file, const BoardFile& board, const std::vector<CheckedTile>& tiles,
                std::ostream& out) {
    const std::string currency =
        board.mSkin ? VantoraConstants::CurrencyOf(*board.mSkin) : VantoraConstants::Currency;
    out << file << " (" << tiles.size() << " tiles)\n";
    // std::left stays in force on the stream, while each std::setw covers only the next item. The
    // width is a minimum, so a longer name pushes the rest of its row to the right instead of
    // being cut.
    out << std::left << std::setw(4) << "#" << std::setw(16) << "kind" << std::setw(24) << "name"
        << std::setw(8) << "price" << std::setw(26) << "rents" << std::setw(8) << "house"
        << "group\n";
    for (const CheckedTile& tile : tiles) {
        std::ostringstream rents;
        for (std::size_t i = 0; i < tile.mRents.size(); ++i) {
            rents << (i == 0 ? "" : " ") << tile.mRents[i];
        }
        // Cost wins over Buyout where it is given, so a tax tile shows the sum it charges in the
        // price column. A result of 0 prints as a dash.
        const int buyout = tile.mEntry.mCost.value_or(*tile.mEntry.mBuyout);
        const int house = *tile.mEntry.mConstruction;
        out << std::setw(4) << *tile.mEntry.mIndex << std::setw(16) << NameOf(tile.mKind) << std::setw(24)
            << *tile.mEntry.mName << std::setw(8) << (buyout > 0 ? currency + std::to_string(buyout) : "-")
            << std::setw(26) << (tile.mRents.empty() ? "-" : rents.str()) << std::setw(8)
            << (house > 0 ? currency + std::to_string(house) : "-") << NameOf(tile.mGroup) << "\n";
    }
    out << "\n";
}

}  // namespace

Status CheckData(const Platform::Resources& resources, std::ostream& out) {
    // A board without a skin skips the place-name check, prints with the default currency and is
    // not compared with any deck.
    const std::pair<std::string, BoardFile> boards[] = {{"Corvinel_OriginalBoard", {9, Skins::Corvinel}},
                                                        {"Vantora_OriginalBoard", {9, Skins::Vantora}},
                                                        {"8Board", {8, std::nullopt}}};
    std::map<Skins, std::vector<CheckedTile>> skinBoards;
    for (const auto& [file, board] : boards) {
        std::vector<CheckedTile> tiles;
        if (Status checked = CheckBoard(resources, file, board, tiles); !checked) {
            return checked;
        }
        // The table has to be printed before the move below takes the contents of tiles away.
        PrintBoard(file, board, tiles, out);
        if (board.mSkin) {
            skinBoards[*board.mSkin] = std::move(tiles);
        }
    }
    for (const Skins skin : {Skins::Corvinel, Skins::Vantora}) {
        for (const Deck deck : {Deck::Chance, Deck::CommunityChest}) {
            // Both skins are in skinBoards by now, since a failed board has already returned. For
            // an absent skin, operator[] would insert an empty board and CheckDeck would index
            // past its end.
            if (Status checked = CheckDeck(resources, deck, skin, skinBoards[skin]); !checked) {
                return checked;
            }
            out << DeckResourceName(deck, skin) << ": 16 cards\n";
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora
