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

}  // namespace Qel::Kestrav::Vantora::Services
