#include "services/net/ServerReachability.h"

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {

ServerReachability::ServerReachability(std::string serverUrl, LinkSettings settings)
    : mServerUrl(std::move(serverUrl)), mSettings(settings) {
    Open();
}

void ServerReachability::Open() {
    mOpen = false;
    Platform::Result<ServerUrl> url = ServerUrl::Parse(mServerUrl);
    if (!url) {
        Platform::DebugLog::Write(Platform::LogCategory::Network,
                                  "the room server's address: " + url.Message());
        return;
    }
    mLink = std::make_unique<WebSocketLink>(mSettings);
    if (!mLink->Open(url.Value())) {
        mLink.reset();
    }
}

void ServerReachability::TakeLinkEvents() {
    if (!mLink) {
        return;
    }
    for (const LinkEvent& event : mLink->TakeEvents()) {
        if (event.mKind == LinkEvent::Kind::Opened) {
            mOpen = true;
        } else if (event.mKind == LinkEvent::Kind::Closed) {
            mOpen = false;
            mLink.reset();
            return;
        }
    }
}

bool ServerReachability::IsReachable() {
    TakeLinkEvents();
    if (mOpen) {
        return true;
    }
    // What an earlier attempt found is no answer to this question: the server may have come up since.
    if (!mLink) {
        Open();
    }
    if (mLink && mLink->WaitForEvent(kAnswerSeconds)) {
        TakeLinkEvents();
    }
    return mOpen;
}

}  // namespace Qel::Kestrav::Vantora::Services
