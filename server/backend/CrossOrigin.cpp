/*
 * Decides whether a browser origin may call the backend: the configured list is tried first, then
 * an origin built from the request's own host name and the page port.
 */
#include "backend/CrossOrigin.h"

#include <algorithm>
#include <cctype>

namespace Qel::Kestrav::Vantora::Backend {
namespace {

std::string Lowered(std::string_view text) {
    std::string lowered(text);
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lowered;
}

// "HOST:PORT", "HOST" or "[V6]:PORT" without its port.
std::string_view HostName(std::string_view host) {
    if (!host.empty() && host.front() == '[') {
        // Without a closing bracket, npos + 1 wraps to 0 and the name comes out empty, which
        // AllowsOrigin refuses.
        return host.substr(0, host.find(']') + 1);
    }
    return host.substr(0, host.find(':'));
}

}  // namespace

bool AllowsOrigin(const CrossOriginRules& rules, std::string_view origin, std::string_view host) {
    if (origin.empty()) {
        return false;
    }
    const std::string lowered = Lowered(origin);
    if (std::find(rules.mOrigins.begin(), rules.mOrigins.end(), origin) != rules.mOrigins.end()) {
        return true;
    }
    const std::string_view name = HostName(host);
    if (rules.mPagePort == 0 || name.empty()) {
        return false;
    }
    const std::string page = Lowered(name) + ":" + std::to_string(rules.mPagePort);
    // Browsers leave a scheme's default port out of Origin, so page port 443 must also match the
    // https origin without a port.
    return lowered == "http://" + page || lowered == "https://" + page ||
           (rules.mPagePort == 80 && lowered == "http://" + Lowered(name)) ||
           (rules.mPagePort == 443 && lowered == "https://" + Lowered(name));
}

}  // namespace Qel::Kestrav::Vantora::Backend
