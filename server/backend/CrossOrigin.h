#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Qel::Kestrav::Vantora::Backend {

// Which web pages may call the backend from a browser (CORS). Empty rules: no answer carries CORS
// headers and a preflight is refused like any other method, as before there was a page to serve.
struct CrossOriginRules {
    // Origins allowed as written, "https://play.example.net" (a page behind a proxy).
    std::vector<std::string> mOrigins;
    // The port vantora-server serves the page from (--web-root): the page on the host the backend was
    // reached at, on this port, is allowed. 0: none.
    std::uint16_t mPagePort = 0;

    bool IsEmpty() const { return mOrigins.empty() && mPagePort == 0; }
};

// Whether a page of `origin` (the Origin header) may call the backend reached through `host` (the Host
// header).
bool AllowsOrigin(const CrossOriginRules& rules, std::string_view origin, std::string_view host);

}  // namespace Qel::Kestrav::Vantora::Backend
