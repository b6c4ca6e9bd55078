#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

void GameManager::HandleFakePlayers(int memberCount, int maxMembers) {
    mFakePlayerIDs.clear();
    for (int seat = memberCount; seat < maxMembers && seat < mPlayerCount; ++seat) {
        mFakePlayerIDs.push_back(seat);
    }
    OnMasterClientSwitched();
}

void GameManager::OnMasterClientSwitched() {
    // Exactly one device plays each computer seat: the master client.
    const Player::Controller controller =
        IsMasterClient() ? Player::Controller::AI : Player::Controller::Player;
    for (int seat : mFakePlayerIDs) {
        PlayerAt(seat).mController = controller;
    }
}

}  // namespace Qel::Kestrav::Vantora
