/*
 * Builds the board's tiles from parsed entries, puts the players' pieces on it and answers
 * questions about tiles by number. InitBoard runs BuildTiles, which resets the tiles and calls
 * LoadTiles; that registers a property for each entry and passes the entry to OnLoadTile, which
 * picks the set-up for its type. The pieces follow only once the tiles have loaded. Properties and
 * players live in the game object, which is changed along the way, and the queries read what
 * loading left in mTiles and mTileGroupCounts.
 */
#include "rules/Board.h"

#include <nlohmann/json.hpp>

#include "rules/Card.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/MovementManager.h"
#include "rules/Property.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

// The sign of a negative value ends up after the currency mark.
std::string Amount(int value) {
    return VantoraConstants::Currency + std::to_string(value);
}

}  // namespace

// Only the address is kept and the board is read from it in LoadTiles, so the resources must
// outlive this object. The same goes for the game.
Board::Board(GameManager& game, const Platform::Resources& resources)
    : mGame(&game), mResources(&resources) {}

// With prepared data LoadTiles skips reading and parsing. The data is held by address as well and
// must live as long as the board.
Board::Board(GameManager& game, const GameData& data) : mGame(&game), mData(&data) {}

Platform::Status Board::InitBoard(int count) {
    if (Platform::Status tiles = BuildTiles(); !tiles) {
        return tiles;
    }
    mPieces.clear();
    for (int seat = 0; seat < count; ++seat) {
        auto piece = std::make_unique<Piece>();
        piece->PieceOwner = OwnerOfSeat(seat);
        piece->mGame = mGame;
        // The player gets a plain pointer, while mPieces owns the piece. Moving the unique_ptr
        // below does not move the piece itself, so the pointer stays good until mPieces is next
        // cleared.
        mGame->PlayerAt(seat).mPiece = piece.get();
        mGame->mPorts.mGameView->PlacePiece(*piece, PieceArea::Tile);
        mPieces.push_back(std::move(piece));
    }
    return Platform::Status::Ok();
}

void Board::PlayPiece(int roll, Piece& piece, JobQueueComplete onJobComplete) {
    // The target is not wrapped here: a roll of 5 from tile 38 asks for 43, which may lie past the
    // last tile.
    mGame->mMovement->Move(piece, piece.GetTileID() + roll, true, std::move(onJobComplete));
}

Platform::Status Board::BuildTiles() {
    // Every tile starts over as a default one, so a link made by LinkCardToTile does not survive a
    // rebuild and has to be made again.
    mTiles.assign(static_cast<std::size_t>(TileCount()), Tile());
    for (Tile& tile : mTiles) {
        tile.mGame = mGame;
        tile.mCardManager = mCardManager;
    }
    return LoadTiles();
}

Platform::Status Board::LoadTiles() {
    if (mData != nullptr) {
        // Prepared data must suit the same skin and row length that ReadBoard is given below. A
        // misfit is returned before any tile or property is filled in.
        if (Platform::Status fits = mData->CheckFits(VantoraConstants::Skin, mNumberOfTilesInEachRow);
            !fits) {
            return fits;
        }
        return LoadTiles(mData->Board());
    }
    const Platform::Result<ParsedBoard> board =
        GameData::ReadBoard(*mResources, VantoraConstants::Skin, mNumberOfTilesInEachRow);
    if (!board) {
        return board.ToStatus();
    }
    return LoadTiles(board.Value());
}

Platform::Status Board::LoadTiles(const ParsedBoard& board) {
    const std::string& resource = board.mResource;
    const std::vector<BoardEntry>& entries = board.mEntries;
    // Every rule addresses tiles and properties by the same number, so a short file cannot be played.
    if (entries.size() < mTiles.size()) {
        return Platform::Status::Error(resource + ": Tiles: " + std::to_string(entries.size()) +
                                       " entries, but the board has " + std::to_string(mTiles.size()) +
                                       " tiles");
    }
    // Counts and properties start from nothing on each load; otherwise a second load would add its
    // cities to the old counts. An error further down leaves the entries before it in place, so
    // the board is fit for play only after Ok.
    mTileGroupCounts.fill(0);
    mGame->mProperties.clear();
    mGame->mProperties.reserve(entries.size());
    int position = 0;
    for (const BoardEntry& entry : entries) {
        // Called for every entry whatever its type, chance and tax tiles included, so that
        // properties stay in step with tile positions. Absent numbers count as 0 and an absent
        // name as empty.
        Platform::Status added = mGame->OnAddProperty(
            entry.mIndex.value_or(0), entry.mType, entry.mName.value_or(""), entry.mBuyout.value_or(0),
            entry.mRent, entry.mConstruction.value_or(0), entry.mGroup);
        if (!added) {
            return Platform::Status::Error(EntryError(resource, position, "Rent", added.Message()));
        }
        Platform::Status loaded = OnLoadTile(entry, position);
        if (!loaded) {
            return Platform::Status::Error(resource + ": entry " + std::to_string(position) + ": " +
                                           loaded.Message());
        }
        ++position;
    }
    return Platform::Status::Ok();
}

Platform::Status Board::OnLoadTile(const BoardEntry& entry, int index) {
    // LoadTiles has ruled out too few entries, and this catches too many: with 40 tiles, a 41st
    // entry fails here at index 40, before the vector is accessed out of range.
    if (index >= static_cast<int>(mTiles.size())) {
        return Platform::Status::Error("Index: more entries than the board's " +
                                       std::to_string(mTiles.size()) + " tiles");
    }
    Tile& tile = mTiles[static_cast<std::size_t>(index)];
    tile.mTileID = index;
    tile.mGame = mGame;
    tile.mTileOwner = Game::Owner::Banker;
    // Our tile template carries the entry's own name in its caption and place-name labels.
    const std::string name = entry.mName.value_or("");
    // These labels are starting values. City, chance, chest, tax, station and utility tiles
    // replace or hide some of them, while the Go, jail, parking and go-to-jail tiles keep them as
    // they are.
    TileAppearance& look = tile.EditAppearance();
    look.mTileName = {name, true};
    look.mTileCityName = {name, true};
    look.mTileValue = {"", true};

    // A missing or unknown type is no error: the tile keeps its default type, shows the entry's
    // name and loading goes on.
    const std::optional<Game::TileTypes> type = entry.mType ? ParseTileType(*entry.mType) : std::nullopt;
    if (!type) {
        tile.Refresh();
        return Platform::Status::Ok();
    }
    const int buyout = entry.mBuyout.value_or(0);
    const int cost = entry.mCost.value_or(0);
    switch (*type) {
        case Game::TileTypes::City: {
            const Game::Group group = mGame->FetchGroup(entry.mGroup);
            // This has to come before OnLoadCityTile, which uses the group as an index into
            // mTileGroupCounts without checking it.
            if (!IsColourGroup(group)) {
                return Platform::Status::Error("Group: a city needs one of the eight colour groups, not \"" +
                                               std::string(NameOf(group)) + "\"");
            }
            OnLoadCityTile(index, name, buyout, entry.mConstruction.value_or(0), group);
            break;
        }
        case Game::TileTypes::Chance:
            OnLoadChance(index);
            break;
        case Game::TileTypes::CommunityChest:
            OnLoadCommunityChest(index);
            break;
        case Game::TileTypes::IncomeTax:
            OnLoadIncomeTax(index, cost);
            break;
        case Game::TileTypes::SuperTax:
            OnLoadSuperTax(index, cost);
            break;
        case Game::TileTypes::Station:
            OnLoadStation(index, buyout);
            break;
        case Game::TileTypes::ElectricCompany:
            OnLoadElectric(index, buyout);
            break;
        case Game::TileTypes::Waterworks:
            OnLoadWaterworks(index, buyout);
            break;
        case Game::TileTypes::Go:
            OnLoadGoTile(index);
            break;
        case Game::TileTypes::Jail:
            OnLoadJailTile(index);
            break;
        case Game::TileTypes::Restroom:
            OnLoadParkingTile(index);
            break;
        case Game::TileTypes::GotoJail:
            OnLoadGoToJailTile(index);
            break;
    }
    return Platform::Status::Ok();
}

void Board::OnLoadCityTile(int id, const std::string& name, int buyoutPrice, int constructValue,
                           Game::Group group) {
    Tile& tile = mTiles[static_cast<std::size_t>(id)];
    TileAppearance& look = tile.EditAppearance();
    look.mPicture.reset();
    // Hiding the label leaves its text in place, so GetTileName still returns the city's name.
    look.mTileName.mShown = false;
    look.mTileCityName = {name, true};
    look.mTileValue = {Amount(buyoutPrice), true};
    look.mTileColorShown = true;
    look.mConstructionValue = {Amount(constructValue), true};
    look.mDestructionValue = {Amount(Property::DemolitionOf(constructValue)), true};
    look.mConstructionObject.mExists = true;
    look.mDestructionObject.mExists = true;
    tile.mTileType = Game::TileTypes::City;
    tile.mGroup = group;
    // Only cities are counted, which makes this the number of tiles in each colour group.
    ++mTileGroupCounts[static_cast<std::size_t>(group)];
    tile.Refresh();
}

// The last step for every tile with a picture. It refreshes the tile, so callers make their own
// changes to the appearance first, as OnLoadChance and SetUpLabelledTile do.
void Board::SetUpSpecialTile(int index, Game::TileTypes type, TilePicture picture) {
    Tile& tile = mTiles[static_cast<std::size_t>(index)];
    tile.EditAppearance().mPicture = static_cast<int>(picture);
    tile.mTileType = type;
    tile.Refresh();
}

// For tiles with a fixed caption and an amount. The caption replaces the entry's name in the
// place-name label, and the entry's name stays as hidden text in the other.
void Board::SetUpLabelledTile(int index, Game::TileTypes type, TilePicture picture,
                              const std::string& placeName, const std::string& price) {
    Tile& tile = mTiles[static_cast<std::size_t>(index)];
    TileAppearance& look = tile.EditAppearance();
    look.mTileName.mShown = false;
    look.mTileCityName = {placeName, true};
    look.mTileValue = {price, true};
    look.mTileColorShown = false;
    tile.mGroup = Game::Group::None;
    SetUpSpecialTile(index, type, picture);
}

void Board::OnLoadChance(int index) {
    Tile& tile = mTiles[static_cast<std::size_t>(index)];
    TileAppearance& look = tile.EditAppearance();
    look.mTileName = {"CHANCE", true};
    look.mTileCityName.mShown = false;
    look.mTileValue.mShown = false;
    look.mTileColorShown = false;
    tile.mGroup = Game::Group::None;
    SetUpSpecialTile(index, Game::TileTypes::Chance, TilePicture::Chance);
}

void Board::OnLoadCommunityChest(int index) {
    Tile& tile = mTiles[static_cast<std::size_t>(index)];
    TileAppearance& look = tile.EditAppearance();
    look.mTileName = {"CHEST", true};
    look.mTileCityName.mShown = false;
    look.mTileValue.mShown = false;
    look.mTileColorShown = false;
    tile.mGroup = Game::Group::None;
    SetUpSpecialTile(index, Game::TileTypes::CommunityChest, TilePicture::CommunityChest);
}

// The amount comes from the entry's cost, not its buyout price; a cost of 200 reads "PAY "
// followed by the currency mark and 200.
void Board::OnLoadIncomeTax(int index, int payoff) {
    SetUpLabelledTile(index, Game::TileTypes::IncomeTax, TilePicture::IncomeTax, "INCOME TAX",
                      "PAY " + Amount(payoff));
}

void Board::OnLoadSuperTax(int index, int payoff) {
    SetUpLabelledTile(index, Game::TileTypes::SuperTax, TilePicture::SuperTax, "SUPER TAX",
                      "PAY " + Amount(payoff));
}

void Board::OnLoadStation(int index, int buyout) {
    SetUpLabelledTile(index, Game::TileTypes::Station, TilePicture::Station, "STATION", Amount(buyout));
}

void Board::OnLoadElectric(int index, int buyout) {
    SetUpLabelledTile(index, Game::TileTypes::ElectricCompany, TilePicture::ElectricCompany, "ELECTRIC",
                      Amount(buyout));
}

void Board::OnLoadWaterworks(int index, int buyout) {
    SetUpLabelledTile(index, Game::TileTypes::Waterworks, TilePicture::Waterworks, "WATER", Amount(buyout));
}

// Sets only the picture and type, so the labels from OnLoadTile stay visible.
void Board::OnLoadGoTile(int id) {
    SetUpSpecialTile(id, Game::TileTypes::Go, TilePicture::Go);
}
void Board::OnLoadJailTile(int id) {
    SetUpSpecialTile(id, Game::TileTypes::Jail, TilePicture::Jail);
}
void Board::OnLoadParkingTile(int id) {
    SetUpSpecialTile(id, Game::TileTypes::Restroom, TilePicture::Restroom);
}
void Board::OnLoadGoToJailTile(int id) {
    SetUpSpecialTile(id, Game::TileTypes::GotoJail, TilePicture::GoToJail);
}

// The number of city tiles loaded for a group: after three cities of group 2, GetGroupCounts(2)
// returns 3. Numbers outside the colour groups give 0.
int Board::GetGroupCounts(int groupIndex) const {
    if (groupIndex < 0 || groupIndex >= Game::kColourGroupCount) {
        return 0;
    }
    return mTileGroupCounts[static_cast<std::size_t>(groupIndex)];
}

// Connects both sides, so the tile finds its card and the card its tile. A number off the board is
// ignored, and a null card just clears the tile's link.
void Board::LinkCardToTile(int tileID, Card* card) {
    Tile* tile = TileAt(tileID);
    if (tile == nullptr) {
        return;
    }
    tile->mCard = card;
    if (card != nullptr) {
        // This points into mTiles, so the link has to be renewed after BuildTiles has filled that
        // vector anew.
        card->mTile = tile;
    }
}

// The one bounds check behind the queries below: a number off the board gives null, which they
// turn into false, 0 or an empty string.
const Tile* Board::TileAt(int tileID) const {
    if (tileID < 0 || tileID >= static_cast<int>(mTiles.size())) {
        return nullptr;
    }
    return &mTiles[static_cast<std::size_t>(tileID)];
}

Tile* Board::TileAt(int tileID) {
    // The cast only takes off the const that as_const added, so the range check is written once.
    return const_cast<Tile*>(std::as_const(*this).TileAt(tileID));
}

bool Board::IsACityTile(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr && tile->mTileType == Game::TileTypes::City;
}

bool Board::IsAStationTile(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr && tile->mTileType == Game::TileTypes::Station;
}

// True for the four types loaded with a buyout price, whoever owns the tile.
bool Board::IsAPropertyTile(int propertyID) const {
    const Tile* tile = TileAt(propertyID);
    if (tile == nullptr) {
        return false;
    }
    switch (tile->mTileType) {
        case Game::TileTypes::City:
        case Game::TileTypes::Station:
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks:
            return true;
        default:
            return false;
    }
}

// Loading gives every tile to the bank, so this can be true for chance, tax and corner tiles as
// well. Ask IsAPropertyTile too when the question is whether a tile can be bought.
bool Board::IsBankOwned(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr && tile->mTileOwner == Game::Owner::Banker;
}

// The price is read through the linked card, not from the tile's label, so it is 0 until
// LinkCardToTile has run, even if the tile shows a price. A linked card must have its mProperty
// set.
int Board::GetTileValue(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr && tile->mCard != nullptr ? tile->mCard->mProperty->mBuyout : 0;
}

// Returns the label's text whether or not it is shown. A station gives "STATION" here, while a
// chance tile gives the name from its entry.
std::string Board::GetCityName(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr ? tile->Appearance().mTileCityName.mText : std::string();
}

// The counterpart for the other label: a chance tile gives "CHANCE" and a station its entry's
// name, though that label is hidden.
std::string Board::GetTileName(int tileID) const {
    const Tile* tile = TileAt(tileID);
    return tile != nullptr ? tile->Appearance().mTileName.mText : std::string();
}

void Board::ToggleTilesEligibility(bool flag) {
    for (Tile& tile : mTiles) {
        tile.ToggleEligibility(flag);
    }
    mExtraBoardOverlayShown = flag;
    // The board view is optional here; without one the tiles and the flag are still updated.
    if (mGame->mPorts.mBoardView != nullptr) {
        mGame->mPorts.mBoardView->ShowExtraBoardOverlay(flag);
    }
}

}  // namespace Qel::Kestrav::Vantora
