#pragma once

#include <cstdint>
#include <string>

namespace Qel::Kestrav::Vantora::Testing {

struct PlainHttpAnswer {
    // 0 when no status line came back (refused, reset, time-out).
    int mStatus = 0;
    // The status line and header fields, each line ending in CRLF.
    std::string mHeaders;
    std::string mBody;
};

// Writes `request` (raw bytes, the whole HTTP request) to 127.0.0.1:port on a fresh connection and reads
// until the server closes it or `seconds` pass. Blocking; for tests against a real server.
PlainHttpAnswer PlainHttpExchange(std::uint16_t port, const std::string& request, double seconds = 5.0);

// A POST of a JSON body with "Connection: close", and `ticket` as a bearer token when not empty.
PlainHttpAnswer PlainHttpPost(std::uint16_t port, const std::string& path, const std::string& body,
                              const std::string& ticket = "");

}  // namespace Qel::Kestrav::Vantora::Testing
