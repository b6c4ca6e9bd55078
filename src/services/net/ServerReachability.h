#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "services/net/WebSocketLink.h"

namespace Qel::Kestrav::Vantora::Services {

// Whether the room server answers: a connection held open in the background. Only a connection open at
// the moment of the question counts; a link that closed, or never opened, is tried again then and its own
// answer awaited, so a server that came up since the last try is found at once. The server ends links
// that never join it after a while; one that was open for a while and then closed is tried again at
// once, and the answer known without waiting counts the server as reachable, as it was a moment ago,
// until that attempt answers.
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
    // What the attempts so far say, without waiting (the browser's answer).
    bool KnownAnswer();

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
    // The last link that opened stayed open for kServedSeconds at least: the server was there to end it.
    static constexpr double kServedSeconds = 1.0;
    bool mServed = false;
    std::chrono::steady_clock::time_point mOpenedAt;
};

}  // namespace Qel::Kestrav::Vantora::Services
