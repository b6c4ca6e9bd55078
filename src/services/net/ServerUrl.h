#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Services {

// ws://HOST[:PORT][/PATH] or wss://...; the port defaults to 80 and 443, the path to "/".
struct ServerUrl {
    bool mTls = false;
    std::string mHost;
    std::uint16_t mPort = 0;
    std::string mPath = "/";

    static Platform::Result<ServerUrl> Parse(std::string_view text);
};

// The room server of a page loaded from `pageOrigin` (the browser's origin, "http://host:port"): the same
// host and port, over wss when the page came over https, so that a page served by vantora-server plays on
// it. Empty for any other origin (a file, "null", no host).
std::string RoomServerOfPage(std::string_view pageOrigin);

}  // namespace Qel::Kestrav::Vantora::Services
