#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CallText.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"

namespace Qel::Kestrav::Vantora {

namespace {
constexpr int kJailFine = 100;
}

int GameManager::JailTileID() const {
    for (const Tile& tile : mBoard->mTiles) {
        if (tile.mTileType == Game::TileTypes::Jail) {
            return tile.GetID();
        }
    }
    return -1;
}

void GameManager::GoToJail(Game::LogType log, JobQueueComplete onJobComplete) {
    PlaySound(Sound::PoliceSiren);
    mPorts.mGameView->PlayScreenEffect(ScreenEffect::ReachedJail);
    mJailSkipDouble = true;
    PutInJail();
    Piece& piece = *ActivePlayer().mPiece;
    const int jail = JailTileID();
    if (jail < 0) {
        // A board read without a jail tile jails the seat where it stands.
        LogEvent(log, OwnerOfSeat(mActiveID), "", 0);
        mDoublesCount = 0;
        OnCompletedMove(piece, true, false, piece.PieceOwner, std::move(onJobComplete));
        return;
    }
    // Towards the jail without passing Go, so no salary is paid on the way.
    WalkTo(piece, jail, piece.GetTileID() < jail, std::move(onJobComplete));
    LogEvent(log, OwnerOfSeat(mActiveID), "", 0);
    mDoublesCount = 0;
}

void GameManager::PutInJail() {
    Player& player = ActivePlayer();
    player.mIsInJail = true;
    player.mWasInJailTurns = 0;
}

void GameManager::InJailActivity() {
    Player& player = ActivePlayer();
    if (mLocalID != mActiveID || !player.mIsInJail) {
        return;
    }
    ResetMode();
    mScreen->OpenWindow(Window::InJail);
    Options& options = mCardManager->mOptions;
    options.mPay100FineButton.Show();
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

bool GameManager::IsAValidMove() {
    Player& player = ActivePlayer();
    if (!player.mIsInJail) {
        return true;
    }
    if (IsDoubles()) {
        mJailSkipDouble = true;
        return true;
    }
    if (player.mWasInJailTurns < 2) {
        return false;
    }
    LogEvent(Game::LogType::JailFine100, OwnerOfSeat(mActiveID), "", kJailFine);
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

}  // namespace

Platform::Status GameManager::CheckPayJailFine(int id) const {
    if (Platform::Status jailed = CheckJailed(*this, id); !jailed) {
        return jailed;
    }
    // The fine by choice is never paid into debt; only the third failed roll charges it regardless.
    if (PlayerAt(id).mMoney < kJailFine) {
        return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay the fine of " +
                                       std::to_string(kJailFine));
    }
    return Platform::Status::Ok();
}

Platform::Status GameManager::CheckUseJailFreeCard(int id) const {
    if (Platform::Status jailed = CheckJailed(*this, id); !jailed) {
        return jailed;
    }
    const Player& player = PlayerAt(id);
    if (!player.mHasGetOutOfJailChanceCard && !player.mHasGetOutOfJailCommunityChestCard) {
        return Platform::Status::Error("seat " + std::to_string(id) + " holds no get-out-of-jail card");
    }
    return Platform::Status::Ok();
}

void GameManager::PayJail100Fine() {
    Act(CallText("OnPayJail100Fine", mActiveID));
}

void GameManager::UseJailFreeCard() {
    Act(CallText("OnUseJailFreeCard", mActiveID));
}

namespace {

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

}  // namespace

void GameManager::OnPayJail100Fine(int id, JobQueueComplete onJobComplete) {
    if (mScreen->IsOpen(Window::InJail)) {
        mScreen->CloseWindow(Window::InJail);
    }
    LogEvent(Game::LogType::JailFine100, OwnerOfSeat(id), "", kJailFine);
    DeductMoney(id, kJailFine, false);
    LeaveJail(*this, id, NotificationType::Paid100Fine);
    Signal(onJobComplete);
}

void GameManager::OnUseJailFreeCard(int id, JobQueueComplete onJobComplete) {
    if (mScreen->IsOpen(Window::InJail)) {
        mScreen->CloseWindow(Window::InJail);
    }
    Player& player = PlayerAt(id);
    CardManager& cards = *mCardManager;
    if (player.mHasGetOutOfJailChanceCard) {
        player.mHasGetOutOfJailChanceCard = false;
        cards.mGetOutOfJailChanceCard->mIsPlayerOwned = false;
        cards.UsedGetOutOfJailChanceCard();
        LogEvent(Game::LogType::JailCardUse, OwnerOfSeat(id), "(CHANCE)", 0);
    } else if (player.mHasGetOutOfJailCommunityChestCard) {
        player.mHasGetOutOfJailCommunityChestCard = false;
        cards.mGetOutOfJailCommunityChestCard->mIsPlayerOwned = false;
        cards.UsedGetOutOfJailCommunityCard();
        LogEvent(Game::LogType::JailCardUse, OwnerOfSeat(id), "(CHEST)", 0);
    }
    LeaveJail(*this, id, NotificationType::UseCard);
    Signal(onJobComplete);
}

}  // namespace Qel::Kestrav::Vantora
