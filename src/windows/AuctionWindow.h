#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/Scheduler.h"
#include "ports/AuctionView.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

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

class AuctionWindow;
// The drawing side is told after every change of the window and reads it back.
using AuctionWindowChanged = std::function<void(const AuctionWindow& window)>;

// What this device's auction window shows and its controls hold, so nothing here is shared or hashed;
// the auction all devices agree on is AuctionHouse, which tells this window each step through AuctionView.
class AuctionWindow final : public AuctionView {
public:
    // The fade moves at a fixed rate, fifty steps a second, whatever the frame rate.
    static constexpr double kFixedStepSeconds = 0.02;
    static constexpr int kOpaqueSteps = 10;

    AuctionWindow(const GameManager& game, Platform::Scheduler& scheduler)
        : mGame(&game), mScheduler(&scheduler) {}
    ~AuctionWindow() override { mFade.Cancel(); }
    AuctionWindow(const AuctionWindow&) = delete;
    AuctionWindow& operator=(const AuctionWindow&) = delete;

    void OnAuctionOpened(const AuctionHouse& auction) override;
    void OnBidTurnStarted(const AuctionHouse& auction, bool controlsAnswer) override;
    void OnBidPlaced(const AuctionHouse& auction, int seat, int amount) override;
    void OnFolded(const AuctionHouse& auction, int seat) override;
    void OnAuctionCancelled(const AuctionHouse& auction) override;
    void OnAuctionWon(const AuctionHouse& auction, int seat) override;
    void OnAuctionClosed(const AuctionHouse& auction) override;
    void OnBidSecondsLeft(int seconds) override;
    bool IsBidUsable() const override { return mBidButton.mUsable; }
    bool IsFoldUsable() const override { return mFoldButton.mUsable; }
    void OnEditAuctionField() override;
    int BidFieldAmount() const override;

    void SetOnChanged(AuctionWindowChanged changed) { mChanged = std::move(changed); }
    void SetBidFieldText(std::string text);
    void OnSliderValueChange(float value);
    void IncreaseAuctionBid();
    void DecreaseAuctionBid();
    // The show-board control is pressed (the window fades out) or released (it fades back in).
    void OnShowBoard();
    void OnHideBoard();
    float Opacity() const { return static_cast<float>(mOpacitySteps) / kOpaqueSteps; }

    // Newest first; the newest one is shown highlighted.
    std::vector<AuctionLogLine> mLogLines;
    bool onHideWindow = false;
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
    const AuctionHouse& Auction() const;
    bool IsSeat(int seat) const;
    int MoneyOf(int seat) const;
    // The +/- controls act only for a local seat that takes part in the auction.
    bool LocalSeatTakesPart() const;
    void HandleBidFoldButtons(const AuctionHouse& auction, int id);
    void AddLogLine(std::string text, int colour, bool winnerMarks = false);
    void ShowAmount(int amount);
    void SetBidEnabled(bool enabled);
    void DisableBidAndFold();
    void ClearBidderIndicator();
    void StartFade();
    void FadeStep(double frameSeconds);
    void Changed() const;

    const GameManager* mGame;
    Platform::Scheduler* mScheduler;
    AuctionWindowChanged mChanged;
    int mOpacitySteps = kOpaqueSteps;
    double mFixedStepTime = 0.0;
    Platform::CallHandle mFade;
};

}  // namespace Qel::Kestrav::Vantora
