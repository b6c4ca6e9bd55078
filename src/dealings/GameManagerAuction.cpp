#include <array>
#include <span>
#include <utility>

#include "dealings/AuctionHouse.h"
#include "dealings/BidCountdown.h"
#include "dealings/DealingCalls.h"
#include "platform/DebugLog.h"
#include "ports/AuctionView.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/TimeController.h"

namespace Qel::Kestrav::Vantora {

namespace {

// A tile the bank sells: a city, a station or a utility.
bool IsDeedTile(Game::TileTypes type) {
    return type == Game::TileTypes::City || type == Game::TileTypes::Station ||
           type == Game::TileTypes::ElectricCompany || type == Game::TileTypes::Waterworks;
}

// The active seat sends the bank's tile it stands on to auction instead of buying it.
Platform::Status StartAuction(GameManager& game, CallRun* run, TileNumber tile, SeatNumber id) {
    if (Platform::Status check = game.CheckAuctionSite(tile, id); !check || run == nullptr) {
        return check;
    }
    game.OnAuctionSite(tile, id, run->TakeCompletion());
    return Platform::Status::Ok();
}

// A bidder raises the highest bid.
Platform::Status PlaceBid(GameManager& game, CallRun* run, CallAmount money, SeatNumber id) {
    if (Platform::Status check = game.CheckBid(money, id); !check || run == nullptr) {
        return check;
    }
    game.OnBid(money, id, run->TakeCompletion());
    return Platform::Status::Ok();
}

// A bidder leaves the auction.
Platform::Status FoldBid(GameManager& game, CallRun* run, SeatNumber id) {
    if (Platform::Status check = game.CheckFold(id); !check || run == nullptr) {
        return check;
    }
    game.OnFold(id, run->TakeCompletion());
    return Platform::Status::Ok();
}

// The master announces the winner of the auction and its price.
Platform::Status SettleAuction(GameManager& game, CallRun* run, CallAmount money, SeatNumber id) {
    if (Platform::Status check = game.CheckAuctionWon(money, id); !check || run == nullptr) {
        return check;
    }
    game.OnAuctionWon(money, id, run->TakeCompletion());
    return Platform::Status::Ok();
}

const std::array<CallDefinition, 4> kAuctionCalls = {
    DefineCall<&StartAuction>("OnAuctionSite", SenderRule::ActiveSeat),
    DefineCall<&PlaceBid>("OnBid", SenderRule::NamedSeat, 2),
    DefineCall<&FoldBid>("OnFold", SenderRule::NamedSeatOrMasterOnceBidTimeRanOut, 1),
    DefineCall<&SettleAuction>("OnAuctionWon", SenderRule::Master),
};

}  // namespace

std::span<const CallDefinition> AuctionCalls() {
    return kAuctionCalls;
}

void GameManager::AuctionSite() {
    // What refuses the call is in the log; the board shows no reason yet.
    static_cast<void>(Post<&StartAuction>(TileNumber(mCurrentTileID), SeatNumber(mActiveID)));
}

Platform::Status GameManager::CheckAuctionSite(int tileID, int id) const {
    if (id != mActiveID) {
        return Platform::Status::Error("only seat " + std::to_string(mActiveID) +
                                       " may send its offer to auction");
    }
    if (!mAuctionHouse->IsClosed()) {
        return Platform::Status::Error("an auction is running already");
    }
    return CheckPurchaseOffer(tileID);
}

Platform::Status GameManager::CheckBid(int money, int id) const {
    const AuctionHouse& auction = *mAuctionHouse;
    if (!auction.IsAwaitingBid() || auction.mCurrentBidSessionID != id || auction.IsFolded(id)) {
        return Platform::Status::Error("the auction does not await a bid of seat " + std::to_string(id));
    }
    // Every bid tops the highest so far (the first one is at least 1), so no bidder takes back its own.
    if (money < auction.mCurrentBidAmount) {
        return Platform::Status::Error("seat " + std::to_string(id) + " bids " + std::to_string(money) +
                                       ", below the least bid of " +
                                       std::to_string(auction.mCurrentBidAmount));
    }
    if (money > PlayerAt(id).mMoney) {
        return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay a bid of " +
                                       std::to_string(money));
    }
    return Platform::Status::Ok();
}

Platform::Status GameManager::CheckFold(int id) const {
    if (!mAuctionHouse->IsAwaitingBid() || mAuctionHouse->IsFolded(id)) {
        return Platform::Status::Error("seat " + std::to_string(id) + " is not bidding in a running auction");
    }
    return Platform::Status::Ok();
}

Platform::Status GameManager::CheckBidTimeRanOut(int seat, double stamp) const {
    if (seat != mAuctionHouse->mCurrentBidSessionID) {
        return Platform::Status::Error("seat " + std::to_string(seat) + " is not the bidder awaited");
    }
    if (mBidCountdown == nullptr) {
        return Platform::Status::Ok();
    }
    return CheckCountdownRanOut("a bid turn", mBidStartStamp, stamp, BidLength());
}

Platform::Status GameManager::CheckAuctionWon(int money, int id) const {
    const AuctionHouse& auction = *mAuctionHouse;
    if (!auction.IsAwaitingResult()) {
        return Platform::Status::Error("no auction is waiting for its result");
    }
    const int winner = auction.GetHighestID();
    if (id != winner || auction.IsFolded(id) || money != auction.GetHighestAmount()) {
        return Platform::Status::Error("the auction was won by seat " + std::to_string(winner) + " for " +
                                       std::to_string(auction.GetHighestAmount()) + ", not by seat " +
                                       std::to_string(id) + " for " + std::to_string(money));
    }
    return Platform::Status::Ok();
}

void GameManager::OnAuctionSite(int tileID, int id, JobQueueComplete onJobComplete) {
    Tile* tile = mBoard->TileAt(tileID);
    // Two auction choices for one offer (a double tap online) must not restart the running auction.
    if (!mAuctionHouse->IsClosed() || tile == nullptr || tile->mCard == nullptr ||
        !mBoard->IsBankOwned(tileID) || id < 0 || id >= mPlayerCount) {
        Platform::DebugLog::Write(
            Platform::LogCategory::Auction,
            "auction of tile " + std::to_string(tileID) + " by seat " + std::to_string(id) + " ignored");
        Signal(onJobComplete);
        return;
    }
    if (mScreen->IsOpen(Window::ForSale)) {
        mScreen->CloseWindow(Window::ForSale);
    }
    if (mScreen->IsOpen(Window::TradeDecision)) {
        HasTradeOfferOpen = true;
        mScreen->CloseWindow(Window::TradeDecision);
    }
    if (mScreen->IsOpen(Window::TradeOffer)) {
        mScreen->CloseWindow(Window::TradeOffer);
    }
    HideTileOptions();
    mScreen->ShowTip(Tip::None);
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        Player& player = PlayerAt(seat);
        player.ToggleAuctionMode(!player.mIsBankrupt);
    }
    mIsPurchaseOffered = false;
    mIngameMode = Game::IngameMode::Auction;
    mScreen->OpenWindow(Window::Auction);
    mCurrentTileID = tileID;
    mAuctionHouse->OnOpenAuction(*tile, id, std::move(onJobComplete));
}

void GameManager::Bid() {
    AuctionView& window = *mPorts.mAuctionView;
    if (!window.IsBidUsable()) {
        return;
    }
    // Tapping the control ends the editing of the field, so the amount sent is one the field accepts.
    window.OnEditAuctionField();
    const int amount = window.BidFieldAmount();
    static_cast<void>(Post<&PlaceBid>(CallAmount(amount), SeatNumber(mLocalID)));
}

void GameManager::AIBid(int id, int money) {
    static_cast<void>(Post<&PlaceBid>(CallAmount(money), SeatNumber(id)));
}

void GameManager::OnBid(int money, int id, JobQueueComplete onJobComplete) {
    mAuctionHouse->AddBid(money, id, std::move(onJobComplete));
}

void GameManager::Fold() {
    if (!mPorts.mAuctionView->IsFoldUsable()) {
        return;
    }
    static_cast<void>(Post<&FoldBid>(SeatNumber(mLocalID)));
}

void GameManager::AIFold(int id) {
    static_cast<void>(Post<&FoldBid>(SeatNumber(id)));
}

void GameManager::OnFold(int id, JobQueueComplete onJobComplete) {
    mAuctionHouse->OnPlayerFolded(id, std::move(onJobComplete));
}

void GameManager::AuctionWon(int money, int id) {
    static_cast<void>(Post<&SettleAuction>(CallAmount(money), SeatNumber(id)));
}

void GameManager::OnAuctionWon(int money, int id, JobQueueComplete onJobComplete) {
    // A result for an auction that is not waiting for one (announced twice, or after its end) is dropped.
    if (!mAuctionHouse->IsAwaitingResult() || id < 0 || id >= mPlayerCount) {
        Platform::DebugLog::Write(Platform::LogCategory::Auction,
                                  "auction result for seat " + std::to_string(id) + " ignored");
        Signal(onJobComplete);
        return;
    }
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        PlayerAt(seat).ToggleAuctionMode(false);
    }
    // The completion travels to the purchase, so the call queue waits for the closing of the auction.
    mAuctionHouse->OnAuctionWon(id, std::move(onJobComplete), money,
                                [this](JobQueueComplete job, int winner, int price) {
                                    OnAuctionClosed(std::move(job), winner, price);
                                });
    LogEvent(Game::LogType::AuctionWon, OwnerOfSeat(id), GetProperty(mCurrentTileID).mName, money);
}

void GameManager::OnAuctionClosed(JobQueueComplete onJobComplete, int id, int money) {
    if (const Tile* tile = mBoard->TileAt(mCurrentTileID); tile != nullptr && IsDeedTile(tile->mTileType)) {
        BuyCurrentTile(id, money, {});
    }
    CloseAuction();
    Signal(onJobComplete);
}

void GameManager::AuctionCancelled() {
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        PlayerAt(seat).ToggleAuctionMode(false);
    }
    CloseAuction();
    OnTurnComplete();
}

bool GameManager::IsAuctionOpen() const {
    return mAuctionHouse != nullptr && !mAuctionHouse->IsClosed();
}

void GameManager::CloseAuction() {
    mBidCountdown->Stop();
    mIngameMode = Game::IngameMode::None;
    mAuctionHouse->OnCloseAuctionHouse();
    if (mScreen->IsOpen(Window::Auction)) {
        mScreen->CloseWindow(Window::Auction);
    }
    if (HasTradeOfferOpen) {
        HasTradeOfferOpen = false;
        mScreen->OpenWindow(Window::TradeDecision);
    }
}

void GameManager::HandleLocalPlayerInAuction() {
    for (int step = 1; step <= mPlayerCount; ++step) {
        const int seat = (mLocalID + step) % mPlayerCount;
        if (!mAuctionHouse->IsFolded(seat)) {
            mLocalID = seat;
            break;
        }
    }
    mAuctionHouse->mCurrentBidSessionID = mLocalID;
}

void GameManager::StartBidCountdown() {
    mBidStartStamp = mCallStamp;
    if (HasTimers()) {
        mHandleBidTimeOutFlag = false;
        mBidCountdown->Start();
    }
}

void GameManager::ReflectAuctionTimeChanges(float currentTime, float /*fullTime*/) {
    // Below one second the label keeps the last whole second it showed.
    if (const int seconds = static_cast<int>(currentTime); seconds > 0 && mPorts.mAuctionView != nullptr) {
        mPorts.mAuctionView->OnBidSecondsLeft(seconds);
    }
    // Like a turn, an expired bid turn times out once; the disguised single-player match decides for itself.
    const bool decides = IsMasterClient() || (IsSingleplayer() && IsFakeMultiplayer);
    if (currentTime < 0.0f && decides && !mHandleBidTimeOutFlag) {
        mHandleBidTimeOutFlag = true;
        HandleBidTimeOuts();
    }
}

void GameManager::HandleBidTimeOuts() {
    // The countdown runs on through the closing wait; only an awaited bid can time out.
    if (!mAuctionHouse->IsAwaitingBid()) {
        return;
    }
    static_cast<void>(Post<&FoldBid>(SeatNumber(mAuctionHouse->mCurrentBidSessionID)));
}

}  // namespace Qel::Kestrav::Vantora
