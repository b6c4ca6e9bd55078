#pragma once

#include <array>
#include <optional>
#include <string>

#include "ports/AudioPort.h"
#include "ports/Callbacks.h"
#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

class Card;
class CardManager;
class GameManager;

struct TileLabel {
    std::string mText;
    bool mShown = true;
};

// A construction or demolition icon: only city tiles have them.
struct TileBuildIcon {
    bool mExists = false;
    bool mShown = false;
    bool mShowsHotel = false;
};

// Everything a tile shows; the board view draws it.
struct TileAppearance {
    TileLabel mTileName;      // caption
    TileLabel mTileCityName;  // place name
    TileLabel mTileValue;     // price
    TileLabel mConstructionValue{"", false};
    TileLabel mDestructionValue{"", false};
    bool mTileColorShown = false;
    std::optional<int> mPicture;  // index into the special tile pictures
    bool mOwnerMarkerShown = false;
    Game::Owner mOwnerMarkerColour = Game::Owner::Banker;
    std::array<bool, 4> mHouseObjectShown{};
    std::array<bool, 4> mHousePictureShown{};
    bool mHotelObjectShown = false;
    bool mHotelPictureShown = false;
    bool mMortgageIndicatorShown = false;
    bool mOverlayShown = false;
    TileBuildIcon mConstructionObject;
    TileBuildIcon mDestructionObject;
    float mLabelOpacity = 1.0f;
};

// Indexes of the special tile pictures.
enum class TilePicture : int {
    Chance,
    Station,
    CommunityChest,
    IncomeTax,
    ElectricCompany,
    SuperTax,
    Waterworks,
    Go,
    Jail,
    Restroom,
    GoToJail
};

class Tile {
public:
    static constexpr float kDimTileTextValueVantora = 0.6f;

    void SetID(int id) { mTileID = id; }
    int GetID() const { return mTileID; }

    void OnSiteBought(Game::Owner player);
    void OnStationBought(Game::Owner player);
    void OnUtilityBought(Game::Owner player);
    void OnHouseBuilt(VFXComplete vfxComplete);
    void OnHotelBuilt(VFXComplete vfxComplete);
    void OnHouseSold();
    void OnHotelSold(int id);
    void PutOnMortgage();
    void PaidOffMortgage();
    bool IsNotEligibleForBuild() const { return mHouses == 4 && mHasHotel; }
    void ToggleEligibility(bool flag);
    void DimTileText();
    void ResetTileText();
    // A tap: passed on to the game unless the tile is covered or animating.
    void OnClick();
    // Back to an unowned, bare, unmortgaged tile, as a bankrupt seat leaves it.
    void ReturnToBank();

    const TileAppearance& Appearance() const { return mAppearance; }
    TileAppearance& EditAppearance() { return mAppearance; }
    // Tells the board view that what the tile shows has changed.
    void Refresh() const;

    int mTileID = 0;
    Game::TileTypes mTileType = Game::TileTypes::City;
    Game::Owner mTileOwner = Game::Owner::Banker;
    Game::Group mGroup = Game::Group::Brown;
    Card* mCard = nullptr;
    int mHouses = 0;
    bool mHasHotel = false;
    bool mIsAnimating = false;
    float mDimTileTextValue = 0.3f;
    GameManager* mGame = nullptr;
    CardManager* mCardManager = nullptr;

private:
    void MarkOwner(Game::Owner player);
    void PlaySound(Sound sound) const;

    TileAppearance mAppearance;
};

}  // namespace Qel::Kestrav::Vantora
