#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "rules/BoardDefinition.h"
#include "rules/Game.h"
#include "rules/Piece.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

class Card;
class CardManager;
class GameData;
class GameManager;

// The ring of tiles, read from the board definition of the board size and skin.
class Board {
public:
    // Reads the board file itself each time the tiles are built.
    Board(GameManager& game, const Platform::Resources& resources);
    // Builds from a board parsed beforehand; `data` outlives the board.
    Board(GameManager& game, const GameData& data);

    int TileCount() const { return 4 * mNumberOfTilesInEachRow + 4; }
    bool IsCorner(int tileID) const { return tileID % (mNumberOfTilesInEachRow + 1) == 0; }
    bool IsExtraBoardOverlayShown() const { return mExtraBoardOverlayShown; }

    // Makes and loads the tiles, then one piece per seat on tile 0.
    Platform::Status InitBoard(int count);
    // Makes the 4N+4 tiles and loads them from the board definition.
    Platform::Status BuildTiles();
    void PlayPiece(int roll, Piece& piece, JobQueueComplete onJobComplete);
    Platform::Status LoadTiles();
    Platform::Status LoadTiles(const ParsedBoard& board);
    Platform::Status OnLoadTile(const BoardEntry& entry, int index);

    int GetGroupCounts(int groupIndex) const;
    void LinkCardToTile(int tileID, Card* card);

    bool IsACityTile(int tileID) const;
    bool IsAStationTile(int tileID) const;
    bool IsAPropertyTile(int propertyID) const;
    bool IsBankOwned(int tileID) const;
    int GetTileValue(int tileID) const;
    std::string GetCityName(int tileID) const;
    std::string GetTileName(int tileID) const;

    void ToggleTilesEligibility(bool flag);

    const Tile* TileAt(int tileID) const;
    Tile* TileAt(int tileID);

    int mNumberOfTilesInEachRow = 9;
    std::vector<Tile> mTiles;
    std::array<int, Game::kColourGroupCount> mTileGroupCounts{};
    std::vector<std::unique_ptr<Piece>> mPieces;
    GameManager* mGame;
    CardManager* mCardManager = nullptr;

    // Tile set-up by kind, as loading dispatches it.
    void OnLoadCityTile(int id, const std::string& name, int buyoutPrice, int constructValue,
                        Game::Group group);
    void OnLoadChance(int index);
    void OnLoadCommunityChest(int index);
    void OnLoadIncomeTax(int index, int payoff);
    void OnLoadSuperTax(int index, int payoff);
    void OnLoadStation(int index, int buyout);
    void OnLoadElectric(int index, int buyout);
    void OnLoadWaterworks(int index, int buyout);
    void OnLoadGoTile(int id);
    void OnLoadJailTile(int id);
    void OnLoadParkingTile(int id);
    void OnLoadGoToJailTile(int id);

private:
    void SetUpSpecialTile(int index, Game::TileTypes type, TilePicture picture);
    void SetUpLabelledTile(int index, Game::TileTypes type, TilePicture picture, const std::string& placeName,
                           const std::string& price);

    // Exactly one of the two is set.
    const Platform::Resources* mResources = nullptr;
    const GameData* mData = nullptr;
    bool mExtraBoardOverlayShown = false;
};

}  // namespace Qel::Kestrav::Vantora
