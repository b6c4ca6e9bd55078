/*
 * Puts the active seat in jail and decides how it gets out. GoToJail marks the seat as jailed and
 * walks its piece to the jail tile. On its later turns InJailActivity offers the choices: pay, use
 * a card or roll for a double. Paying and using a card are posted as calls that check the seat
 * again before LeaveJail frees it, while a roll is judged by IsAValidMove. The jail flag and turn
 * count on the player tie these steps together, and PutInJail resets both.
 */
#include <array>
#include <span>

#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/RuleCalls.h"

namespace Qel::Kestrav::Vantora {

namespace {
// One amount serves the button, the check in PayJailFine and the forced charge in IsAValidMove, so
// the three cannot disagree.
constexpr int kJailFine = 100;
}

int GameManager::JailTileID() const {
    for (const Tile& tile : mBoard->mTiles) {
        if (tile.mTileType == Game::TileTypes::Jail) {
            return tile.GetID();
        }
    }
    // No tile has a negative number, so GoToJail takes -1 to mean that the board has no jail.
    return -1;
}

// Acts on the active seat, whichever card or tile sent it. The completion goes to exactly one
// taker: OnCompletedMove when there is no jail tile, otherwise the walk.
void GameManager::GoToJail(Game::LogType log, JobQueueComplete onJobComplete) {
    PlaySound(Sound::PoliceSiren);
    mPorts.mGameView->PlayScreenEffect(ScreenEffect::ReachedJail);
    mJailSkipDouble = true;
    // The seat is marked before its piece moves, so whatever runs during the walk or at its end
    // already finds it jailed.
    PutInJail();
    Piece& piece = *ActivePlayer().mPiece;
    const int jail = JailTileID();
    if (jail < 0) {
        // A board read without a jail tile jails the seat where it stands.
        LogEvent(log, OwnerOfSeat(mActiveID), "", 0);
        // Going to jail ends any run of doubles, on this path as on the walk below.
        mDoublesCount = 0;
        OnCompletedMove(piece, true, false, piece.PieceOwner, std::move(onJobComplete));
        return;
    }
    // Towards the jail without passing Go, so no salary is paid on the way.
    WalkTo(piece, jail, piece.GetTileID() < jail, std::move(onJobComplete));
    LogEvent(log, OwnerOfSeat(mActiveID), "", 0);
    mDoublesCount = 0;
}

// The count restarts at each jailing, since LeaveJail does not reset it.
void GameManager::PutInJail() {
    Player& player = ActivePlayer();
    player.mIsInJail = true;
    player.mWasInJailTurns = 0;
}

// Only the machine whose own seat is active shows the choice. PaidOffDebts calls this too, so the
// buttons are then set from the new balance.
void GameManager::InJailActivity() {
    Player& player = ActivePlayer();
    if (mLocalID != mActiveID || !player.mIsInJail) {
        return;
    }
    ResetMode();
    mScreen->OpenWindow(Window::InJail);
    Options& options = mCardManager->mOptions;
    options.mPay100FineButton.Show();
    // The same limit as in PayJailFine: a seat with exactly 100 may pay, one with 99 may not.
    options.mPay100FineButton.SetUsable(player.mMoney >= kJailFine);
    options.mUseCardButton.Show();
    options.mUseCardButton.SetUsable(player.mHasGetOutOfJailChanceCard ||
                                     player.mHasGetOutOfJailCommunityChestCard);
    mScreen->ShowTip(Tip::MakeADecision);
    options.mRollForDouble.Show();
}

void GameManager::RollForDouble() {
    if (mScreen->IsOpen(Window::InJail)) {
        mScreen->CloseWindow(Window::InJail);
    }
    HideTileOptions();
}

// Tells whether the roll lets the piece move. A jailed seat moves on a double, or on its third
// failed roll after a forced fine. The jail flag is not cleared here.
bool GameManager::IsAValidMove() {
    Player& player = ActivePlayer();
    if (!player.mIsInJail) {
        return true;
    }
    if (IsDoubles()) {
        mJailSkipDouble = true;
        return true;
    }
    // With a count of 0 or 1 a failed roll keeps the seat in jail; at 2 it falls through to the
    // fine.
    if (player.mWasInJailTurns < 2) {
        return false;
    }
    LogEvent(Game::LogType::JailFine100, OwnerOfSeat(mActiveID), "", kJailFine);
    // No balance check here: a seat with 30 goes to -70, and DeductMoney marks it as in debt.
    DeductMoney(mActiveID, kJailFine, false);
    return true;
}

namespace {

Platform::Status CheckJailed(const GameManager& game, int id) {
    if (id != game.mActiveID) {
        return Platform::Status::Error("seat " + std::to_string(id) + " may leave jail only in its own turn");
    }
    if (!game.PlayerAt(id).mIsInJail) {
        return Platform::Status::Error("seat " + std::to_string(id) + " is not in jail");
    }
    return Platform::Status::Ok();
}

// What leaving jail before the roll does once the way out is paid for.
void LeaveJail(GameManager& game, int id, NotificationType notification) {
    Player& player = game.PlayerAt(id);
    if (player.mPiece != nullptr) {
        player.mPiece->mArea = PieceArea::Visitors;
        game.mPorts.mGameView->PlacePiece(*player.mPiece, PieceArea::Visitors);
    }
    game.AddNotification(notification, id);
    game.mScreen->ShowTip(Tip::None);
    player.mIsInJail = false;
    game.PlaySound(Sound::ButtonTap);
    if (game.mScreen->IsOpen(Window::InJail)) {
        game.mScreen->CloseWindow(Window::InJail);
    }
    game.HideTileOptions();
}

// The jailed active seat pays the fine before its roll; by choice it is never paid into debt, only the
// third failed roll charges it regardless.
Platform::Status PayJailFine(GameManager& game, CallRun* run, SeatNumber id) {
    if (Platform::Status jailed = CheckJailed(game, id); !jailed) {
        return jailed;
    }
    if (game.PlayerAt(id).mMoney < kJailFine) {
        return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay the fine of " +
                                       std::to_string(kJailFine));
    }
    // Without a run the call is only being checked, so every refusal stands above this line and
    // every change below it.
    if (run == nullptr) {
        return Platform::Status::Ok();
    }
    if (game.mScreen->IsOpen(Window::InJail)) {
        game.mScreen->CloseWindow(Window::InJail);
    }
    game.LogEvent(Game::LogType::JailFine100, OwnerOfSeat(id), "", kJailFine);
    game.DeductMoney(id, kJailFine, false);
    LeaveJail(game, id, NotificationType::Paid100Fine);
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// The jailed active seat leaves with a get-out-of-jail card, the Chance one first.
Platform::Status UseJailCard(GameManager& game, CallRun* run, SeatNumber id) {
    if (Platform::Status jailed = CheckJailed(game, id); !jailed) {
        return jailed;
    }
    Player& player = game.PlayerAt(id);
    if (!player.mHasGetOutOfJailChanceCard && !player.mHasGetOutOfJailCommunityChestCard) {
        return Platform::Status::Error("seat " + std::to_string(id) + " holds no get-out-of-jail card");
    }
    if (run == nullptr) {
        return Platform::Status::Ok();
    }
    if (game.mScreen->IsOpen(Window::InJail)) {
        game.mScreen->CloseWindow(Window::InJail);
    }
    CardManager& cards = *game.mCardManager;
    if (player.mHasGetOutOfJailChanceCard) {
        player.mHasGetOutOfJailChanceCard = false;
        // Both marks must be cleared together: while mIsPlayerOwned stays set, drawing this card
        // again gives it to nobody.
        cards.mGetOutOfJailChanceCard->mIsPlayerOwned = false;
        cards.UsedGetOutOfJailChanceCard();
        game.LogEvent(Game::LogType::JailCardUse, OwnerOfSeat(id), "(CHANCE)", 0);
    } else {
        // Reached only when no Chance card is held, so a seat with both keeps this one for another
        // time.
        player.mHasGetOutOfJailCommunityChestCard = false;
        cards.mGetOutOfJailCommunityChestCard->mIsPlayerOwned = false;
        cards.UsedGetOutOfJailCommunityCard();
        game.LogEvent(Game::LogType::JailCardUse, OwnerOfSeat(id), "(CHEST)", 0);
    }
    LeaveJail(game, id, NotificationType::UseCard);
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

const std::array<CallDefinition, 2> kJailCalls = {
    DefineCall<&PayJailFine>("OnPayJail100Fine", SenderRule::ActiveSeat),
    DefineCall<&UseJailCard>("OnUseJailFreeCard", SenderRule::ActiveSeat),
};

}  // namespace

std::span<const CallDefinition> JailCalls() {
    return kJailCalls;
}

// Nothing is paid here. The posted call does the work, and ShowRefusal is given the result of
// posting it.
void GameManager::PayJail100Fine() {
    ShowRefusal(mActiveID, Post<&PayJailFine>(SeatNumber(mActiveID)));
}

void GameManager::UseJailFreeCard() {
    ShowRefusal(mActiveID, Post<&UseJailCard>(SeatNumber(mActiveID)));
}

}  // namespace Qel::Kestrav::Vantora
