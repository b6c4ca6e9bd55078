#include "platform/DebugLog.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CallText.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {

void GameManager::OpenMode(Game::IngameMode mode, Window window) {
    PlaySound(Sound::ButtonTap);
    ResetMode();
    HidePawns();
    mIngameMode = mode;
    mBoard->ToggleTilesEligibility(true);
    mScreen->OpenWindow(window);
    PlayerAt(mLocalID).LoadEligibleProperties(mode);
}

void GameManager::BuildMode() {
    OpenMode(Game::IngameMode::Build, Window::Build);
}
void GameManager::SellMode() {
    OpenMode(Game::IngameMode::Sell, Window::Sell);
}
void GameManager::MortgageMode() {
    OpenMode(Game::IngameMode::Mortgage, Window::Mortgage);
}
void GameManager::RedeemMode() {
    OpenMode(Game::IngameMode::Redeem, Window::Redeem);
}

void GameManager::LeaveMode(Window window) {
    mIngameMode = Game::IngameMode::None;
    // Uncovering a board that nothing covers changes nothing; this runs several times every turn.
    if (mBoard->IsExtraBoardOverlayShown()) {
        mBoard->ToggleTilesEligibility(false);
    }
    if (mScreen->IsOpen(window)) {
        mScreen->CloseWindow(window);
    }
}

void GameManager::CloseBuildMode() {
    LeaveMode(Window::Build);
}
void GameManager::CloseSellMode() {
    LeaveMode(Window::Sell);
}
void GameManager::CloseMortgageMode() {
    LeaveMode(Window::Mortgage);
}
void GameManager::CloseRedeemMode() {
    LeaveMode(Window::Redeem);
}

void GameManager::ResetMode() {
    CloseBuildMode();
    CloseSellMode();
    CloseMortgageMode();
    CloseRedeemMode();
}

void GameManager::HidePawns() {
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        Piece* piece = PlayerAt(seat).mPiece;
        if (piece != nullptr && piece->mShown) {
            piece->mShown = false;
            mPorts.mGameView->SetPieceShown(*piece, false);
        }
    }
}

void GameManager::OpenInsufficientFundBoard(Window modeWindow) {
    if (mScreen->IsOpen(modeWindow)) {
        mScreen->CloseWindow(modeWindow);
    }
    mScreen->OpenWindow(Window::InsufficientFund);
    mBoard->ToggleTilesEligibility(false);
}

void GameManager::CloseInsufficientFundBoard() {
    if (mScreen->IsOpen(Window::InsufficientFund)) {
        mScreen->CloseWindow(Window::InsufficientFund);
    }
    mBoard->ToggleTilesEligibility(true);
}

void GameManager::ReloadEligibleTiles(Game::IngameMode mode) {
    mBoard->ToggleTilesEligibility(true);
    PlayerAt(mLocalID).LoadEligibleProperties(mode);
}

Tile* GameManager::CardTile(int tileIndex) {
    Tile* tile = mBoard->TileAt(tileIndex);
    if (tile == nullptr || tile->mCard == nullptr) {
        Platform::DebugLog::Write(
            Platform::LogCategory::GameEvents,
            "no deed card on tile " + std::to_string(tileIndex) + "; the action is ignored");
        return nullptr;
    }
    return tile;
}

void GameManager::OnTileClick(Tile& tile) {
    switch (mIngameMode) {
        case Game::IngameMode::None:
            mPorts.mGameView->PreviewCard(tile.GetID());
            break;
        case Game::IngameMode::Build:
            BuildHousesAndHotel(tile);
            break;
        case Game::IngameMode::Sell:
            SellHousesAndHotel(tile);
            break;
        case Game::IngameMode::Mortgage:
            MortgageCard(tile);
            break;
        case Game::IngameMode::Redeem:
            RedeemCard(tile);
            break;
        case Game::IngameMode::Auction:
            break;
    }
}

void GameManager::BuildHousesAndHotel(Tile& tile) {
    const Property& property = GetProperty(tile.GetID());
    if (ActivePlayer().mMoney < property.mConstruction) {
        OpenInsufficientFundBoard(Window::Build);
        return;
    }
    const bool hotel = tile.mHouses == 4;
    BuildHousesAndHotel(tile.GetID(), hotel ? 0 : property.mConstruction, property.mConstruction,
                        hotel ? 0 : 1, hotel);
}

void GameManager::BuildHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses,
                                      bool buildHotel) {
    const int id = mActiveID;
    Act(CallText("OnBuildHousesAndHotel", tileIndex, houseCost, hotelCost, houses, buildHotel, id),
        [=, this] { OnBuildHousesAndHotel(tileIndex, houseCost, hotelCost, houses, buildHotel, id, {}); });
}

void GameManager::OnBuildHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses,
                                        bool buildHotel, int id, JobQueueComplete onJobComplete) {
    Tile* tile = CardTile(tileIndex);
    if (tile != nullptr) {
        const int amount = buildHotel ? houseCost + hotelCost : houseCost;
        const std::string city = mBoard->GetCityName(tileIndex);
        DeductMoney(id, amount, false);
        if (!buildHotel) {
            for (int i = 0; i < houses; ++i) {
                tile->OnHouseBuilt([this] { OnConstructionVFXComplete(); });
            }
        }
        if (houses > 0) {
            LogEvent(Game::LogType::BuiltHouse, OwnerOfSeat(id), city, amount);
        }
        if (buildHotel) {
            tile->OnHotelBuilt([this] { OnConstructionVFXComplete(); });
            LogEvent(Game::LogType::BuiltHotel, OwnerOfSeat(id), city, amount);
        }
    }
    Signal(onJobComplete);
}

void GameManager::OnConstructionVFXComplete() {
    if (IsLocalPlayerTurn() && mIngameMode == Game::IngameMode::Build) {
        ReloadEligibleTiles(Game::IngameMode::Build);
    }
}

void GameManager::SellHousesAndHotel(Tile& tile) {
    const int refund = GetProperty(tile.GetID()).mConstruction / 2;
    if (tile.mHasHotel) {
        SellHousesAndHotel(tile.GetID(), 0, refund, 0, true);
    } else {
        SellHousesAndHotel(tile.GetID(), refund, 0, 1, false);
    }
}

void GameManager::SellHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses,
                                     bool sellHotel) {
    const int id = mActiveID;
    Act(CallText("OnSellHousesAndHotel", tileIndex, houseCost, hotelCost, houses, sellHotel, id),
        [=, this] { OnSellHousesAndHotel(tileIndex, houseCost, hotelCost, houses, sellHotel, id, {}); });
}

void GameManager::OnSellHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses,
                                       bool sellHotel, int id, JobQueueComplete onJobComplete) {
    Tile* tile = CardTile(tileIndex);
    if (tile != nullptr) {
        const int amount = houseCost + hotelCost;
        const std::string city = mBoard->GetCityName(tileIndex);
        CreditMoney(id, amount, false);
        if (houses > 0) {
            tile->OnHouseSold();
            const std::string what = houses == 1 ? "a house" : std::to_string(houses) + " houses";
            LogEvent(Game::LogType::SoldHouse, OwnerOfSeat(id), " sold " + what + " at " + city, amount);
        }
        if (sellHotel) {
            tile->OnHotelSold(id);
            LogEvent(Game::LogType::SoldHotel, OwnerOfSeat(id), city, amount);
        }
        if (id == mLocalID) {
            ReloadEligibleTiles(Game::IngameMode::Sell);
        }
    }
    Signal(onJobComplete);
}

void GameManager::MortgageCard(Tile& tile) {
    const int tileIndex = tile.GetID();
    const int id = mActiveID;
    Act(CallText("OnMortgageCard", tileIndex, id), [=, this] { OnMortgageCard(tileIndex, id, {}); });
}

void GameManager::OnMortgageCard(int tileIndex, int id, JobQueueComplete onJobComplete) {
    if (Tile* tile = CardTile(tileIndex); tile != nullptr) {
        mCardManager->MortgageCard(*tile->mCard, id);
        tile->PutOnMortgage();
    }
    Signal(onJobComplete);
}

void GameManager::OnMortgagedCard(const std::string& text, int cost, int id) {
    CreditMoney(id, cost, false);
    LogEvent(Game::LogType::Mortgage, OwnerOfSeat(id), text, cost);
    if (id == mLocalID) {
        ReloadEligibleTiles(Game::IngameMode::Mortgage);
    }
}

void GameManager::RedeemCard(Tile& tile) {
    if (tile.mCard == nullptr) {
        return;
    }
    if (ActivePlayer().mMoney < tile.mCard->mProperty->mRedeemValue) {
        OpenInsufficientFundBoard(Window::Redeem);
        return;
    }
    const int tileIndex = tile.GetID();
    const int id = mActiveID;
    Act(CallText("OnRedeemCard", tileIndex, id), [=, this] { OnRedeemCard(tileIndex, id, {}); });
}

void GameManager::OnRedeemCard(int tileIndex, int id, JobQueueComplete onJobComplete) {
    if (Tile* tile = CardTile(tileIndex); tile != nullptr) {
        mCardManager->RedeemCard(*tile->mCard, id);
        tile->PaidOffMortgage();
    }
    Signal(onJobComplete);
}

void GameManager::OnRedeemedCard(const std::string& text, int cost, int id) {
    DeductMoney(id, cost, false);
    LogEvent(Game::LogType::Redeem, OwnerOfSeat(id), text, cost);
    if (id == mLocalID) {
        ReloadEligibleTiles(Game::IngameMode::Redeem);
    }
}

}  // namespace Qel::Kestrav::Vantora
