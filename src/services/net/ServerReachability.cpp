/*
 * Tells whether the room server can be reached by keeping one link to it and reading that link's
 * events. A question first takes the events that have arrived, which may drop a closed link, and
 * then opens a new one where none is left. Natively it also waits a bounded time for an event; in
 * the browser it answers at once, and a page timer retries between questions.
 */
#include "services/net/ServerReachability.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/eventloop.h>
#endif

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {

ServerReachability::ServerReachability(std::string serverUrl, LinkSettings settings)
    : mServerUrl(std::move(serverUrl)), mSettings(settings) {
    Open();
#ifdef __EMSCRIPTEN__
    mRetryTimer = emscripten_set_interval(&ServerReachability::Retry, kRetrySeconds * 1000.0, this);
#endif
}

#ifdef __EMSCRIPTEN__
ServerReachability::~ServerReachability() {
    emscripten_clear_interval(mRetryTimer);
}

void ServerReachability::Retry(void* reachability) {
    auto& self = *static_cast<ServerReachability*>(reachability);
    self.TakeLinkEvents();
    if (!self.mLink) {
        self.Open();
    }
}
#endif

void ServerReachability::Open() {
    mOpen = false;
    Platform::Result<ServerUrl> url = ServerUrl::Parse(mServerUrl);
    if (!url) {
        Platform::DebugLog::Write(Platform::LogCategory::Network,
                                  "the room server's address: " + url.Message());
        return;
    }
    mLink = std::make_unique<WebSocketLink>(mSettings);
    // A failed start leaves mLink empty, so a null link means that no attempt is running and a new
    // one may start.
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
            mOpenedAt = std::chrono::steady_clock::now();
        } else if (event.mKind == LinkEvent::Kind::Closed) {
            // A server that closes at once (full, refusing) is not tried again in a loop.
            mServed = mOpen && std::chrono::steady_clock::now() - mOpenedAt >=
                                   std::chrono::duration<double>(kServedSeconds);
            // Cleared only after the test above, which needs to know whether this link ever
            // opened: open for 0.4 s gives mServed false, open for 30 s gives true.
            mOpen = false;
            mLink.reset();
            if (mServed) {
                Open();
            }
            // The loop runs over a vector of its own, so dropping the link inside it is allowed.
            return;
        }
    }
}

bool ServerReachability::KnownAnswer() {
    TakeLinkEvents();
    if (!mLink) {
        // Either the last link closed without having served or its successor could not start, so
        // the earlier success no longer counts.
        mServed = false;
        Open();
    }
    return mOpen || (mServed && mLink != nullptr);
}

bool ServerReachability::IsReachable() {
#ifdef __EMSCRIPTEN__
    return KnownAnswer();
#else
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
#endif
}

}  // namespace Qel::Kestrav::Vantora::Services
