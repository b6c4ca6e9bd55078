/*
 * Handles building, selling, mortgaging and redeeming, from the tap on a tile to the change on the
 * board. A mode sets mIngameMode and opens its window; OnTileClick turns a tap into the request
 * for that mode, which posts a call. The posted procedures check ownership and the rules of the
 * deal before they change anything, and with a null run they only check. Their completion is
 * signalled last. Afterwards the eligible tiles are loaded again for the local seat, since one
 * deal can change what the next may be.
 */
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <utility>

#include "dealings/DealingCalls.h"
#include "platform/DebugLog.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {

// Opens one of the four property modes for the local seat. The reset comes first because it closes
// whichever mode is open and leaves mIngameMode at None; set earlier, the new mode would be wiped
// out.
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
void GameManager::MortgageForOffer() {
    if (!IsLocalPlayerTurn() || !mIsPurchaseOffered || !mScreen->IsOpen(Window::ForSale)) {
        return;
    }
    mScreen->CloseWindow(Window::ForSale);
    MortgageMode();
    // Set only now: MortgageMode resets all modes first, and CloseMortgageMode would use up the
    // flag and show the offer again at once.
    mOfferAwaitsMortgage = true;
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
    // The exchange comes first so that the flag is cleared even if the offer is gone by then, and
    // cleared before the options are shown, so a further close does not show them twice.
    if (std::exchange(mOfferAwaitsMortgage, false) && mIsPurchaseOffered) {
        OnShowPossibleOptions(*ActivePlayer().mPiece);
    }
}
void GameManager::CloseRedeemMode() {
    LeaveMode(Window::Redeem);
}

// A mortgage mode that was entered from an offer brings that offer back here too, through
// CloseMortgageMode.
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

// Closes the mode's window without LeaveMode, so mIngameMode keeps the mode while the notice is
// open.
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

namespace {

using Platform::Status;

// A city with mHouses at 4 and a hotel counts as 5, so a hotel ranks as one more step above the
// houses.
int Level(const Tile& tile) {
    return tile.mHouses + (tile.mHasHotel ? 1 : 0);
}

// The lowest and highest building level over the cities of a tile's colour group.
struct GroupLevels {
    // The start values lie at the far ends, so the first city found sets both; cities at 2, 3 and
    // 2 give 2 and 3.
    int mLowest = 5;
    int mHighest = 0;
};

GroupLevels LevelsOfGroup(const Board& board, const Tile& tile) {
    GroupLevels levels;
    for (const Tile& other : board.mTiles) {
        // The type is compared as well, so tiles other than cities stay out of the group whatever
        // their mGroup holds. The tile itself is counted too when it is a city.
        if (other.mTileType == Game::TileTypes::City && other.mGroup == tile.mGroup) {
            levels.mLowest = std::min(levels.mLowest, Level(other));
            levels.mHighest = std::max(levels.mHighest, Level(other));
        }
    }
    return levels;
}

// The tile's deed must be seat `id`'s, which acts in its own turn of a game still running, and must not be
// on offer in a trade: what was offered is what the answer gets.
Status CheckOwnDeed(const GameManager& game, int tileIndex, int id) {
    const Tile& tile = *game.mBoard->TileAt(tileIndex);
    if (!game.IsMatchRunning()) {
        return Status::Error("the game is not running");
    }
    if (id != game.mActiveID) {
        return Status::Error("seat " + std::to_string(id) +
                             " may deal with its property only in its own turn");
    }
    // Past this test the card is not null, which the trade test below and the procedures for
    // mortgaging and redeeming rely on.
    if (tile.mCard == nullptr || tile.mTileOwner != OwnerOfSeat(id)) {
        return Status::Error("seat " + std::to_string(id) + " does not own tile " +
                             std::to_string(tileIndex));
    }
    if (tile.mCard->IsCardInTrade()) {
        return Status::Error("tile " + std::to_string(tileIndex) + " is on offer in a trade");
    }
    return Status::Ok();
}

// The tile must moreover be a city.
Status CheckOwnCity(const GameManager& game, int tileIndex, int id) {
    if (Status own = CheckOwnDeed(game, tileIndex, id); !own) {
        return own;
    }
    if (game.mBoard->TileAt(tileIndex)->mTileType != Game::TileTypes::City) {
        return Status::Error("tile " + std::to_string(tileIndex) + " is no city");
    }
    return Status::Ok();
}

Status WrongAmounts(int tileIndex, const std::string& expected) {
    return Status::Error("the amounts for tile " + std::to_string(tileIndex) + " are not the board's (" +
                         expected + ")");
}

// Builds one house, or the hotel on four houses, on a city of the active seat's whole unmortgaged group,
// evenly across the group. The sent amounts must be the board's: a house costs the construction price, as
// does a hotel.
Status BuildHouses(GameManager& game, CallRun* run, TileNumber tileIndex, CallAmount houseCost,
                   CallAmount hotelCost, CallAmount houses, bool buildHotel, SeatNumber id) {
    if (Status own = CheckOwnCity(game, tileIndex, id); !own) {
        return own;
    }
    Tile& tile = *game.mBoard->TileAt(tileIndex);
    for (const Tile& other : game.mBoard->mTiles) {
        const bool groupCity = other.mTileType == Game::TileTypes::City && other.mGroup == tile.mGroup;
        // The tile itself passes through this test too. A null card is refused here, so the trade
        // test after it can use the card.
        if (groupCity &&
            (other.mTileOwner != tile.mTileOwner || other.mCard == nullptr || !other.mCard->IsCardInPlay())) {
            return Status::Error("seat " + std::to_string(id) + " does not hold the whole group of tile " +
                                 std::to_string(tileIndex) + " unmortgaged");
        }
        // A house would leave the card on offer split from a group with buildings.
        if (groupCity && other.mCard->IsCardInTrade()) {
            return Status::Error("tile " + std::to_string(other.GetID()) + " of the group of tile " +
                                 std::to_string(tileIndex) + " is on offer in a trade");
        }
    }
    const int price = game.GetProperty(tileIndex).mConstruction;
    const GroupLevels levels = LevelsOfGroup(*game.mBoard, tile);
    if (buildHotel) {
        // With a construction price of 100 a hotel must be sent as 0, 100 and 0.
        if (houseCost != 0 || hotelCost != price || houses != 0) {
            return WrongAmounts(tileIndex, "a hotel costs " + std::to_string(price));
        }
        if (tile.mHouses != 4 || tile.mHasHotel) {
            return Status::Error("a hotel needs four houses on tile " + std::to_string(tileIndex) +
                                 " and no hotel yet");
        }
        // Cities at 4, 4 and 3 give a lowest level of 3, so the third needs its fourth house
        // first.
        if (levels.mLowest < 4) {
            return Status::Error("the group of tile " + std::to_string(tileIndex) +
                                 " must have four houses on every city before a hotel");
        }
    } else {
        // A house is sent with the price in both cost fields: at a price of 100 the amounts are
        // 100, 100 and 1.
        if (houseCost != price || hotelCost != price || houses != 1) {
            return WrongAmounts(tileIndex, "one house at " + std::to_string(price));
        }
        if (tile.mHouses >= 4 || tile.mHasHotel) {
            return Status::Error("tile " + std::to_string(tileIndex) + " takes no further house");
        }
        // With cities at 1, 1 and 2 only the first two may take a house; the third waits until
        // both are at 2.
        if (Level(tile) != levels.mLowest) {
            return Status::Error("houses are built evenly: tile " + std::to_string(tileIndex) +
                                 " has more than another city of its group");
        }
    }
    if (game.PlayerAt(id).mMoney < price) {
        return Status::Error("seat " + std::to_string(id) + " cannot pay " + std::to_string(price));
    }
    // A null run asks for the check alone; the answer is Ok and neither money nor board has
    // changed.
    if (run == nullptr) {
        return Status::Ok();
    }
    const std::string city = game.mBoard->GetCityName(tileIndex);
    game.DeductMoney(id, price, false);
    if (buildHotel) {
        // The tile is handed a callback that loads the eligible tiles again in build mode; the
        // completion below is signalled without regard to it.
        tile.OnHotelBuilt([&game] { game.OnConstructionVFXComplete(); });
        game.LogEvent(Game::LogType::BuiltHotel, OwnerOfSeat(id), city, price);
    } else {
        tile.OnHouseBuilt([&game] { game.OnConstructionVFXComplete(); });
        game.LogEvent(Game::LogType::BuiltHouse, OwnerOfSeat(id), city, price);
    }
    Signal(run->TakeCompletion());
    return Status::Ok();
}

// Sells one house, or the hotel, of the active seat's city back to the bank for half the construction
// price, evenly across the group.
Status SellHouses(GameManager& game, CallRun* run, TileNumber tileIndex, CallAmount houseCost,
                  CallAmount hotelCost, CallAmount houses, bool sellHotel, SeatNumber id) {
    if (Status own = CheckOwnCity(game, tileIndex, id); !own) {
        return own;
    }
    Tile& tile = *game.mBoard->TileAt(tileIndex);
    // Whole-number division rounds down: 75 gives 37. SellHousesAndHotel reckons the same way, so
    // its amounts match.
    const int refund = game.GetProperty(tileIndex).mConstruction / 2;
    if (sellHotel) {
        if (houseCost != 0 || hotelCost != refund || houses != 0) {
            return WrongAmounts(tileIndex, "a hotel sells for " + std::to_string(refund));
        }
        if (!tile.mHasHotel) {
            return Status::Error("tile " + std::to_string(tileIndex) + " has no hotel to sell");
        }
    } else {
        // Unlike building, the hotel cost must be 0 here: a refund of 50 is sent as 50, 0 and 1.
        if (houseCost != refund || hotelCost != 0 || houses != 1) {
            return WrongAmounts(tileIndex, "one house sells for " + std::to_string(refund));
        }
        // While the hotel stands no house can be sold; the hotel has to go first.
        if (tile.mHouses == 0 || tile.mHasHotel) {
            return Status::Error("tile " + std::to_string(tileIndex) + " has no house to sell");
        }
        // With cities at 3, 2 and 3 either city at 3 may lose a house, the one at 2 not yet.
        if (Level(tile) != LevelsOfGroup(*game.mBoard, tile).mHighest) {
            return Status::Error("houses are sold evenly: another city of the group of tile " +
                                 std::to_string(tileIndex) + " has more");
        }
    }
    if (run == nullptr) {
        return Status::Ok();
    }
    const std::string city = game.mBoard->GetCityName(tileIndex);
    game.CreditMoney(id, refund, false);
    if (sellHotel) {
        tile.OnHotelSold(id);
        game.LogEvent(Game::LogType::SoldHotel, OwnerOfSeat(id), city, refund);
    } else {
        tile.OnHouseSold();
        game.LogEvent(Game::LogType::SoldHouse, OwnerOfSeat(id), " sold a house at " + city, refund);
    }
    // ReloadEligibleTiles works on mLocalID, so a sale by another seat is left out.
    if (id == game.mLocalID) {
        game.ReloadEligibleTiles(Game::IngameMode::Sell);
    }
    Signal(run->TakeCompletion());
    return Status::Ok();
}

// Mortgages a deed of the active seat whose group has no buildings.
Status MortgageDeed(GameManager& game, CallRun* run, TileNumber tileIndex, SeatNumber id) {
    if (Status own = CheckOwnDeed(game, tileIndex, id); !own) {
        return own;
    }
    Tile& tile = *game.mBoard->TileAt(tileIndex);
    if (!tile.mCard->IsCardInPlay()) {
        return Status::Error("tile " + std::to_string(tileIndex) + " is mortgaged already");
    }
    // Only cities are looked at for buildings. One house anywhere in the group blocks all its
    // cities: levels 0, 1 and 0 refuse the mortgage of each.
    if (tile.mTileType == Game::TileTypes::City && LevelsOfGroup(*game.mBoard, tile).mHighest > 0) {
        return Status::Error("the group of tile " + std::to_string(tileIndex) +
                             " has buildings; sell them first");
    }
    if (run == nullptr) {
        return Status::Ok();
    }
    game.mCardManager->MortgageCard(*tile.mCard, id);
    tile.PutOnMortgage();
    Signal(run->TakeCompletion());
    return Status::Ok();
}

// Pays off the mortgage of a deed of the active seat at its redeem value.
Status RedeemDeed(GameManager& game, CallRun* run, TileNumber tileIndex, SeatNumber id) {
    if (Status own = CheckOwnDeed(game, tileIndex, id); !own) {
        return own;
    }
    Tile& tile = *game.mBoard->TileAt(tileIndex);
    if (!tile.mCard->IsCardInMortgage()) {
        return Status::Error("tile " + std::to_string(tileIndex) + " is not mortgaged");
    }
    // The same comparison as in RedeemCard, made again here because the cash can change while the
    // call waits in the queue.
    if (game.PlayerAt(id).mMoney < tile.mCard->mProperty->mRedeemValue) {
        return Status::Error("seat " + std::to_string(id) + " cannot pay the redeem value of tile " +
                             std::to_string(tileIndex));
    }
    if (run == nullptr) {
        return Status::Ok();
    }
    game.mCardManager->RedeemCard(*tile.mCard, id);
    tile.PaidOffMortgage();
    Signal(run->TakeCompletion());
    return Status::Ok();
}

const std::array<CallDefinition, 4> kBuildingCalls = {
    DefineCall<&BuildHouses>("OnBuildHousesAndHotel", SenderRule::ActiveSeat),
    DefineCall<&SellHouses>("OnSellHousesAndHotel", SenderRule::ActiveSeat),
    DefineCall<&MortgageDeed>("OnMortgageCard", SenderRule::ActiveSeat),
    DefineCall<&RedeemDeed>("OnRedeemCard", SenderRule::ActiveSeat),
};

}  // namespace

std::span<const CallDefinition> BuildingCalls() {
    return kBuildingCalls;
}

// The mode decides what a tap means: a preview of the card outside any mode, a request in the four
// property modes, nothing during an auction.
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
    // A shortage is answered on this device with the funds window, and no call is posted.
    if (ActivePlayer().mMoney < property.mConstruction) {
        OpenInsufficientFundBoard(Window::Build);
        return;
    }
    // Four houses turn the request into one for the hotel. At a price of 200, two houses send 200,
    // 200 and 1, four houses send 0, 200 and 0.
    const bool hotel = tile.mHouses == 4;
    BuildHousesAndHotel(tile.GetID(), hotel ? 0 : property.mConstruction, property.mConstruction,
                        hotel ? 0 : 1, hotel);
}

void GameManager::BuildHousesAndHotel(int tileIndex, int houseCost, int hotelCost, int houses,
                                      bool buildHotel) {
    // The board is changed by BuildHouses when the queue runs the call, not by this request; the
    // status of the posting goes to ShowRefusal for the active seat.
    ShowRefusal(mActiveID,
                Post<&BuildHouses>(TileNumber(tileIndex), CallAmount(houseCost), CallAmount(hotelCost),
                                   CallAmount(houses), buildHotel, SeatNumber(mActiveID)));
}

void GameManager::OnConstructionVFXComplete() {
    // The effect may end after the player has left build mode or the turn has passed; loading then
    // would cover the board again outside the mode.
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
    ShowRefusal(mActiveID,
                Post<&SellHouses>(TileNumber(tileIndex), CallAmount(houseCost), CallAmount(hotelCost),
                                  CallAmount(houses), sellHotel, SeatNumber(mActiveID)));
}

void GameManager::MortgageCard(Tile& tile) {
    ShowRefusal(mActiveID, Post<&MortgageDeed>(TileNumber(tile.GetID()), SeatNumber(mActiveID)));
}

void GameManager::OnMortgagedCard(const std::string& text, int cost, int id) {
    CreditMoney(id, cost, false);
    LogEvent(Game::LogType::Mortgage, OwnerOfSeat(id), text, cost);
    // Loaded after the money has moved, and just for the seat of this device, whose tiles
    // ReloadEligibleTiles shows.
    if (id == mLocalID) {
        ReloadEligibleTiles(Game::IngameMode::Mortgage);
    }
}

void GameManager::RedeemCard(Tile& tile) {
    // The card is read below, so a tile without one ends the tap here without a message.
    if (tile.mCard == nullptr) {
        return;
    }
    if (ActivePlayer().mMoney < tile.mCard->mProperty->mRedeemValue) {
        OpenInsufficientFundBoard(Window::Redeem);
        return;
    }
    ShowRefusal(mActiveID, Post<&RedeemDeed>(TileNumber(tile.GetID()), SeatNumber(mActiveID)));
}

// Mirrors OnMortgagedCard: the same steps with the money going the other way.
void GameManager::OnRedeemedCard(const std::string& text, int cost, int id) {
    DeductMoney(id, cost, false);
    LogEvent(Game::LogType::Redeem, OwnerOfSeat(id), text, cost);
    if (id == mLocalID) {
        ReloadEligibleTiles(Game::IngameMode::Redeem);
    }
}

}  // namespace Qel::Kestrav::Vantora
