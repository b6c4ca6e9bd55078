/*
 * Moves money between the seats and the bank: purchases, rent and debts. Purchases and repayment
 * run as posted calls that check everything before they change anything, and a purchase ends in
 * BuyCurrentTile. Rent is worked out from the tile's kind and paid through PayRentTo. Both come
 * down to DeductMoney and CreditMoney, which keep the balance, its display and the debt flag in
 * step. A balance below zero is the debt itself, and OweBankActivity and PaidOffDebts open and
 * close the state around it.
 */
#include <array>
#include <span>

#include "platform/DebugLog.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {

// The payments' calls. Friends of GameManager, so that the purchase they share with the auction stays
// private to it and the calls run only from the queue.
struct PaymentProcedures {
    // The active seat buys the bank's tile it stands on, offered to it, at its price.
    static Platform::Status Purchase(GameManager& game, CallRun* run, int tileID) {
        // The offer is checked before the price, because GetProperty is then asked only about a
        // tile known to be for sale.
        if (Platform::Status offered = game.CheckPurchaseOffer(tileID); !offered) {
            return offered;
        }
        if (game.PlayerAt(game.mActiveID).mMoney < game.GetProperty(tileID).mBuyout) {
            return Platform::Status::Error("seat " + std::to_string(game.mActiveID) +
                                           " cannot pay the price of tile " + std::to_string(tileID));
        }
        // A null run asks only whether the purchase would be allowed, so nothing may change above
        // this line.
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        game.SetCurrentTileID(tileID);
        // The two -1 values stand for the active seat and the list price. BuyCurrentTile takes
        // over the completion and signals it on each of its paths.
        game.BuyCurrentTile(-1, -1, run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // A site, a station and a utility are bought alike; each keeps its own wire name.
    static Platform::Status PurchaseSite(GameManager& game, CallRun* run, TileNumber tile) {
        return Purchase(game, run, tile);
    }
    static Platform::Status PurchaseStation(GameManager& game, CallRun* run, TileNumber tile) {
        return Purchase(game, run, tile);
    }
    static Platform::Status PurchaseUtility(GameManager& game, CallRun* run, TileNumber tile) {
        return Purchase(game, run, tile);
    }

    // The active seat pays what it owes once it has raised the money.
    static Platform::Status SettleDebt(GameManager& game, CallRun* run, SeatNumber id) {
        if (id != game.mActiveID) {
            return Platform::Status::Error("only seat " + std::to_string(game.mActiveID) +
                                           ", whose turn it is, repays");
        }
        const Player& player = game.PlayerAt(id);
        // A balance of exactly 0 is no debt, so the call is refused then.
        if (player.mMoney >= 0) {
            return Platform::Status::Error("seat " + std::to_string(id) + " is not in debt");
        }
        if (!player.CanRepayDebt(-1)) {
            return Platform::Status::Error("seat " + std::to_string(id) + " cannot raise enough to repay");
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        if (game.mScreen->IsOpen(Window::BankruptcyOrRepay)) {
            game.mScreen->CloseWindow(Window::BankruptcyOrRepay);
        }
        game.mScreen->ShowTip(Tip::InDebt);
        game.mScreen->ShowDiceControl(false);
        game.HideTileOptions();
        // No money moves in this call. It closes the choice and puts the dice away, and the debt
        // itself ends when CreditMoney brings the balance back to 0 or more.
        Signal(run->TakeCompletion());
        return Platform::Status::Ok();
    }
};

namespace {

// Each entry ties a wire name to its procedure and admits the active seat alone as sender.
const std::array<CallDefinition, 4> kPaymentCalls = {
    DefineCall<&PaymentProcedures::PurchaseSite>("OnBuySite", SenderRule::ActiveSeat),
    DefineCall<&PaymentProcedures::PurchaseStation>("OnBuyStation", SenderRule::ActiveSeat),
    DefineCall<&PaymentProcedures::PurchaseUtility>("OnBuyUtility", SenderRule::ActiveSeat),
    DefineCall<&PaymentProcedures::SettleDebt>("OnRepayDebt", SenderRule::ActiveSeat),
};

}  // namespace

std::span<const CallDefinition> PaymentCalls() {
    return kPaymentCalls;
}

namespace {

bool IsUtility(Game::TileTypes type) {
    return type == Game::TileTypes::ElectricCompany || type == Game::TileTypes::Waterworks;
}

// A rent table read tolerantly may lack the entry asked for; such a tile earns nothing.
int RentAt(const Property& property, int index) {
    // The index comes from houses or from a count of stations and may be -1 when nothing was
    // counted, so both ends are tested before the cast to an unsigned type.
    if (!property.mRentValues || index < 0 || index >= static_cast<int>(property.mRentValues->size())) {
        Platform::DebugLog::Write(Platform::LogCategory::GameEvents,
                                  "tile " + std::to_string(property.mID) + " has no rent entry " +
                                      std::to_string(index) + "; no rent is due");
        return 0;
    }
    return (*property.mRentValues)[static_cast<std::size_t>(index)];
}

}  // namespace

// Takes the money whether or not the seat has it; a caller that must not cause debt checks the
// balance first. A seat with 60 charged 100 ends at -40 and is marked as in debt.
void GameManager::DeductMoney(int id, int cost, bool overrideAnimation) {
    Player& player = PlayerAt(id);
    const int old = player.mMoney;
    player.mMoney = old - cost;
    mPorts.mGameView->SetMoneyStats(id, old, player.mMoney, false, overrideAnimation);
    // A charge of 0 still refreshes the display but plays no effect or sound.
    if (cost != 0) {
        mPorts.mGameView->PlayPanelEffect(id, PanelEffect::Spending);
        PlaySound(Sound::CoinExchange);
    }
    if (player.mMoney < 0) {
        player.mIsInDebt = true;
    }
}

// Counterpart of DeductMoney, and the place where a debt ends. From -40, a credit of 30 leaves -10
// and the debt stands; a further 10 reaches 0 and clears it.
void GameManager::CreditMoney(int id, int cost, bool overrideAnimation) {
    Player& player = PlayerAt(id);
    const int old = player.mMoney;
    player.mMoney = old + cost;
    mPorts.mGameView->SetMoneyStats(id, old, player.mMoney, false, overrideAnimation);
    if (cost != 0) {
        mPorts.mGameView->PlayPanelEffect(id, PanelEffect::Earning);
        PlaySound(Sound::CoinExchange);
    }
    // This must come before the flag is cleared below, since the flag is what tells a debt just
    // paid off from an ordinary credit. Only the machine of the seat concerned has controls to
    // restore.
    if (player.mIsInDebt && player.mMoney >= 0 && id == mLocalID) {
        PaidOffDebts(id);
    }
    if (player.mMoney >= 0) {
        player.mIsInDebt = false;
    }
}

void GameManager::PaidOffDebts(int id) {
    PlayerAt(id).mIsInDebt = false;
    // Undoes the lock that OweBankActivity put on trading.
    mScreen->SetTradeControlUsable(true);
    AddNotification(NotificationType::PaidOffDebt, id);
    // Only a seat that has yet to roll this turn gets its dice back; a debt cleared at any other moment
    // must not let the seat roll out of turn or twice.
    if (id == mActiveID && !mIsLocalPlayerMove) {
        UpdateRollButton();
    }
    // OweBankActivity closed the jail window to show the debt, so a seat still in jail gets its
    // choice back here.
    InJailActivity();
}

void GameManager::OnShowPossibleOptions(Piece& piece) {
    // A piece that is not on the current tile, or a tile no longer on offer, opens nothing.
    if (piece.GetTileID() != mCurrentTileID || !mIsPurchaseOffered) {
        return;
    }
    const Tile& tile = *mBoard->TileAt(mCurrentTileID);
    mPorts.mGameView->PreviewCard(mCurrentTileID);
    Options& options = mCardManager->mOptions;
    // Whatever is neither a city nor a station gets the utility button, so only tiles that can be
    // bought may be offered.
    OptionControl& buy = tile.mTileType == Game::TileTypes::City      ? options.mBuySiteButton
                         : tile.mTileType == Game::TileTypes::Station ? options.mBuyStationButton
                                                                      : options.mBuyUtilityButton;
    buy.Show();
    // The price limits only the direct purchase; the auction stays open to a seat that cannot
    // afford it.
    buy.SetUsable(ActivePlayer().mMoney >= GetProperty(mCurrentTileID).mBuyout);
    options.mAuctionButton.Show();
    options.mAuctionButton.SetUsable(true);
    mScreen->OpenWindow(Window::ForSale);
}

// Changes nothing, so it can serve a mere check as well as the purchase itself. The tile must be
// the one on offer, the active seat's piece must stand on it, and the bank must still own it.
Platform::Status GameManager::CheckPurchaseOffer(int tileID) const {
    if (!mIsPurchaseOffered || tileID != mCurrentTileID) {
        return Platform::Status::Error("tile " + std::to_string(tileID) +
                                       " is not offered for sale to seat " + std::to_string(mActiveID));
    }
    const Player& buyer = PlayerAt(mActiveID);
    if (buyer.mPiece == nullptr || buyer.mPiece->GetTileID() != tileID) {
        return Platform::Status::Error("seat " + std::to_string(mActiveID) + " does not stand on tile " +
                                       std::to_string(tileID));
    }
    if (!mBoard->IsBankOwned(tileID) || mBoard->TileAt(tileID)->mCard == nullptr) {
        return Platform::Status::Error("tile " + std::to_string(tileID) + " is not the bank's to sell");
    }
    return Platform::Status::Ok();
}

// The three buy methods send the current tile's number with the call, and CheckPurchaseOffer
// compares it with the tile on offer when the call is handled.
void GameManager::BuySite() {
    ShowRefusal(mActiveID, Post<&PaymentProcedures::PurchaseSite>(TileNumber(mCurrentTileID)));
}

void GameManager::BuyStation() {
    ShowRefusal(mActiveID, Post<&PaymentProcedures::PurchaseStation>(TileNumber(mCurrentTileID)));
}

void GameManager::BuyUtility() {
    ShowRefusal(mActiveID, Post<&PaymentProcedures::PurchaseUtility>(TileNumber(mCurrentTileID)));
}

// The three purchases differ only by what the tile's kind decides: its bought-effect, title and log kind.
void GameManager::BuyCurrentTile(int activeID, int auctionCost, JobQueueComplete onJobComplete) {
    // Buys the current tile for a seat. An activeID of -1 means the active seat and an auctionCost
    // of -1 the list price, so (-1, -1) is an ordinary purchase, while (2, 150) sells to seat 2
    // for 150.
    Tile* tile = mBoard->TileAt(mCurrentTileID);
    // A purchase of a tile that is no longer the bank's would give it two owners.
    if (tile == nullptr || tile->mCard == nullptr || !mBoard->IsBankOwned(mCurrentTileID)) {
        Platform::DebugLog::Write(
            Platform::LogCategory::GameEvents,
            "purchase of tile " + std::to_string(mCurrentTileID) + " ignored: not for sale");
        // A purchase that is ignored still ends the turn and signals, or whatever waits for the
        // completion would wait on.
        OnTurnComplete();
        Signal(onJobComplete);
        return;
    }
    // With the offer withdrawn, CheckPurchaseOffer refuses a second purchase call for the same
    // landing.
    mIsPurchaseOffered = false;
    const Property& property = GetProperty(mCurrentTileID);
    // Only -1 selects the list price; an auction cost of 0 is taken as a price of 0.
    const int price = auctionCost == -1 ? property.mBuyout : auctionCost;
    const int buyer = activeID == -1 ? mActiveID : activeID;
    const Game::Owner owner = OwnerOfSeat(buyer);
    // The balance is not checked here. Purchase has done so for the list price; any other caller
    // must see to it that the buyer can pay.
    DeductMoney(buyer, price, false);
    mScreen->ShowTip(Tip::None);
    std::string title;
    Game::LogType log = Game::LogType::BoughtCity;
    // Stations and utilities are logged under the property's own name; a city takes the board's
    // name for it instead.
    std::string name = property.mName;
    if (tile->mTileType == Game::TileTypes::City) {
        tile->OnSiteBought(owner);
        title = "LAND BOUGHT";
        name = mBoard->GetCityName(mCurrentTileID);
    } else if (tile->mTileType == Game::TileTypes::Station) {
        tile->OnStationBought(owner);
        title = "STATION BOUGHT";
        log = Game::LogType::BoughtStation;
    } else {
        tile->OnUtilityBought(owner);
        title = "UTILITY BOUGHT";
        log = Game::LogType::BoughtUtility;
    }
    // The tile, its card and the buyer are all told of the sale. Rent reads the owner from the
    // tile but counts the cards the player holds, so these records have to agree.
    tile->mCard->SetOwner(owner);
    tile->DimTileText();
    PlayerAt(buyer).BoughtTile(*tile);
    if (mScreen->IsOpen(Window::ForSale)) {
        mScreen->CloseWindow(Window::ForSale);
    }
    AddNotification(NotificationType::BoughtSite, buyer, -1, mCurrentTileID, price, title);
    LogEvent(log, owner, name, price);
    // The turn is completed before the signal, so whoever waits for the completion finds it
    // already finished.
    OnTurnComplete();
    Signal(onJobComplete);
}

// Charges the active seat for the tile the piece stands on. A tile without a card, or with a card
// out of play, costs nothing, yet the turn is completed all the same.
void GameManager::OnPayRent(Piece& piece) {
    const Tile& tile = *mBoard->TileAt(piece.GetTileID());
    if (tile.mCard != nullptr && tile.mCard->IsCardInPlay()) {
        if (tile.mTileType == Game::TileTypes::City) {
            PayCityRent(tile, 0, tile.GetID());
        } else if (tile.mTileType == Game::TileTypes::Station) {
            PayStationRent(0, tile.GetID());
        } else if (IsUtility(tile.mTileType)) {
            PayECWWRent(0, tile.GetID());
        }
    }
    OnTurnComplete();
}

namespace {

// The owner receives the full rent even if the payer cannot cover it. A payer with 50 who owes 200
// drops to -150 while the owner gains 200, and the shortfall becomes the payer's debt.
void PayRentTo(GameManager& game, int owner, int rent, const std::string& ownerText) {
    const int payer = game.mActiveID;
    game.AddNotification(NotificationType::PaidRent, payer, owner, -1, rent);
    game.DeductMoney(payer, rent, false);
    game.CreditMoney(owner, rent, false);
    game.LogEvent(Game::LogType::PayRent, OwnerOfSeat(payer), ownerText, rent);
}

}  // namespace

void GameManager::PayCityRent(const Tile& tile, int /*rentValue*/, int tileID) {
    const Property& property = GetProperty(tileID);
    const int owner = SeatOf(tile.mTileOwner);
    int rent = 0;
    // Entry 0 of the rent table is for the bare site, entries from 1 for that many houses, and
    // entry 5 for a hotel. The hotel is tested first, so the house count does not matter once one
    // stands.
    if (tile.mHasHotel) {
        rent = RentAt(property, 5);
    } else if (tile.mHouses > 0) {
        rent = RentAt(property, tile.mHouses);
    } else {
        rent = RentAt(property, 0);
        const int group = static_cast<int>(tile.mGroup);
        // Holding the whole group doubles the bare site's rent only: an entry of 10 becomes 20,
        // while a site with one house pays entry 1 as it stands.
        if (PlayerAt(owner).IsOwnerOfAllCardsInGroup(mBoard->GetGroupCounts(group), tile.mGroup)) {
            rent *= 2;
        }
    }
    PayRentTo(*this, owner, rent, PlayerAt(owner).mName);
}

void GameManager::PayStationRent(int /*rentValue*/, int id) {
    const Game::Owner owner = mBoard->TileAt(id)->mTileOwner;
    // The table starts at 0 for one station, so an owner with three in play earns entry 2. A count
    // of 0 gives -1, which RentAt turns into no rent.
    const int rent = RentAt(GetProperty(id), GetTypeCount(id, Game::TileTypes::Station) - 1);
    PayRentTo(*this, SeatOf(owner), rent, std::string(NameOf(owner)));
}

void GameManager::PayECWWRent(int /*rentValue*/, int id) {
    const Game::Owner owner = mBoard->TileAt(id)->mTileOwner;
    const int utilities =
        GetTypeCount(id, Game::TileTypes::ElectricCompany) + GetTypeCount(id, Game::TileTypes::Waterworks);
    // The rent follows the roll: after a 7 it is 28 with one utility in play and 70 with both.
    PayRentTo(*this, SeatOf(owner), mRoll * (utilities == 2 ? 10 : 4), std::string(NameOf(owner)));
}

// Counts the tiles of one type held by whoever owns the tile at index. Cards out of play do not
// count, so they also lower the rent of the owner's other stations or utilities.
int GameManager::GetTypeCount(int index, Game::TileTypes type) const {
    const Game::Owner owner = mBoard->TileAt(index)->mTileOwner;
    // The bank is not a seat with cards of its own, so it is answered before PlayerAt is asked.
    if (owner == Game::Owner::Banker) {
        return 0;
    }
    int count = 0;
    for (const Card* card : PlayerAt(SeatOf(owner)).mOwnedCards) {
        if (card->mTile->mTileType == type && card->IsCardInPlay()) {
            ++count;
        }
    }
    return count;
}

// Puts the choice between bankruptcy and repayment to the local seat when it is active and its
// balance is below zero.
void GameManager::OweBankActivity() {
    Player& player = ActivePlayer();
    if (mLocalID != mActiveID || player.mMoney >= 0) {
        return;
    }
    // These windows are closed first so that the debt has to be answered before anything else.
    for (Window window : {Window::InJail, Window::EventLog, Window::Chat}) {
        if (mScreen->IsOpen(window)) {
            mScreen->CloseWindow(window);
        }
    }
    mScreen->OpenWindow(Window::BankruptcyOrRepay);
    // CreditMoney calls PaidOffDebts only while this flag is set, and that call is what unlocks
    // trading again.
    player.mIsInDebt = true;
    mScreen->SetTradeControlUsable(false);
    mScreen->ShowTip(Tip::MakeADecision);
    Options& options = mCardManager->mOptions;
    options.mDeclareBankruptcy.Show();
    options.mRepayDebt.Show();
    // The same test as in SettleDebt, so the button is not usable when the call would be refused
    // for lack of means.
    options.mRepayDebt.SetUsable(player.CanRepayDebt(-1));
}

void GameManager::RepayDebt() {
    ShowRefusal(mActiveID, Post<&PaymentProcedures::SettleDebt>(SeatNumber(mActiveID)));
}

}  // namespace Qel::Kestrav::Vantora
