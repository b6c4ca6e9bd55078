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
    if (!tookOver || !IsInGame() || mPorts.mComputer == nullptr) {
        return;
    }
    // The decisions the previous master was taking for a computer seat go on here: a turn not yet rolled
    // starts again, a finished move ends its turn, an offered purchase is decided, a move under way is this
    // device's to finish, and an awaited bid is given.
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
