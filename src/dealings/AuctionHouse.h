#pragma once

#include <vector>

#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class AuctionView;
class GameManager;
class Tile;

// The auction every device runs alike from the same queued bids and folds, so it holds nothing of one
// device; the window's texts, controls and fade are AuctionWindow's, told each step through AuctionView.
class AuctionHouse {
public:
    struct AuctionPlayers {
        int bidMoney = 0;
        bool folded = false;
    };

    enum class Stage { Closed, AwaitingBid, AwaitingResult, Won, Cancelled };

    static constexpr double kAIDecisionSeconds = 2.0;
    static constexpr double kClosingSeconds = 2.0;

    explicit AuctionHouse(GameManager& game) : mGame(&game) {}
    AuctionHouse(const AuctionHouse&) = delete;
    AuctionHouse& operator=(const AuctionHouse&) = delete;

    // 0 when nobody has bid; folded seats do not count.
    int GetHighestAmount() const;
    // The lowest seat on ties; seat 0 when nobody has bid.
    int GetHighestID() const;
    bool IsOnlyPlayer() const { return UnfoldedCount() == 1; }
    // The lowest unfolded seat, 0 when there is none.
    int GetOnlyPlayer() const;
    bool AllPlayersFolded() const { return UnfoldedCount() == 0; }
    // The first unfolded seat after `id` in cyclic seat order; `id` itself when it is the only one.
    int GetNextBidder(int id) const;
    int UnfoldedCount() const;
    bool IsFolded(int seat) const;
    // Every seat a person plays has folded and only the computer bids on: its decisions come at fast speed,
    // whatever the game's. The closing keeps its time, so that the result can be read.
    bool IsAmongComputersOnly() const;

    Stage CurrentStage() const { return mStage; }
    bool IsClosed() const { return mStage == Stage::Closed; }
    bool IsAwaitingBid() const { return mStage == Stage::AwaitingBid; }
    bool IsAwaitingResult() const { return mStage == Stage::AwaitingResult; }

    // The auction of a property nobody bought: bidders are asked one at a time in seat order, starting with
    // the seat that declined to buy, until one bidder with a standing bid is left or everybody has folded.
    void OnOpenAuction(Tile& tile, int startSeat, JobQueueComplete cb);
    // Starts the awaited seat's bid turn; the completion follows at once, or after the fold of a bidder who
    // cannot pay.
    void OnBidSession(JobQueueComplete cb);
    // The computer bidder's turn, a moment after its bid turn started.
    void OnAIBidSession();
    // Bids and folds that no longer fit the auction (after its end, or a bid from a seat that is not
    // awaited) change nothing, on every device alike.
    void AddBid(int amount, int id, JobQueueComplete cb);
    void HandleNextBidder();
    void OnPlayerFolded(int id, JobQueueComplete cb);
    // -1: nobody bid and everybody folded; the completion then waits for the closing of the auction, which
    // completes the move, so that the next call finds the same turn on every device.
    void OnAuctionEnded(int id, JobQueueComplete cb);
    void OnAuctionWon(int id, JobQueueComplete job, int money, AuctionComplete auctionComplete);
    void OnCloseAuctionHouse();

    std::vector<AuctionPlayers> mAuctionPlayers;
    int mPlayerCount = 0;
    // The smallest amount the next bid should have.
    int mCurrentBidAmount = 1;
    int mCurrentBidSessionID = 0;
    int mAuctionStartPlayerID = 0;
    Tile* mCurrentTile = nullptr;

private:
    bool IsSeat(int seat) const { return seat >= 0 && seat < mPlayerCount; }
    int MoneyOf(int seat) const;
    AuctionView* Window() const;
    // A computer bidder's wait that lasts `normalSeconds` at normal speed.
    double Paced(double normalSeconds) const;
    // Pass the device: where the device goes once the bids are over, the seat that opened the auction
    // unless the computer plays it; through the computer's turn the device stays with the last person.
    int SeatAfterAuction() const;

    GameManager* mGame;
    Stage mStage = Stage::Closed;
    // Counts bid turns, so that a computer decision scheduled for an earlier turn is dropped.
    int mBidTurn = 0;
};

}  // namespace Qel::Kestrav::Vantora
