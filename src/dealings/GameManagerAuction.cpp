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

}  // namespace

// The auctions' calls. Friends of GameManager, so that the fold they share with the removal of a seat stays
// private to it and the calls run only from the queue.
struct AuctionProcedures {
    // The active seat sends the bank's tile it stands on, offered to it, to auction instead of buying it.
    static Platform::Status StartAuction(GameManager& game, CallRun* run, TileNumber tileID, SeatNumber id) {
        if (id != game.mActiveID) {
            return Platform::Status::Error("only seat " + std::to_string(game.mActiveID) +
                                           " may send its offer to auction");
        }
        // Two auction choices for one offer (a double tap online) must not restart the running auction.
        if (!game.mAuctionHouse->IsClosed()) {
            return Platform::Status::Error("an auction is running already");
        }
        if (Platform::Status offered = game.CheckPurchaseOffer(tileID); !offered || run == nullptr) {
            return offered;
        }
        BoardScreen& screen = *game.mScreen;
        if (screen.IsOpen(Window::ForSale)) {
            screen.CloseWindow(Window::ForSale);
        }
        if (screen.IsOpen(Window::TradeDecision)) {
            game.HasTradeOfferOpen = true;
            screen.CloseWindow(Window::TradeDecision);
        }
        if (screen.IsOpen(Window::TradeOffer)) {
            screen.CloseWindow(Window::TradeOffer);
        }
        game.HideTileOptions();
        screen.ShowTip(Tip::None);
        for (int seat = 0; seat < game.mPlayerCount; ++seat) {
            Player& player = game.PlayerAt(seat);
            player.ToggleAuctionMode(!player.mIsBankrupt);
        }
        game.mIsPurchaseOffered = false;
        game.mIngameMode = Game::IngameMode::Auction;
        screen.OpenWindow(Window::Auction);
        game.mCurrentTileID = tileID;
        game.mAuctionHouse->OnOpenAuction(*game.mBoard->TileAt(tileID), id, run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // The awaited bidder raises the highest bid.
    static Platform::Status PlaceBid(GameManager& game, CallRun* run, CallAmount money, SeatNumber id) {
        const AuctionHouse& auction = *game.mAuctionHouse;
        if (!auction.IsAwaitingBid() || auction.mCurrentBidSessionID != id || auction.IsFolded(id)) {
            return Platform::Status::Error("the auction does not await a bid of seat " + std::to_string(id));
        }
        // Every bid tops the highest so far (the first one is at least 1), so no bidder takes back its own.
        if (money < auction.mCurrentBidAmount) {
            return Platform::Status::Error("seat " + std::to_string(id) + " bids " + std::to_string(money) +
                                           ", below the least bid of " +
                                           std::to_string(auction.mCurrentBidAmount));
        }
        if (money > game.PlayerAt(id).mMoney) {
            return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay a bid of " +
                                           std::to_string(money));
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        game.mAuctionHouse->AddBid(money, id, run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // A bidder leaves the auction.
    static Platform::Status FoldBid(GameManager& game, CallRun* run, SeatNumber id) {
        if (!game.mAuctionHouse->IsAwaitingBid() || game.mAuctionHouse->IsFolded(id)) {
            return Platform::Status::Error("seat " + std::to_string(id) +
                                           " is not bidding in a running auction");
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        game.FoldBidder(id, run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // The master announces the winner of the auction and its price, which must be the auction's own.
    static Platform::Status SettleAuction(GameManager& game, CallRun* run, CallAmount money, SeatNumber id) {
        const AuctionHouse& auction = *game.mAuctionHouse;
        if (!auction.IsAwaitingResult()) {
            return Platform::Status::Error("no auction is waiting for its result");
        }
        const int winner = auction.GetHighestID();
        if (id != winner || auction.IsFolded(id) || money != auction.GetHighestAmount()) {
            return Platform::Status::Error("the auction was won by seat " + std::to_string(winner) + " for " +
                                           std::to_string(auction.GetHighestAmount()) + ", not by seat " +
                                           std::to_string(id) + " for " + std::to_string(money));
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        for (int seat = 0; seat < game.mPlayerCount; ++seat) {
            game.PlayerAt(seat).ToggleAuctionMode(false);
        }
        // The completion travels to the purchase, so the call queue waits for the closing of the auction.
        game.mAuctionHouse->OnAuctionWon(id, run->TakeCompletion(), money,
                                         [&game](JobQueueComplete job, int seat, int price) {
                                             game.OnAuctionClosed(std::move(job), seat, price);
                                         });
        game.LogEvent(Game::LogType::AuctionWon, OwnerOfSeat(id), game.GetProperty(game.mCurrentTileID).mName,
                      money);
        return Platform::Status::Ok();
    }
};

namespace {

const std::array<CallDefinition, 4> kAuctionCalls = {
    DefineCall<&AuctionProcedures::StartAuction>("OnAuctionSite", SenderRule::ActiveSeat),
    DefineCall<&AuctionProcedures::PlaceBid>("OnBid", SenderRule::NamedSeat, 2),
    DefineCall<&AuctionProcedures::FoldBid>("OnFold", SenderRule::NamedSeatOrMasterOnceBidTimeRanOut, 1),
    DefineCall<&AuctionProcedures::SettleAuction>("OnAuctionWon", SenderRule::Master),
};

}  // namespace

std::span<const CallDefinition> AuctionCalls() {
    return kAuctionCalls;
}

void GameManager::AuctionSite() {
    ShowRefusal(mActiveID,
                Post<&AuctionProcedures::StartAuction>(TileNumber(mCurrentTileID), SeatNumber(mActiveID)));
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

void GameManager::Bid() {
    AuctionView& window = *mPorts.mAuctionView;
    if (!window.IsBidUsable()) {
        return;
    }
    // Tapping the control ends the editing of the field, so the amount sent is one the field accepts.
    window.OnEditAuctionField();
    const int amount = window.BidFieldAmount();
    ShowRefusal(mLocalID, Post<&AuctionProcedures::PlaceBid>(CallAmount(amount), SeatNumber(mLocalID)));
}

void GameManager::AIBid(int id, int money) {
    static_cast<void>(Post<&AuctionProcedures::PlaceBid>(CallAmount(money), SeatNumber(id)));
}

void GameManager::Fold() {
    if (!mPorts.mAuctionView->IsFoldUsable()) {
        return;
    }
    ShowRefusal(mLocalID, Post<&AuctionProcedures::FoldBid>(SeatNumber(mLocalID)));
}

void GameManager::AIFold(int id) {
    static_cast<void>(Post<&AuctionProcedures::FoldBid>(SeatNumber(id)));
}

void GameManager::FoldBidder(int id, JobQueueComplete onJobComplete) {
    mAuctionHouse->OnPlayerFolded(id, std::move(onJobComplete));
}

void GameManager::AuctionWon(int money, int id) {
    static_cast<void>(Post<&AuctionProcedures::SettleAuction>(CallAmount(money), SeatNumber(id)));
}

void GameManager::OnAuctionClosed(JobQueueComplete onJobComplete, int id, int money) {
    if (const Tile* tile = mBoard->TileAt(mCurrentTileID); tile != nullptr && IsDeedTile(tile->mTileType)) {
        BuyCurrentTile(id, money, {});
    }
    CloseAuction();
    Signal(onJobComplete);
}

// Ends an auction without a buyer: the seats leave auction mode, no purchase runs, and the turn
// goes on to its end.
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
    // The flag is cleared before the window returns, so a later auction that closed no decision
    // window does not open one.
    if (HasTradeOfferOpen) {
        HasTradeOfferOpen = false;
        mScreen->OpenWindow(Window::TradeDecision);
    }
}

// Hands the device to the next seat still bidding, walking round the table from the seat after
// mLocalID. With four seats, mLocalID 2 and seat 3 folded, step 1 gives 3 and is skipped, step 2
// gives 0 and is taken. The last step comes back to the present seat, so it stays when all others
// have folded.
void GameManager::HandleLocalPlayerInAuction() {
    for (int step = 1; step <= mPlayerCount; ++step) {
        const int seat = (mLocalID + step) % mPlayerCount;
        if (!mAuctionHouse->IsFolded(seat)) {
            mLocalID = seat;
            break;
        }
    }
    // CheckBid compares the bidder with this field, so it must follow mLocalID.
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
    static_cast<void>(Post<&AuctionProcedures::FoldBid>(SeatNumber(mAuctionHouse->mCurrentBidSessionID)));
}

}  // namespace Qel::Kestrav::Vantora
