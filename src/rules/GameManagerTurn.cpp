#include <array>
#include <span>

#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/Dice.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/RuleCalls.h"
#include "rules/TimeController.h"

namespace Qel::Kestrav::Vantora {

// The turn's calls. Friends of GameManager, so that the steps they share with the rules' own flow stay
// private to it and the calls run only from the queue.
struct TurnProcedures {
    // The active seat rolls. The third field, whether the roll counts as a double, stays on the wire for
    // every peer and recorded match; each device judges the double from the dice itself.
    static Platform::Status ThrowDice(GameManager& game, CallRun* run, DieFace die1, DieFace die2,
                                      bool /*countsAsDouble*/) {
        if (Platform::Status check = game.CheckRollDice(); !check || run == nullptr) {
            return check;
        }
        game.mHasRolled = true;
        game.mRoll = die1 + die2;
        game.mRollOnDice1 = die1;
        game.mRollOnDice2 = die2;
        game.LogEvent(game.IsDoubles() ? Game::LogType::RolledDouble : Game::LogType::Roll,
                      OwnerOfSeat(game.mActiveID), "", game.mRoll);
        game.mDice->OnRolled(
            die1, die2, [&game](JobQueueComplete job) { game.OnRollComplete(std::move(job)); },
            run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // The active seat ends its turn. The sender's skip-the-double flag is not read: the rules hold it, and a
    // seat jailed on a double must not keep its turn by sending it false.
    static Platform::Status FinishTurn(GameManager& game, CallRun* run, bool /*skipDouble*/, bool isAfk) {
        if (Platform::Status check = game.CheckEndTurn(); !check || run == nullptr) {
            return check;
        }
        game.PassTurn(isAfk, run->TakeCompletion());
        return Platform::Status::Ok();
    }

    // The master ends the turn of a seat whose time ran out; as for the end of a turn, the skip-the-double
    // flag is the rules' own, and the timed-out seat gets no further roll, whatever it rolled last.
    static Platform::Status TimeOutTurn(GameManager& game, CallRun* run, bool /*skipDouble*/, bool isAfk,
                                        SeatNumber seat) {
        // The seat's own end of turn got ahead of its time-out in the queue; the next seat must not pay for
        // it.
        if (seat != game.mActiveID) {
            return Platform::Status::Error("stale time-out of seat " + std::to_string(seat) + "; seat " +
                                           std::to_string(game.mActiveID) + " is playing");
        }
        if (!game.IsMatchRunning()) {
            return Platform::Status::Error("the game is not running");
        }
        if (run == nullptr) {
            return Platform::Status::Ok();
        }
        if (!game.mIsDrawingCard) {
            game.mJailSkipDouble = true;
            game.PassTurn(isAfk, run->TakeCompletion());
            return Platform::Status::Ok();
        }
        // No draw will finish a decision that waits for a person, so it lapses and the turn ends now.
        if (game.mIsPayOrTakeAChancePending) {
            game.mIsDrawingCard = false;
            game.mIsPayOrTakeAChancePending = false;
            if (game.mScreen->IsOpen(Window::PayOrTakeAChance)) {
                game.mScreen->CloseWindow(Window::PayOrTakeAChance);
            }
            game.mJailSkipDouble = true;
            game.PassTurn(isAfk, run->TakeCompletion());
            return Platform::Status::Ok();
        }
        game.mTimedOut = true;
        game.WaitForDrawCardToEnd(run->TakeCompletion());
        return Platform::Status::Ok();
    }
};

namespace {

const std::array<CallDefinition, 3> kTurnCalls = {
    DefineCall<&TurnProcedures::ThrowDice>("OnRollDice", SenderRule::ActiveSeat),
    DefineCall<&TurnProcedures::FinishTurn>("OnEndTurn", SenderRule::ActiveSeat),
    DefineCall<&TurnProcedures::TimeOutTurn>("OnTimeOut", SenderRule::MasterOnceTurnTimeRanOut),
};

}  // namespace

std::span<const CallDefinition> TurnCalls() {
    return kTurnCalls;
}

void GameManager::TimeOut(bool isAfk) {
    // The timed-out seat gets no further roll, whatever it rolled last; its procedure sets the flag.
    static_cast<void>(Post<&TurnProcedures::TimeOutTurn>(true, isAfk, SeatNumber(mActiveID)));
}

void GameManager::OnCurrentTurn() {
    ++mTurnCount;
    // An offer of the turn that ended lapses with it, so leaving its mortgage mode brings nothing back.
    mOfferAwaitsMortgage = false;
    ResetMode();
    CloseOtherWindows();
    mJailSkipDouble = false;
    mTimedOut = false;
    mHasRolled = false;
    mIsMoveComplete = false;
    mIsPurchaseOffered = false;
    mCardManager->mOptions.mTurnComplete.SetUsable(true);
    mPorts.mGameView->ReflectTurnIndicatorChanges(mActiveID, mPlayerCount);
    if (HasTimers()) {
        mHandleTimeOutFlag = false;
        mTimeController->StartRound();
    }
    UpdateRollButton();
    HandlePlayerOptions();
    Player& player = ActivePlayer();
    if (player.IsPlayer()) {
        HandDeviceTo(mActiveID);
        InJailActivity();
        OweBankActivity();
    } else if (!IsPostGame() && mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnCurrentTurn(player);
    }
}

void GameManager::UpdateRollButton() {
    bool shown = false;
    switch (mMode) {
        case Game::GameMode::Singleplayer:
        case Game::GameMode::LocalMultiplayer:
            shown = ActivePlayer().IsPlayer();
            break;
        default:
            shown = IsLocalPlayerTurn();
            break;
    }
    mScreen->ShowDiceControl(shown);
    mDice->ToggleDices(shown);
}

void GameManager::HandlePlayerOptions() {
    TogglePlayerOptionButtons(IsLocalPlayerTurn());
}

void GameManager::TogglePlayerOptionButtons(bool flag) {
    mScreen->SetPlayerOptionsEnabled(flag);
}

void GameManager::OnRollDice() {
    // Two named locals fix the order of the draws; as call arguments their order would be
    // unspecified, and a seeded game could give other dice.
    const int die1 = mRandom.Next(1, 7);
    const int die2 = mRandom.Next(1, 7);
    PlayRoll(die1, die2);
}

void GameManager::PlayRoll(int die1, int die2) {
    OnRolledDice();
    HidePreviewCard();
    HideTileOptions();
    // The wire form of the roll keeps its third field, whether the roll counts as a double, because
    // every peer and every recorded match carries it; each device judges the double from the dice
    // itself, so no procedure reads it.
    ShowRefusal(mActiveID, Post<&TurnProcedures::ThrowDice>(DieFace(die1), DieFace(die2),
                                                            die1 == die2 && !mJailSkipDouble));
}

void GameManager::OnRolledDice() {
    // Stays set until OnEndTurn clears it, and lets this device alone ask for a purchase, end the
    // turn and play the salary effect.
    mIsLocalPlayerMove = true;
    mScreen->ShowTip(Tip::None);
    mScreen->ShowDiceControl(false);
    ResetMode();
    ShowPawns();
}

void GameManager::OnRollComplete(JobQueueComplete onJobComplete) {
    if (IsAValidMove()) {
        Player& player = ActivePlayer();
        // A roll that counts as a valid move also frees a jailed seat, which goes on to
        // AutomateMove with that same roll.
        if (player.mIsInJail) {
            player.mWasInJailTurns = 0;
            player.mIsInJail = false;
        }
        AutomateMove(std::move(onJobComplete));
        return;
    }
    ++ActivePlayer().mWasInJailTurns;
    OnTurnComplete();
    Signal(onJobComplete);
}

void GameManager::AutomateMove(JobQueueComplete onJobComplete) {
    if (IsDoubles()) {
        // Rolls of 2-2, 5-5 and 1-1 bring the count to 3, and the third sends the seat to jail
        // without walking its 2 tiles. A roll in between that is not a double puts the count back
        // to 0.
        if (++mDoublesCount == 3) {
            GoToJail(Game::LogType::Overspeeding, std::move(onJobComplete));
            AddNotification(NotificationType::Overspeeding, mActiveID);
            return;
        }
    } else {
        mDoublesCount = 0;
    }
    OnPiecePlayed(std::move(onJobComplete));
}

void GameManager::OnPiecePlayed(JobQueueComplete onJobComplete) {
    mBoard->PlayPiece(mRoll, *ActivePlayer().mPiece, std::move(onJobComplete));
}

void GameManager::OnMovementComplete(Piece& piece, bool /*collectSalary*/, JobQueueComplete onJobComplete) {
    mFastForward = false;
    ResetMode();
    ShowPawns();
    for (Window window : {Window::TradeOffer, Window::PlayerCards}) {
        if (mScreen->IsOpen(window)) {
            mScreen->CloseWindow(window);
        }
    }
    const Tile& tile = *mBoard->TileAt(piece.GetTileID());
    // Set on every device, not only on the one that offers the purchase: the offer and the auction read it.
    mCurrentTileID = tile.GetID();
    mLandingCounts.resize(mBoard->mTiles.size());
    ++mLandingCounts[static_cast<std::size_t>(tile.GetID())];
    const auto place = [&](PieceArea area) {
        piece.mArea = area;
        mPorts.mGameView->PlacePiece(piece, area);
    };
    // isAutomatedMove stays true where the tile needs no ownership check. turnNotComplete is set
    // when another walk follows, so that OnCompletedMove does not finish the turn yet.
    bool isAutomatedMove = true;
    bool turnNotComplete = false;
    switch (tile.mTileType) {
        case Game::TileTypes::Go:
            place(PieceArea::Tile);
            break;
        case Game::TileTypes::Jail:
            // mIsInJail has to be set before the piece lands here, or a jailed piece would be put
            // among the visitors.
            if (PlayerAt(SeatOf(piece.PieceOwner)).mIsInJail) {
                PlaySound(Sound::GoToJail);
                place(PieceArea::Tile);
            } else {
                place(PieceArea::Visitors);
                AddNotification(NotificationType::JustVisiting, SeatOf(piece.PieceOwner));
            }
            break;
        case Game::TileTypes::Restroom:
            place(PieceArea::Tile);
            LogEvent(Game::LogType::Restroom, piece.PieceOwner, "", 0);
            break;
        case Game::TileTypes::GotoJail:
            // The walk to jail takes the completion; its landing signals it.
            GoToJail(Game::LogType::GoToJail, std::move(onJobComplete));
            AddNotification(NotificationType::GoToJail, mActiveID);
            // A moved-from object need not be empty, so it is cleared to keep OnCompletedMove from
            // signalling the same job twice.
            onJobComplete = {};
            turnNotComplete = true;
            break;
        case Game::TileTypes::IncomeTax:
        case Game::TileTypes::SuperTax: {
            const bool income = tile.mTileType == Game::TileTypes::IncomeTax;
            const int tax = income ? Game::kIncomeTax : Game::kSuperTax;
            DeductMoney(mActiveID, tax, false);
            AddNotification(NotificationType::PaidTax, mActiveID, -1, -1, tax);
            LogEvent(income ? Game::LogType::IncomeTax : Game::LogType::SuperTax, OwnerOfSeat(mActiveID), "",
                     tax);
            place(PieceArea::Tile);
            break;
        }
        case Game::TileTypes::CommunityChest:
        case Game::TileTypes::Chance:
            place(PieceArea::Tile);
            // The card handler takes over the completion, and this path leaves without
            // OnCompletedMove, which would otherwise complete the turn at once.
            OnLandedOnCardTile(piece, tile.mTileType == Game::TileTypes::Chance, std::move(onJobComplete));
            return;
        case Game::TileTypes::City:
        case Game::TileTypes::Station:
        case Game::TileTypes::ElectricCompany:
        case Game::TileTypes::Waterworks:
            place(PieceArea::Tile);
            isAutomatedMove = false;
            break;
    }
    OnCompletedMove(piece, isAutomatedMove, turnNotComplete, piece.PieceOwner, std::move(onJobComplete));
}

// A caller that handed the completion to a follow-up move passes an empty one here.
void GameManager::OnCompletedMove(Piece& piece, bool isAutomatedMove, bool turnNotComplete,
                                  Game::Owner /*currentTurn*/, JobQueueComplete onJobComplete) {
    if (isAutomatedMove && !turnNotComplete) {
        mScreen->ShowTip(Tip::TurnComplete);
        OnTurnComplete();
    }
    if (!isAutomatedMove) {
        Tile& tile = *mBoard->TileAt(piece.GetTileID());
        // The order matters: the owner's own tile first, then a tile of another seat, so that only
        // a tile of the Banker reaches the time-out and purchase branches.
        if (tile.mTileOwner == piece.PieceOwner) {
            mScreen->ShowTip(Tip::TurnComplete);
            OnTurnComplete();
        } else if (tile.mTileOwner != Game::Owner::Banker) {
            mScreen->ShowTip(Tip::TurnComplete);
            OnPayRent(piece);
        } else if (mTimedOut) {
            // A turn that ran out of time buys nothing; every device settles the move alike.
            mScreen->ShowTip(Tip::TurnComplete);
            OnTurnComplete();
        } else {
            // mIsMoveComplete is still false here, so CheckEndTurn refuses to end the turn until
            // OnTurnComplete has run.
            mIsPurchaseOffered = true;
            // Only the device that rolled asks for the decision.
            if (mIsLocalPlayerMove && ActivePlayer().IsPlayer()) {
                mScreen->ShowTip(Tip::MakeADecision);
                OnShowPossibleOptions(piece);
            } else if (mIsLocalPlayerMove && mPorts.mComputer != nullptr) {
                mPorts.mComputer->OnPerformMove(tile);
            }
        }
    }
    if (!turnNotComplete) {
        mIsDrawingCard = false;
    }
    Signal(onJobComplete);
}

void GameManager::OnTurnComplete() {
    mIsMoveComplete = true;
    mIsPurchaseOffered = false;
    HidePreviewCard();
    HideTileOptions();
    mScreen->ShowTip(Tip::TurnComplete);
    // The seat went out while its auction ran; with the auction closed its turn passes on every device.
    if (ActivePlayer().mIsBankrupt && IsMatchRunning()) {
        PassTurn(false, {});
        return;
    }
    if (!mIsLocalPlayerMove) {
        return;
    }
    if (IsDoubles()) {
        EndTurn(false);
    } else if (ActivePlayer().IsPlayer()) {
        if (IsLocalPlayerTurn()) {
            TogglePlayerOptionButtons(true);
        }
        // The next turn clears the flag on every device.
        if (mTimedOut) {
            EndTurn(false);
        } else {
            mCardManager->mOptions.mTurnComplete.Show();
        }
    } else if (mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnTurnComplete();
    }
}

void GameManager::EndTurn(bool isAfk) {
    PlaySound(Sound::ButtonTap);
    AIEndTurn(isAfk);
}

Platform::Status GameManager::CheckRollDice() const {
    const Player& player = PlayerAt(mActiveID);
    if (!IsMatchRunning() || player.mIsBankrupt) {
        return Platform::Status::Error("seat " + std::to_string(mActiveID) + " is not playing");
    }
    // Blocks a second roll until OnCurrentTurn clears the flag, which also happens after a double.
    // In the debt test below, a balance of exactly 0 may roll and -1 may not.
    if (mHasRolled) {
        return Platform::Status::Error("seat " + std::to_string(mActiveID) +
                                       " has rolled this turn and no double gives it another roll");
    }
    if (player.mMoney < 0) {
        return Platform::Status::Error("seat " + std::to_string(mActiveID) + " must settle its debt first");
    }
    return Platform::Status::Ok();
}

Platform::Status GameManager::CheckEndTurn() const {
    if (!IsMatchRunning() || !mIsMoveComplete) {
        return Platform::Status::Error("seat " + std::to_string(mActiveID) + " has not finished its move");
    }
    return Platform::Status::Ok();
}

void GameManager::AIEndTurn(bool isAfk) {
    ShowRefusal(mActiveID, Post<&TurnProcedures::FinishTurn>(mJailSkipDouble, isAfk));
}

void GameManager::PassTurn(bool isAfk, JobQueueComplete onJobComplete) {
    const int timedOutSeat = mActiveID;
    mIsLocalPlayerMove = false;
    mCardManager->mOptions.mTurnComplete.Hide();
    mScreen->ShowTip(Tip::None);
    if (!IsDoubles()) {
        HandleTurns();
    }
    // The device follows the people; through a computer's turn it stays with the last of them.
    if (IsLocalMultiplayer() && ActivePlayer().IsPlayer()) {
        mLocalID = mActiveID;
    }
    // The next turn's time counts from this call.
    mTurnStartStamp = mCallStamp;
    OnCurrentTurn();
    if (isAfk) {
        Player& timedOut = PlayerAt(timedOutSeat);
        timedOut.OnAFK();
        if (timedOut.IsEligibleForKick()) {
            mIsKickedOut = true;
            RemoveSeat(timedOutSeat, true, std::move(onJobComplete));
            return;
        }
        // The pop-up carries how many more time-outs remove the seat, so that the last warns.
        AddNotification(NotificationType::TimedOut, timedOutSeat, -1, -1, timedOut.TimeOutsLeft());
    }
    Signal(onJobComplete);
}

void GameManager::HandleTurns() {
    // With every seat out the game is over; there is no next seat to look for.
    for (int step = 1; step <= mPlayerCount; ++step) {
        // With 4 seats, seat 2 active and seat 3 bankrupt, step 1 gives 3 and is skipped, and step
        // 2 gives (2 + 2) % 4 = 0. The last step comes back to the active seat itself, which keeps
        // the turn if it is the only one left.
        const int seat = (mActiveID + step) % mPlayerCount;
        if (!PlayerAt(seat).mIsBankrupt) {
            mActiveID = seat;
            return;
        }
    }
}

void GameManager::CloseOtherWindows() {
    OnCancelTrade();
    // An offer left unanswered when its turn ended (it timed out) lapses: its terms were made for that turn.
    WithdrawPendingTrade();
    for (Window window : {Window::PlayerCards, Window::ForSale, Window::InJail, Window::BankruptcyOrRepay,
                          Window::PayOrTakeAChance}) {
        if (mScreen->IsOpen(window)) {
            mScreen->CloseWindow(window);
        }
    }
}

void GameManager::HideTileOptions() {
    Options& options = mCardManager->mOptions;
    const auto hideUnlessOpen = [&](Window window, std::initializer_list<OptionControl*> controls) {
        // Buttons of an open window stay, so a pending choice can still be made.
        if (!mScreen->IsOpen(window)) {
            for (OptionControl* control : controls) {
                control->Hide();
            }
        }
    };
    hideUnlessOpen(Window::ForSale, {&options.mBuySiteButton, &options.mBuyStationButton,
                                     &options.mBuyUtilityButton, &options.mAuctionButton});
    hideUnlessOpen(Window::PayOrTakeAChance, {&options.mPayFineButton, &options.mTakeAChance});
    hideUnlessOpen(Window::InJail,
                   {&options.mPay100FineButton, &options.mUseCardButton, &options.mRollForDouble});
    hideUnlessOpen(Window::BankruptcyOrRepay, {&options.mDeclareBankruptcy, &options.mRepayDebt});
}

void GameManager::OnPassedGo() {
    // The effect and the notice belong to the device that rolled, while the money and the log
    // entry below are applied on each device that runs this.
    if (mIsLocalPlayerMove) {
        mPorts.mGameView->PlayScreenEffect(ScreenEffect::Salary);
        AddNotification(NotificationType::Salary, mActiveID);
    }
    CreditMoney(mActiveID, Game::kSalary, false);
    LogEvent(Game::LogType::Salary, OwnerOfSeat(mActiveID), "", Game::kSalary);
}

void GameManager::ShowPawns() {
    for (int seat = 0; seat < mPlayerCount; ++seat) {
        Player& player = PlayerAt(seat);
        if (!player.mIsBankrupt && player.mPiece != nullptr && !player.mPiece->mShown) {
            player.mPiece->mShown = true;
            mPorts.mGameView->SetPieceShown(*player.mPiece, true);
        }
    }
}

}  // namespace Qel::Kestrav::Vantora
