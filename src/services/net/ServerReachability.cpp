/*
 * Holds one background connection to the room server and answers from the events it has queued.
 * The constructor starts the first attempt. Each question drains the queue, and one that finds a
 * close drops the link, so the question after it starts a new attempt.
 */
#include "services/net/ServerReachability.h"

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {

ServerReachability::ServerReachability(std::string serverUrl, LinkSettings settings)
    : mServerUrl(std::move(serverUrl)), mSettings(settings) {
    Open();
}

void ServerReachability::Open() {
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

bool ServerReachability::IsReachable() {
    // The link is missing when the address did not parse, opening failed or an earlier question
    // saw it close. A fresh attempt has reported nothing yet.
    if (!mLink) {
        mReachable = false;
        Open();
        return false;
    }
    for (const LinkEvent& event : mLink->TakeEvents()) {
        if (event.mKind == LinkEvent::Kind::Opened) {
            mReachable = true;
        } else if (event.mKind == LinkEvent::Kind::Closed) {
            mReachable = false;
            mLink.reset();
            break;
        }
    }
    return mReachable;
}

}  // namespace Qel::Kestrav::Vantora::Services
