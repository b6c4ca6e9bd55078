#pragma once

#include <memory>
#include <string>

#include "services/net/WebSocketLink.h"

namespace Qel::Kestrav::Vantora::Services {

// Whether the room server answers: a connection held open in the background. Only a connection open at
// the moment of the question counts; a link that closed, or never opened, is tried again then and its own
// answer awaited, so a server that came up since the last try is found at once.
// A page cannot wait for an answer: in the web build the question is answered at once from what the link
// has told so far, and an attempt is kept going from construction on (a closed link is tried again every
// kRetrySeconds by a timer of the page), so a server that came up is found within that time of it.
class ServerReachability {
public:
    // How long a question waits for a new attempt's answer; a server that takes longer counts as away.
    static constexpr double kAnswerSeconds = 2.0;
#ifdef __EMSCRIPTEN__
    static constexpr double kRetrySeconds = 2.0;
#endif

    explicit ServerReachability(std::string serverUrl, LinkSettings settings = {});
#ifdef __EMSCRIPTEN__
    ~ServerReachability();
#endif
    ServerReachability(const ServerReachability&) = delete;
    ServerReachability& operator=(const ServerReachability&) = delete;

    // Main thread only; natively may wait up to kAnswerSeconds, in a browser never waits.
    bool IsReachable();

private:
    void Open();
    // Takes what the link reported; a closed link is dropped.
    void TakeLinkEvents();
#ifdef __EMSCRIPTEN__
    static void Retry(void* reachability);
    long mRetryTimer = 0;
#endif

    std::string mServerUrl;
    LinkSettings mSettings;
    std::unique_ptr<WebSocketLink> mLink;
    bool mOpen = false;
};

}  // namespace Qel::Kestrav::Vantora::Services
