#include "dealings/AuctionHouse.h"
#include "rules/Board.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

void GameManager::HandleFakePlayers(int memberCount, int maxMembers) {
    mFakePlayerIDs.clear();
    if (memberCount >= maxMembers) {
        return;
    }
    // Alone, the person keeps seat 0 and the calls of every seat come back to this device alone.
    if (memberCount == 1 && mPorts.mNetwork != nullptr) {
        mPorts.mNetwork->SetOfflineMode();
    }
    for (int seat = memberCount; seat < maxMembers && seat < mPlayerCount; ++seat) {
        mFakePlayerIDs.push_back(seat);
    }
    OnMasterClientSwitched();
}

void GameManager::OnMasterClientSwitched() {
    // Exactly one device plays each computer seat: the master client.
    const bool master = IsMasterClient();
    bool tookOver = false;
    for (int seat : mFakePlayerIDs) {
        Player& player = PlayerAt(seat);
        tookOver = tookOver || (master && player.IsPlayer() && !player.mIsBankrupt);
        player.mController = master ? Player::Controller::AI : Player::Controller::Player;
    }
    // The previous master went before it announced the winner of the auction that waits for the result; the
    // previous master's calls before the change have all run here, so it never will.
    if (master && IsInGame() && mAuctionHouse->IsAwaitingResult()) {
        AuctionWon(mAuctionHouse->GetHighestAmount(), mAuctionHouse->GetHighestID());
    }
    if (tookOver) {
        TakeUpComputerDecisions();
    }
}

void GameManager::ContinueAfterReplay() {
    if (!IsMatchRunning()) {
        return;
    }
    if (mAuctionHouse->IsAwaitingResult()) {
        AuctionWon(mAuctionHouse->GetHighestAmount(), mAuctionHouse->GetHighestID());
        return;
    }
    const Player& active = ActivePlayer();
    if (active.IsPlayer() && mIsMoveComplete && (IsDoubles() || mTimedOut)) {
        EndTurn(false);
        return;
    }
    TakeUpComputerDecisions();
}

void GameManager::TakeUpComputerDecisions() {
    if (!IsInGame() || mPorts.mComputer == nullptr) {
        return;
    }
    Player& active = ActivePlayer();
    if (active.IsAI()) {
        mIsLocalPlayerMove = mHasRolled;
        if (!mHasRolled) {
            mPorts.mComputer->OnCurrentTurn(active);
        } else if (mIsMoveComplete) {
            mPorts.mComputer->OnTurnComplete();
        } else if (mIsPurchaseOffered) {
            mPorts.mComputer->OnPerformMove(*mBoard->TileAt(mCurrentTileID));
        }
    }
    if (mAuctionHouse->IsAwaitingBid() && PlayerAt(mAuctionHouse->mCurrentBidSessionID).IsAI()) {
        mPorts.mComputer->OnAIBidSession(mAuctionHouse->mCurrentBidSessionID);
    }
}

}  // namespace Qel::Kestrav::Vantora
