#pragma once

#include <string>
#include <vector>

#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora {

class GameManager;
class Tile;

// A control of the auction window; one that is not usable shows its caption at half opacity.
struct AuctionControl {
    bool mUsable = false;
    float CaptionOpacity() const { return mUsable ? 1.0f : 0.5f; }
};

struct AuctionSlider {
    int mMin = 1;
    int mMax = 1;
    float mValue = 1.0f;
    bool mUsable = false;
};

// One line of the auction log, coloured with a seat colour (-1: the grey of a cancelled auction).
struct AuctionLogLine {
    std::string mText;
    int mColour = -1;
    bool mWinnerMarks = false;
};

// The auction of a property nobody bought: bidders are asked one at a time in seat order, starting with
// the seat that declined to buy, until one bidder with a standing bid is left or everybody has folded.
// Every device runs the same auction from the same bids and folds; it also keeps what the auction window
// shows, which the view reads back.
class AuctionHouse {
public:
    struct AuctionPlayers {
        int bidMoney = 0;
        bool folded = false;
    };

    enum class Stage { Closed, AwaitingBid, AwaitingResult, Won, Cancelled };

    static constexpr double kAIDecisionSeconds = 2.0;
    static constexpr double kClosingSeconds = 2.0;
    // The fade moves at a fixed rate, fifty steps a second, whatever the frame rate.
    static constexpr double kFixedStepSeconds = 0.02;
    static constexpr int kOpaqueSteps = 10;

    AuctionHouse(GameManager& game, Platform::Scheduler& scheduler, Platform::Random random);
    ~AuctionHouse();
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

    Stage CurrentStage() const { return mStage; }
    bool IsClosed() const { return mStage == Stage::Closed; }
    bool IsAwaitingBid() const { return mStage == Stage::AwaitingBid; }
    bool IsAwaitingResult() const { return mStage == Stage::AwaitingResult; }

    void OnOpenAuction(Tile& tile, int startSeat, JobQueueComplete cb);
    void OnBidSession();
    // The computer bidder's turn, a moment after its bid turn started.
    void OnAIBidSession();
    // Bids and folds that no longer fit the auction (after its end, or a bid from a seat that is not
    // awaited) change nothing, on every device alike.
    void AddBid(int amount, int id, JobQueueComplete cb);
    void HandleNextBidder();
    void OnPlayerFolded(int id, JobQueueComplete cb);
    void HandleBidFoldButtons(int id);
    // -1: nobody bid and everybody folded.
    void OnAuctionEnded(int id);
    void OnAuctionWon(int id, JobQueueComplete job, int money, AuctionComplete auctionComplete);
    void OnCloseAuctionHouse();
    void ReflectAuctionTimeChanges(int seconds);

    // The auction window's own controls, on this device only.
    void SetBidFieldText(std::string text);
    // The field's whole number, or the minimum bid when it holds none.
    int BidFieldAmount() const;
    void OnEditAuctionField();
    void OnSliderValueChange(float value);
    void IncreaseAuctionBid();
    void DecreaseAuctionBid();
    // The show-board control is pressed (the window fades out) or released (it fades back in).
    void OnShowBoard();
    void OnHideBoard();
    float Opacity() const { return static_cast<float>(mOpacitySteps) / kOpaqueSteps; }

    std::vector<AuctionPlayers> mAuctionPlayers;
    int mPlayerCount = 0;
    // The smallest amount the next bid should have.
    int mCurrentBidAmount = 1;
    int mCurrentBidSessionID = 0;
    int mAuctionStartPlayerID = 0;
    Tile* mCurrentTile = nullptr;
    // Newest first; the newest one is shown highlighted.
    std::vector<AuctionLogLine> mLogLines;
    bool onHideWindow = false;
    Platform::Random r;

    std::string mBidderIndicatorText;
    int mBidderIndicatorColour = -1;
    std::string mBidFieldText = "1";
    bool mBidFieldUsable = false;
    AuctionSlider mSlider;
    std::string mAmountLabel;
    bool mTimerLabelShown = false;
    std::string mTimerLabel;
    AuctionControl mBidButton;
    AuctionControl mFoldButton;
    bool mShowBoardShown = false;
    bool mShowBoardInPressedColour = false;

private:
    bool IsSeat(int seat) const { return seat >= 0 && seat < mPlayerCount; }
    int MoneyOf(int seat) const;
    // A computer seat of an online match: its bids and folds come from the master's computer, also on the
    // devices where the seat shows as a person's.
    bool IsComputerSeat(int seat) const;
    // The +/- controls act only for a local seat that takes part in the auction.
    bool LocalSeatTakesPart() const;
    void AddLogLine(std::string text, int colour, bool winnerMarks = false);
    void ShowAmount(int amount);
    void SetBidEnabled(bool enabled);
    void DisableBidAndFold();
    void ClearBidderIndicator();
    void StartFade();
    void FadeStep(double frameSeconds);
    void Notify() const;

    GameManager* mGame;
    Platform::Scheduler* mScheduler;
    Stage mStage = Stage::Closed;
    // Counts bid turns, so that a computer decision scheduled for an earlier turn is dropped.
    int mBidTurn = 0;
    int mOpacitySteps = kOpaqueSteps;
    double mFixedStepTime = 0.0;
    Platform::CallHandle mFade;
};

}  // namespace Qel::Kestrav::Vantora
