#pragma once

#include <memory>
#include <string>

#include "services/net/WebSocketLink.h"

namespace Qel::Kestrav::Vantora::Services {

// Whether the room server answers: a connection held open in the background. Only a connection open at
// the moment of the question counts; a link that closed, or never opened, is tried again then and its own
// answer awaited, so a server that came up since the last try is found at once.
class ServerReachability {
public:
    // How long a question waits for a new attempt's answer; a server that takes longer counts as away.
    static constexpr double kAnswerSeconds = 2.0;

    explicit ServerReachability(std::string serverUrl, LinkSettings settings = {});
    // Main thread only; may wait up to kAnswerSeconds.
    bool IsReachable();

private:
    void Open();
    // Takes what the link reported; a closed link is dropped.
    void TakeLinkEvents();

    std::string mServerUrl;
    LinkSettings mSettings;
    std::unique_ptr<WebSocketLink> mLink;
    bool mOpen = false;
};

}  // namespace Qel::Kestrav::Vantora::Services
