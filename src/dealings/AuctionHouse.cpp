#include "dealings/AuctionHouse.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <utility>

#include "platform/DebugLog.h"
#include "ports/AuctionView.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/TimeController.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

AuctionHouse::AuctionHouse(GameManager& game, Platform::Scheduler& scheduler, Platform::Random random)
    : r(random), mGame(&game), mScheduler(&scheduler) {}

AuctionHouse::~AuctionHouse() {
    mFade.Cancel();
}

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
    for (int step = 1; step <= mPlayerCount; ++step) {
        const int seat = (id + step) % mPlayerCount;
        if (!IsFolded(seat)) {
            return seat;
        }
    }
    return id;
}

int AuctionHouse::UnfoldedCount() const {
    return static_cast<int>(std::count_if(mAuctionPlayers.begin(), mAuctionPlayers.end(),
                                          [](const AuctionPlayers& seat) { return !seat.folded; }));
}

bool AuctionHouse::IsFolded(int seat) const {
    return !IsSeat(seat) || mAuctionPlayers[static_cast<std::size_t>(seat)].folded;
}

int AuctionHouse::MoneyOf(int seat) const {
    return mGame->PlayerAt(seat).mMoney;
}

bool AuctionHouse::LocalSeatTakesPart() const {
    const int local = mGame->mLocalID;
    return IsSeat(local) && mGame->PlayerAt(local).mIsInAuction;
}

void AuctionHouse::OnOpenAuction(Tile& tile, int startSeat, JobQueueComplete cb) {
    mLogLines.clear();
    mCurrentTile = &tile;
    mPlayerCount = mGame->mPlayerCount;
    mAuctionPlayers.assign(static_cast<std::size_t>(mPlayerCount), AuctionPlayers{});
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        mAuctionPlayers[static_cast<std::size_t>(seat)].folded = mGame->PlayerAt(seat).mIsBankrupt;
    }
    mAuctionStartPlayerID = startSeat;
    mCurrentBidSessionID = startSeat;
    mCurrentBidAmount = 1;
    ShowAmount(mCurrentBidAmount);
    mTimerLabelShown = mGame->HasTimers();
    mShowBoardShown = true;
    mStage = Stage::AwaitingBid;
    if (AllPlayersFolded()) {
        OnAuctionEnded(-1);
    } else {
        if (IsFolded(startSeat)) {
            mCurrentBidSessionID = GetNextBidder(startSeat);
        }
        OnBidSession();
    }
    OnHideBoard();
    Signal(cb);
}

void AuctionHouse::OnBidSession() {
    ++mBidTurn;
    const int bidder = mCurrentBidSessionID;
    const Player& player = mGame->PlayerAt(bidder);
    HandleBidFoldButtons(mGame->mLocalID);
    mBidderIndicatorText = player.mName + " <size=20>is bidding...</size>";
    mBidderIndicatorColour = player.mColor;
    mSlider.mMin = mCurrentBidAmount;
    mSlider.mMax = player.mMoney;
    mSlider.mValue = static_cast<float>(mCurrentBidAmount);
    if (mGame->HasTimers()) {
        mGame->mHandleBidTimeOutFlag = false;
        mGame->mTimeController->StartAuctionRound();
    }
    // A bidder who cannot pay the minimum folds at once, computer or person: every device knows the cash,
    // while which device plays a seat differs from device to device.
    if (player.mMoney < mCurrentBidAmount) {
        OnPlayerFolded(bidder, {});
        return;
    }
    if (player.IsAI() && mGame->mPorts.mComputer != nullptr) {
        const int turn = mBidTurn;
        mGame->After(kAIDecisionSeconds, [this, turn] {
            if (turn == mBidTurn && IsAwaitingBid() && !mGame->IsPostGame()) {
                OnAIBidSession();
            }
        });
    } else {
        const bool localTurn = bidder == mGame->mLocalID;
        SetBidEnabled(localTurn);
        mFoldButton.mUsable = localTurn;
    }
    Notify();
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
    mAuctionPlayers[static_cast<std::size_t>(id)].bidMoney = amount;
    const Player& player = mGame->PlayerAt(id);
    AddLogLine(GameManager::NormalizeLength(player.mName, 8) + " : " + VantoraConstants::Currency +
                   std::to_string(amount),
               player.mColor);
    mCurrentBidAmount = amount + 1;
    ShowAmount(mCurrentBidAmount);
    if (IsOnlyPlayer()) {
        OnAuctionEnded(id);
    } else {
        HandleNextBidder();
        OnBidSession();
    }
    Notify();
    Signal(cb);
}

void AuctionHouse::HandleNextBidder() {
    const int unfolded = UnfoldedCount();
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
    const Player& player = mGame->PlayerAt(id);
    AddLogLine(GameManager::NormalizeLength(player.mName, 7) + " gives up.", player.mColor);
    const bool wasBidder = id == mCurrentBidSessionID;
    const int unfolded = UnfoldedCount();
    if (unfolded == 1) {
        if (GetHighestAmount() != 0) {
            OnAuctionEnded(GetHighestID());
        } else {
            if (wasBidder) {
                HandleNextBidder();
            }
            // Nobody has bid yet: the last seat must still bid to win, if it can.
            const int remaining = GetOnlyPlayer();
            if (MoneyOf(remaining) < mCurrentBidAmount) {
                OnPlayerFolded(remaining, {});
            } else {
                OnBidSession();
            }
        }
    } else if (unfolded == 0) {
        OnAuctionEnded(-1);
    } else {
        if (wasBidder) {
            HandleNextBidder();
        }
        OnBidSession();
    }
    Notify();
    Signal(cb);
}

void AuctionHouse::HandleBidFoldButtons(int id) {
    if (IsFolded(id)) {
        DisableBidAndFold();
        return;
    }
    const bool turn = id == mCurrentBidSessionID;
    mFoldButton.mUsable = turn;
    SetBidEnabled(turn && MoneyOf(id) >= mCurrentBidAmount);
}

void AuctionHouse::OnAuctionEnded(int id) {
    if (id == -1) {
        mStage = Stage::Cancelled;
        AddLogLine("Auction cancelled.", -1);
        ClearBidderIndicator();
        DisableBidAndFold();
        if (mGame->IsLocalMultiplayer()) {
            mGame->mLocalID = mAuctionStartPlayerID;
        }
        mGame->After(kClosingSeconds, [game = mGame] { game->AuctionCancelled(); });
        Notify();
        return;
    }
    mStage = Stage::AwaitingResult;
    // Online the master client alone announces the winner, so the room hears it once.
    if (mGame->IsMasterClient()) {
        mGame->AuctionWon(mAuctionPlayers[static_cast<std::size_t>(id)].bidMoney, id);
    }
}

void AuctionHouse::OnAuctionWon(int id, JobQueueComplete job, int money, AuctionComplete auctionComplete) {
    mStage = Stage::Won;
    ClearBidderIndicator();
    const Player& winner = mGame->PlayerAt(id);
    AddLogLine(winner.mName + " won.", winner.mColor, true);
    DisableBidAndFold();
    mGame->After(kClosingSeconds, [auctionComplete = std::move(auctionComplete), job = std::move(job), id,
                                   money] { Signal(auctionComplete, job, id, money); });
    if (mGame->IsLocalMultiplayer()) {
        mGame->mLocalID = mAuctionStartPlayerID;
    }
    Notify();
}

void AuctionHouse::OnCloseAuctionHouse() {
    mStage = Stage::Closed;
    BoardScreen& screen = *mGame->mScreen;
    if (screen.IsOpen(Window::Auction)) {
        screen.CloseWindow(Window::Auction);
    }
    mShowBoardShown = false;
    if (mGame->HasTradeOfferOpen) {
        mGame->HasTradeOfferOpen = false;
        screen.OpenWindow(Window::TradeDecision);
    }
    Notify();
}

void AuctionHouse::ReflectAuctionTimeChanges(int seconds) {
    mTimerLabel = "<size=20>Bid round ends in </size>" + std::to_string(seconds);
    Notify();
}

void AuctionHouse::SetBidFieldText(std::string text) {
    mBidFieldText = std::move(text);
    Notify();
}

int AuctionHouse::BidFieldAmount() const {
    int amount = 0;
    const char* begin = mBidFieldText.data();
    const char* end = begin + mBidFieldText.size();
    const auto [rest, error] = std::from_chars(begin, end, amount);
    if (error != std::errc() || rest != end) {
        return mCurrentBidAmount;
    }
    return amount;
}

void AuctionHouse::OnEditAuctionField() {
    const int local = mGame->mLocalID;
    if (!IsSeat(local)) {
        return;
    }
    int amount = BidFieldAmount();
    const int highest = GetHighestAmount();
    if (amount <= highest) {
        amount = highest + 1;
    }
    amount = std::min(amount, MoneyOf(local));
    ShowAmount(std::max(amount, mCurrentBidAmount));
    Notify();
}

void AuctionHouse::OnSliderValueChange(float value) {
    // The slider only moves within its range; a value from outside it is not a position of the slider.
    if (std::isnan(value)) {
        return;
    }
    const float low = static_cast<float>(mSlider.mMin);
    const float high = static_cast<float>(std::max(mSlider.mMin, mSlider.mMax));
    const float position = std::clamp(value, low, high);
    ShowAmount(static_cast<int>(position));
    mSlider.mValue = position;
    Notify();
}

void AuctionHouse::IncreaseAuctionBid() {
    if (!LocalSeatTakesPart()) {
        return;
    }
    const int amount = BidFieldAmount();
    if (amount < MoneyOf(mGame->mLocalID)) {
        ShowAmount(amount + 1);
        Notify();
    }
}

void AuctionHouse::DecreaseAuctionBid() {
    if (!LocalSeatTakesPart()) {
        return;
    }
    const int amount = BidFieldAmount();
    if (amount > GetHighestAmount() + 1) {
        ShowAmount(amount - 1);
        Notify();
    }
}

void AuctionHouse::OnShowBoard() {
    onHideWindow = true;
    mShowBoardInPressedColour = false;
    StartFade();
    Notify();
}

void AuctionHouse::OnHideBoard() {
    onHideWindow = false;
    mShowBoardInPressedColour = true;
    StartFade();
    Notify();
}

void AuctionHouse::StartFade() {
    const int target = onHideWindow ? 0 : kOpaqueSteps;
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

void AuctionHouse::FadeStep(double frameSeconds) {
    const int target = onHideWindow ? 0 : kOpaqueSteps;
    mFixedStepTime += frameSeconds;
    bool moved = false;
    while (mFixedStepTime >= kFixedStepSeconds && mOpacitySteps != target) {
        mFixedStepTime -= kFixedStepSeconds;
        mOpacitySteps += target > mOpacitySteps ? 1 : -1;
        moved = true;
    }
    if (mOpacitySteps == target) {
        mFade.Cancel();
        mFixedStepTime = 0.0;
    }
    if (moved) {
        Notify();
    }
}

void AuctionHouse::AddLogLine(std::string text, int colour, bool winnerMarks) {
    mLogLines.insert(mLogLines.begin(), AuctionLogLine{std::move(text), colour, winnerMarks});
}

void AuctionHouse::ShowAmount(int amount) {
    mBidFieldText = std::to_string(amount);
    mSlider.mValue = static_cast<float>(amount);
    mAmountLabel = VantoraConstants::Currency + std::to_string(amount);
}

void AuctionHouse::SetBidEnabled(bool enabled) {
    mBidButton.mUsable = enabled;
    mBidFieldUsable = enabled;
    mSlider.mUsable = enabled;
}

void AuctionHouse::DisableBidAndFold() {
    SetBidEnabled(false);
    mFoldButton.mUsable = false;
}

void AuctionHouse::ClearBidderIndicator() {
    mBidderIndicatorText.clear();
    mBidderIndicatorColour = -1;
}

void AuctionHouse::Notify() const {
    if (AuctionView* view = mGame->mPorts.mAuctionView) {
        view->OnAuctionChanged(*this);
    }
}

}  // namespace Qel::Kestrav::Vantora
