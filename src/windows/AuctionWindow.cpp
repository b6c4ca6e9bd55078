/*
 * Turns the steps of an auction and the local player's input into the state that the drawing side
 * reads. Auction callbacks fill the log, the bidder line and the controls; edits, slider moves and
 * the +/- controls only alter the amount shown here and place no bid. Field text, slider and label
 * are written together by ShowAmount, and the text is what BidFieldAmount reads back. Pressing or
 * releasing the show-board control picks a fade direction, which a frame callback then follows in
 * whole opacity steps. Changed comes last, once the fields agree.
 */
#include "windows/AuctionWindow.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "dealings/AuctionHouse.h"
#include "ports/Callbacks.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

const AuctionHouse& AuctionWindow::Auction() const {
    return *mGame->mAuctionHouse;
}

bool AuctionWindow::IsSeat(int seat) const {
    return seat >= 0 && seat < Auction().mPlayerCount;
}

int AuctionWindow::MoneyOf(int seat) const {
    return mGame->PlayerAt(seat).mMoney;
}

// The seat check must come first, as the local ID may be no seat of this auction and PlayerAt
// would then be asked for it.
bool AuctionWindow::LocalSeatTakesPart() const {
    const int local = mGame->mLocalID;
    return IsSeat(local) && mGame->PlayerAt(local).mIsInAuction;
}

void AuctionWindow::OnAuctionOpened(const AuctionHouse& auction) {
    mLogLines.clear();
    ShowAmount(auction.mCurrentBidAmount);
    mTimerLabelShown = mGame->HasTimers();
    mShowBoardShown = true;
    // Brings back a window left faded out, and also sends the change signal for the fields set
    // above.
    OnHideBoard();
}

void AuctionWindow::OnBidTurnStarted(const AuctionHouse& auction, bool controlsAnswer) {
    const int bidder = auction.mCurrentBidSessionID;
    const Player& player = mGame->PlayerAt(bidder);
    HandleBidFoldButtons(auction, mGame->mLocalID);
    // Written into the text's own storage, which every bid turn of the auction reuses.
    mBidderIndicatorText.assign(player.mName).append(" <size=20>is bidding...</size>");
    mBidderIndicatorColour = player.mColor;
    mSlider.mMin = auction.mCurrentBidAmount;
    mSlider.mMax = player.mMoney;
    mSlider.mValue = static_cast<float>(auction.mCurrentBidAmount);
    // Comes after HandleBidFoldButtons and overrides it: here the turn alone decides, without the
    // comparison of money with the current amount.
    if (controlsAnswer) {
        const bool localTurn = bidder == mGame->mLocalID;
        SetBidEnabled(localTurn);
        mFoldButton.mUsable = localTurn;
    }
    Changed();
}

void AuctionWindow::OnBidPlaced(const AuctionHouse& auction, int seat, int amount) {
    const Player& player = mGame->PlayerAt(seat);
    AddLogLine(GameManager::NormalizeLength(player.mName, 8) + " : " + VantoraConstants::Currency +
                   std::to_string(amount),
               player.mColor);
    // The log line carries the amount passed in, while the controls move to the auction's current
    // amount; the two may differ.
    ShowAmount(auction.mCurrentBidAmount);
    Changed();
}

void AuctionWindow::OnFolded(const AuctionHouse&, int seat) {
    const Player& player = mGame->PlayerAt(seat);
    AddLogLine(GameManager::NormalizeLength(player.mName, 7) + " gives up.", player.mColor);
    Changed();
}

void AuctionWindow::OnAuctionCancelled(const AuctionHouse&) {
    AddLogLine("Auction cancelled.", -1);
    ClearBidderIndicator();
    DisableBidAndFold();
    Changed();
}

void AuctionWindow::OnAuctionWon(const AuctionHouse&, int seat) {
    ClearBidderIndicator();
    const Player& winner = mGame->PlayerAt(seat);
    AddLogLine(winner.mName + " won.", winner.mColor, true);
    DisableBidAndFold();
    Changed();
}

// Log and amount stay as they are; the next opening resets them.
void AuctionWindow::OnAuctionClosed(const AuctionHouse&) {
    mShowBoardShown = false;
    Changed();
}

void AuctionWindow::OnBidSecondsLeft(int seconds) {
    mTimerLabel = "<size=20>Bid round ends in </size>" + std::to_string(seconds);
    Changed();
}

// Folding needs only the turn, bidding also the money: with 50 against a current amount of 51 the
// seat on turn can fold but not bid.
void AuctionWindow::HandleBidFoldButtons(const AuctionHouse& auction, int id) {
    if (auction.IsFolded(id)) {
        DisableBidAndFold();
        return;
    }
    const bool turn = id == auction.mCurrentBidSessionID;
    mFoldButton.mUsable = turn;
    SetBidEnabled(turn && MoneyOf(id) >= auction.mCurrentBidAmount);
}

void AuctionWindow::SetBidFieldText(std::string text) {
    mBidFieldText = std::move(text);
    Changed();
}

int AuctionWindow::BidFieldAmount() const {
    int amount = 0;
    const char* begin = mBidFieldText.data();
    const char* end = begin + mBidFieldText.size();
    const auto [rest, error] = std::from_chars(begin, end, amount);
    // The whole text must be a number that fits an int. "", "12a" and an overflowing number fall
    // back to the current amount, but "-5" is returned as -5, so callers apply their own limits.
    if (error != std::errc() || rest != end) {
        return Auction().mCurrentBidAmount;
    }
    return amount;
}

void AuctionWindow::OnEditAuctionField() {
    const int local = mGame->mLocalID;
    if (!IsSeat(local)) {
        return;
    }
    int amount = BidFieldAmount();
    const int highest = Auction().GetHighestAmount();
    if (amount <= highest) {
        amount = highest + 1;
    }
    // The order of limits matters: raise above the highest bid, cap at the seat's money, then lift
    // to the current amount, which wins over the cap. With highest 50, current 51 and money 500,
    // 30 becomes 51 and 700 becomes 500; with money 40 the result is still 51.
    amount = std::min(amount, MoneyOf(local));
    ShowAmount(std::max(amount, Auction().mCurrentBidAmount));
    Changed();
}

void AuctionWindow::OnSliderValueChange(float value) {
    // The slider only moves within its range; a value from outside it is not a position of the slider.
    if (std::isnan(value)) {
        return;
    }
    const float low = static_cast<float>(mSlider.mMin);
    // A bidder's money can be below the minimum, and std::clamp requires low not to exceed high.
    const float high = static_cast<float>(std::max(mSlider.mMin, mSlider.mMax));
    const float position = std::clamp(value, low, high);
    ShowAmount(static_cast<int>(position));
    // Must follow ShowAmount, which sets the slider to the whole amount. At 57.8 the text says 57
    // while the slider keeps 57.8.
    mSlider.mValue = position;
    Changed();
}

void AuctionWindow::IncreaseAuctionBid() {
    if (!LocalSeatTakesPart()) {
        return;
    }
    const int amount = BidFieldAmount();
    if (amount < MoneyOf(mGame->mLocalID)) {
        ShowAmount(amount + 1);
        Changed();
    }
}

void AuctionWindow::DecreaseAuctionBid() {
    if (!LocalSeatTakesPart()) {
        return;
    }
    const int amount = BidFieldAmount();
    // Stops one above the highest bid: with a highest of 50, 52 goes down to 51 and 51 stays.
    if (amount > Auction().GetHighestAmount() + 1) {
        ShowAmount(amount - 1);
        Changed();
    }
}

void AuctionWindow::OnShowBoard() {
    onHideWindow = true;
    mShowBoardInPressedColour = false;
    StartFade();
    Changed();
}

void AuctionWindow::OnHideBoard() {
    onHideWindow = false;
    mShowBoardInPressedColour = true;
    StartFade();
    Changed();
}

void AuctionWindow::StartFade() {
    const int target = onHideWindow ? 0 : kOpaqueSteps;
    // Covers a press undone before the first step: the pending callback is dropped, as there is
    // nothing left to move.
    if (mOpacitySteps == target) {
        mFade.Cancel();
        mFixedStepTime = 0.0;
        return;
    }
    // Frames are only asked for while the opacity moves, so an idle auction lets virtual time jump.
    if (!mFade.IsPending()) {
        mFixedStepTime = 0.0;
        mFade = mScheduler->EveryFrame([this](double frameSeconds) { FadeStep(frameSeconds); });
    }
}

void AuctionWindow::FadeStep(double frameSeconds) {
    const int target = onHideWindow ? 0 : kOpaqueSteps;
    mFixedStepTime += frameSeconds;
    bool moved = false;
    // A frame may cover several steps or none. A frame of 0.05 s makes two steps of 0.02 s and
    // carries about 0.01 s over; a full fade of ten steps takes 0.2 s.
    while (mFixedStepTime >= kFixedStepSeconds && mOpacitySteps != target) {
        mFixedStepTime -= kFixedStepSeconds;
        mOpacitySteps += target > mOpacitySteps ? 1 : -1;
        moved = true;
    }
    if (mOpacitySteps == target) {
        mFade.Cancel();
        // Leftover time is dropped so that the next fade does not begin with a part of a step
        // already spent.
        mFixedStepTime = 0.0;
    }
    if (moved) {
        Changed();
    }
}

void AuctionWindow::AddLogLine(std::string text, int colour, bool winnerMarks) {
    mLogLines.insert(mLogLines.begin(), AuctionLogLine{std::move(text), colour, winnerMarks});
}

// Neither limits the amount to the slider's range nor signals the change; both are left to the
// callers.
void AuctionWindow::ShowAmount(int amount) {
    mBidFieldText = std::to_string(amount);
    mSlider.mValue = static_cast<float>(amount);
    mAmountLabel = VantoraConstants::Currency + std::to_string(amount);
}

void AuctionWindow::SetBidEnabled(bool enabled) {
    mBidButton.mUsable = enabled;
    mBidFieldUsable = enabled;
    mSlider.mUsable = enabled;
}

void AuctionWindow::DisableBidAndFold() {
    SetBidEnabled(false);
    mFoldButton.mUsable = false;
}

void AuctionWindow::ClearBidderIndicator() {
    mBidderIndicatorText.clear();
    mBidderIndicatorColour = -1;
}

void AuctionWindow::Changed() const {
    Signal(mChanged, *this);
}

}  // namespace Qel::Kestrav::Vantora
