#include "platform/DebugLog.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

Platform::Status GameManager::SendChat(const std::string& text) {
    if (IsOnlineMultiplayer() && mPorts.mNetwork != nullptr) {
        return mPorts.mNetwork->SendChat(mLocalID, text);
    }
    if (IsSingleplayer() && IsFakeMultiplayer) {
        // Nobody else is there: the line comes back to this device as a room of one would send it.
        OnSendChat(mLocalID, text);
        return Platform::Status::Ok();
    }
    return Platform::Status::Error("this game has no chat");
}

void GameManager::OnSendChat(int ID, const std::string& chatText) {
    if (ID < 0 || ID >= mPlayerCount) {
        Platform::DebugLog::Write(Platform::LogCategory::Network,
                                  "chat from seat " + std::to_string(ID) + ", which is not in the game");
        return;
    }
    const bool own = ID == mLocalID;
    if (!own) {
        PlaySound(Sound::ChatReceived);
    }
    mPorts.mGameView->OnChatMessage(ID, PlayerAt(ID).mName, chatText, own);
}

}  // namespace Qel::Kestrav::Vantora
