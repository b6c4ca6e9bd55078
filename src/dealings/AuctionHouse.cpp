/*
 * Runs the auction of one tile, from the first bid turn to a winner or a cancellation.
 * OnBidSession starts a turn; AddBid and OnPlayerFolded record the answer, move to the next seat
 * and start another turn, until OnAuctionEnded closes the bidding. With a winner the stage waits
 * for OnAuctionWon, which comes back through the game as a call of its own; without one the game
 * cancels the auction after a pause. The completion handed in is moved along this path and
 * signalled at its end, so it must not be used once moved on.
 */
#include "dealings/AuctionHouse.h"

#include <algorithm>
#include <string>
#include <utility>

#include "platform/DebugLog.h"
#include "ports/AuctionView.h"
#include "rules/GameManager.h"
#include "rules/Player.h"

namespace Qel::Kestrav::Vantora {

int AuctionHouse::GetHighestAmount() const {
    int highest = 0;
    for (const AuctionPlayers& seat : mAuctionPlayers) {
        if (!seat.folded) {
            highest = std::max(highest, seat.bidMoney);
        }
    }
    return highest;
}

int AuctionHouse::GetHighestID() const {
    int highestID = 0;
    int highest = 0;
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        const AuctionPlayers& entry = mAuctionPlayers[static_cast<std::size_t>(seat)];
        if (!entry.folded && entry.bidMoney > highest) {
            highest = entry.bidMoney;
            highestID = seat;
        }
    }
    return highestID;
}

int AuctionHouse::GetOnlyPlayer() const {
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        if (!IsFolded(seat)) {
            return seat;
        }
    }
    return 0;
}

int AuctionHouse::GetNextBidder(int id) const {
    // The last step comes back to `id` itself: with four seats and `id` 3 the order tried is 0, 1,
    // 2, 3. The modulo is reached only when there are seats.
    for (int step = 1; step <= mPlayerCount; ++step) {
        const int seat = (id + step) % mPlayerCount;
        if (!IsFolded(seat)) {
            return seat;
        }
    }
    return id;
}

bool AuctionHouse::IsAmongComputersOnly() const {
    bool anyPerson = false;
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        if (!mGame->PlayerAt(seat).IsAI()) {
            if (!IsFolded(seat)) {
                return false;
            }
            anyPerson = true;
        }
    }
    // A match without any person gives false, so its computers keep the game's own speed.
    return anyPerson;
}

double AuctionHouse::Paced(double normalSeconds) const {
    return IsAmongComputersOnly() ? normalSeconds * PaceOf(GameSpeed::Fast) : mGame->Paced(normalSeconds);
}

int AuctionHouse::UnfoldedCount() const {
    return static_cast<int>(std::count_if(mAuctionPlayers.begin(), mAuctionPlayers.end(),
                                          [](const AuctionPlayers& seat) { return !seat.folded; }));
}

bool AuctionHouse::IsFolded(int seat) const {
    // A seat out of range counts as folded, which keeps AddBid and OnPlayerFolded from indexing
    // the list with it.
    return !IsSeat(seat) || mAuctionPlayers[static_cast<std::size_t>(seat)].folded;
}

int AuctionHouse::MoneyOf(int seat) const {
    return mGame->PlayerAt(seat).mMoney;
}

AuctionView* AuctionHouse::Window() const {
    return mGame->mPorts.mAuctionView;
}

void AuctionHouse::OnOpenAuction(Tile& tile, int startSeat, JobQueueComplete cb) {
    mCurrentTile = &tile;
    mPlayerCount = mGame->mPlayerCount;
    mAuctionPlayers.assign(static_cast<std::size_t>(mPlayerCount), AuctionPlayers{});
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        mAuctionPlayers[static_cast<std::size_t>(seat)].folded = mGame->PlayerAt(seat).mIsBankrupt;
    }
    mAuctionStartPlayerID = startSeat;
    mCurrentBidSessionID = startSeat;
    mCurrentBidAmount = 1;
    mStage = Stage::AwaitingBid;
    if (AuctionView* window = Window()) {
        window->OnAuctionOpened(*this);
    }
    // Tested before the search for a bidder, since GetNextBidder returns its own argument when
    // every seat has folded.
    if (AllPlayersFolded()) {
        OnAuctionEnded(-1, std::move(cb));
        return;
    }
    if (IsFolded(startSeat)) {
        mCurrentBidSessionID = GetNextBidder(startSeat);
    }
    OnBidSession(std::move(cb));
}

void AuctionHouse::OnBidSession(JobQueueComplete cb) {
    ++mBidTurn;
    const int bidder = mCurrentBidSessionID;
    const Player& player = mGame->PlayerAt(bidder);
    // A bidder who cannot pay the minimum folds at once, computer or person: every device knows the cash,
    // while which device plays a seat differs from device to device.
    const bool cannotBid = player.mMoney < mCurrentBidAmount;
    const bool computerDecides = !cannotBid && player.IsAI() && mGame->mPorts.mComputer != nullptr;
    if (AuctionView* window = Window()) {
        window->OnBidTurnStarted(*this, !computerDecides && !cannotBid);
    }
    mGame->StartBidCountdown();
    if (computerDecides) {
        const int turn = mBidTurn;
        mGame->After(Paced(kAIDecisionSeconds), [this, turn] {
            // By the time the pause ends the seat may have folded, the bidding may be over or the
            // match finished; a late decision must then not act.
            if (turn == mBidTurn && IsAwaitingBid() && !mGame->IsPostGame()) {
                OnAIBidSession();
            }
        });
    } else if (cannotBid) {
        // After a bid of 100 the least bid is 101, so a seat holding 100 ends up here. The fold
        // may start the next seat's turn from inside this call, and so on through several poor
        // seats; it also takes over the completion, hence the return before Signal.
        OnPlayerFolded(bidder, std::move(cb));
        return;
    }
    Signal(cb);
}

void AuctionHouse::OnAIBidSession() {
    if (ComputerOpponent* computer = mGame->mPorts.mComputer) {
        computer->OnAIBidSession(mCurrentBidSessionID);
    }
}

void AuctionHouse::AddBid(int amount, int id, JobQueueComplete cb) {
    if (!IsAwaitingBid() || id != mCurrentBidSessionID || IsFolded(id)) {
        Platform::DebugLog::Write(Platform::LogCategory::Auction,
                                  "bid of seat " + std::to_string(id) + " ignored: its bid is not awaited");
        Signal(cb);
        return;
    }
    // PlaceBid has checked the amount against the least bid and the seat's cash; here it is taken
    // as given.
    mAuctionPlayers[static_cast<std::size_t>(id)].bidMoney = amount;
    mCurrentBidAmount = amount + 1;
    if (AuctionView* window = Window()) {
        window->OnBidPlaced(*this, id, amount);
    }
    if (IsOnlyPlayer()) {
        OnAuctionEnded(id, std::move(cb));
    } else {
        HandleNextBidder();
        OnBidSession(std::move(cb));
    }
}

void AuctionHouse::HandleNextBidder() {
    const int unfolded = UnfoldedCount();
    // Keeps the awaited seat when nobody is left, or when the last seat has a standing bid and has
    // thus won.
    if (unfolded < 1 || (unfolded == 1 && GetHighestAmount() != 0)) {
        return;
    }
    if (mGame->IsLocalMultiplayer()) {
        mGame->HandleLocalPlayerInAuction();
    } else {
        mCurrentBidSessionID = GetNextBidder(mCurrentBidSessionID);
    }
}

void AuctionHouse::OnPlayerFolded(int id, JobQueueComplete cb) {
    // A seat that folds is no longer bidding, whatever the auction makes of the fold.
    if (id >= 0 && id < mGame->mPlayerCount) {
        mGame->PlayerAt(id).ToggleAuctionMode(false);
    }
    if (!IsAwaitingBid() || IsFolded(id)) {
        Signal(cb);
        return;
    }
    mAuctionPlayers[static_cast<std::size_t>(id)].folded = true;
    if (AuctionView* window = Window()) {
        window->OnFolded(*this, id);
    }
    // Read before HandleNextBidder changes the awaited seat.
    const bool wasBidder = id == mCurrentBidSessionID;
    const int unfolded = UnfoldedCount();
    if (unfolded == 1) {
        // Bids of folded seats do not count: if the seat with 50 folds and the last one stands at
        // 30, that seat wins at 30.
        if (GetHighestAmount() != 0) {
            OnAuctionEnded(GetHighestID(), std::move(cb));
            return;
        }
        if (wasBidder) {
            HandleNextBidder();
        }
        // Nobody has bid yet: the last seat must still bid to win, if it can.
        const int remaining = GetOnlyPlayer();
        if (MoneyOf(remaining) < mCurrentBidAmount) {
            // This second fold leaves no seat, so the nested call cancels the auction.
            OnPlayerFolded(remaining, std::move(cb));
        } else {
            OnBidSession(std::move(cb));
        }
    } else if (unfolded == 0) {
        OnAuctionEnded(-1, std::move(cb));
    } else {
        if (wasBidder) {
            HandleNextBidder();
        }
        // When a seat folds out of turn, the awaited seat stays but its turn starts anew, with a
        // fresh countdown and a new turn number.
        OnBidSession(std::move(cb));
    }
}

void AuctionHouse::OnAuctionEnded(int id, JobQueueComplete cb) {
    if (id == -1) {
        mStage = Stage::Cancelled;
        if (AuctionView* window = Window()) {
            window->OnAuctionCancelled(*this);
        }
        if (mGame->IsLocalMultiplayer()) {
            mGame->mLocalID = SeatAfterAuction();
        }
        mGame->After(kClosingSeconds, [game = mGame, cb = std::move(cb)] {
            game->AuctionCancelled();
            Signal(cb);
        });
        return;
    }
    // SettleAuction accepts a result only in this stage, so it is set before the winner is posted.
    mStage = Stage::AwaitingResult;
    // Online the master client alone announces the winner, so the room hears it once.
    if (mGame->IsMasterClient()) {
        mGame->AuctionWon(mAuctionPlayers[static_cast<std::size_t>(id)].bidMoney, id);
    }
    // Signalled at once, because the announced result is a queued call of its own.
    Signal(cb);
}

void AuctionHouse::OnAuctionWon(int id, JobQueueComplete job, int money, AuctionComplete auctionComplete) {
    mStage = Stage::Won;
    if (AuctionView* window = Window()) {
        window->OnAuctionWon(*this, id);
    }
    // The job is not signalled here but handed to auctionComplete, which has to finish it after
    // the purchase.
    mGame->After(kClosingSeconds, [auctionComplete = std::move(auctionComplete), job = std::move(job), id,
                                   money] { Signal(auctionComplete, job, id, money); });
    if (mGame->IsLocalMultiplayer()) {
        mGame->mLocalID = SeatAfterAuction();
    }
}

int AuctionHouse::SeatAfterAuction() const {
    return mGame->PlayerAt(mAuctionStartPlayerID).IsPlayer() ? mAuctionStartPlayerID : mGame->DeviceHolder();
}

void AuctionHouse::OnCloseAuctionHouse() {
    // StartAuction refuses a new auction until this stage is set.
    mStage = Stage::Closed;
    if (AuctionView* window = Window()) {
        window->OnAuctionClosed(*this);
    }
}

}  // namespace Qel::Kestrav::Vantora
