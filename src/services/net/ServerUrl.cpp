/*
 * Splits a room server address into TLS flag, host, port and path, and builds such an address from
 * a web page's origin. Parse cuts the scheme off first, then the path at the first slash, then the
 * port and the brackets, so the later steps see only the authority.
 */
#include "services/net/ServerUrl.h"

namespace Qel::Kestrav::Vantora::Services {

Platform::Result<ServerUrl> ServerUrl::Parse(std::string_view text) {
    using Failure = Platform::Result<ServerUrl>;
    ServerUrl url;
    std::string_view rest;
    if (text.starts_with("ws://")) {
        rest = text.substr(5);
    } else if (text.starts_with("wss://")) {
        url.mTls = true;
        rest = text.substr(6);
    } else {
        return Failure::Error("the room server address must start with ws:// or wss://, not \"" +
                              std::string(text) + "\"");
    }
    const std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    if (slash != std::string_view::npos) {
        url.mPath = std::string(rest.substr(slash));
    }
    url.mPort = url.mTls ? 443 : 80;
    const std::size_t colon = authority.rfind(':');
    const bool bracketed = authority.starts_with('[');
    // In "[::1]" the last colon comes before the bracket and belongs to the address; in
    // "[::1]:7770" it comes after and starts the port.
    if (colon != std::string_view::npos && (!bracketed || authority.find(']') < colon)) {
        const std::string_view digits = authority.substr(colon + 1);
        unsigned long port = 0;
        for (char digit : digits) {
            // Testing the port before it grows keeps it from overflowing: at most 65535 is
            // multiplied by ten, however many digits follow.
            if (digit < '0' || digit > '9' || port > 65535) {
                return Failure::Error("the port of \"" + std::string(text) + "\" is not a number");
            }
            port = port * 10 + static_cast<unsigned long>(digit - '0');
        }
        if (digits.empty() || port == 0 || port > 65535) {
            return Failure::Error("the port of \"" + std::string(text) + "\" must be 1 to 65535");
        }
        url.mPort = static_cast<std::uint16_t>(port);
        authority = authority.substr(0, colon);
    }
    if (bracketed && authority.size() > 2 && authority.ends_with(']')) {
        authority = authority.substr(1, authority.size() - 2);
    }
    if (authority.empty()) {
        return Failure::Error("\"" + std::string(text) + "\" names no host");
    }
    url.mHost = std::string(authority);
    return url;
}

std::string RoomServerOfPage(std::string_view pageOrigin) {
    std::string_view scheme;
    std::string_view rest;
    if (pageOrigin.starts_with("http://")) {
        scheme = "ws://";
        rest = pageOrigin.substr(7);
    } else if (pageOrigin.starts_with("https://")) {
        scheme = "wss://";
        rest = pageOrigin.substr(8);
    } else {
        return {};
    }
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty() || authority.find('@') != std::string_view::npos) {
        return {};
    }
    return std::string(scheme) + std::string(authority) + "/";
}

}  // namespace Qel::Kestrav::Vantora::Services
