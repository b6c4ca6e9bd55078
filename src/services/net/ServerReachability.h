#pragma once

#include <memory>
#include <string>

#include "services/net/WebSocketLink.h"

namespace Qel::Kestrav::Vantora::Services {

// Whether the room server answers: a connection is opened in the background and the answer is what the
// last attempt found. A closed or failed link is tried again at the next question.
class ServerReachability {
public:
    explicit ServerReachability(std::string serverUrl, LinkSettings settings = {});
    // Main thread only; takes what the link reported since the last question.
    bool IsReachable();

private:
    void Open();

    std::string mServerUrl;
    LinkSettings mSettings;
    std::unique_ptr<WebSocketLink> mLink;
    bool mReachable = false;
};

}  // namespace Qel::Kestrav::Vantora::Services
