#pragma once

#include <optional>
#include <string>
#include <vector>

#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

// One record per tile, made by the board loader; nothing changes it afterwards.
struct Property {
    int mID = 0;
    Game::TileTypes mType = Game::TileTypes::City;
    std::string mName;
    int mBuyout = 0;
    int mMortgageValue = 0;
    int mRedeemValue = 0;
    // City: bare, 1 to 4 houses, hotel. Station: 1 to 4 stations owned. Absent when the file gives none.
    std::optional<std::vector<int>> mRentValues;
    int mConstruction = 0;
    int mDemolition = 0;
    Game::Group mGroup = Game::Group::Brown;

    static int MortgageValueOf(int buyout) { return buyout / 2; }
    // Computed in single precision, as players have always been charged; 350 gives 192, not 193.
    static int RedeemValueOf(int buyout) { return static_cast<int>(static_cast<float>(buyout / 2) * 1.1f); }
    static int DemolitionOf(int construction) { return construction / 2; }
};

}  // namespace Qel::Kestrav::Vantora
