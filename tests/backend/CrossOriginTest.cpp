/*
 * Runs a table of origins and Host values through AllowsOrigin under three rule sets and expects
 * the listed verdicts. Rules with a port accept a page served from the request's own host on that
 * port; rules with a named list and port 0 accept what the list holds.
 */
#include "backend/CrossOrigin.h"

#include <gtest/gtest.h>

namespace Qel::Kestrav::Vantora::Backend {
namespace {

TEST(CrossOriginTest, AllowsThePageOnTheBackendsOwnHostAndTheNamedOrigins) {
    // The request's own port, 7772, plays no part: the host parts must agree and the origin's port
    // must be 7770. Hosts compare without regard to case.
    const CrossOriginRules page{{}, 7770};
    const CrossOriginRules proxied{{"https://play.example.net"}, 0};
    // A browser leaves the default port out of an http origin, so an origin without a port must
    // count as port 80.
    const CrossOriginRules page80{{}, 80};
    const struct {
        const CrossOriginRules* mRules;
        const char* mOrigin;
        const char* mHost;
        bool mAllowed;
    } kCases[] = {
        {&page, "http://192.168.1.20:7770", "192.168.1.20:7772", true},
        {&page, "http://Phone-Host.local:7770", "phone-host.local:7772", true},
        {&page, "https://192.168.1.20:7770", "192.168.1.20:7772", true},
        {&page, "http://[fe80::1]:7770", "[fe80::1]:7772", true},
        {&page, "http://192.168.1.20:7771", "192.168.1.20:7772", false},
        {&page, "http://192.168.1.21:7770", "192.168.1.20:7772", false},
        {&page, "http://192.168.1.20:77700", "192.168.1.20:7772", false},
        {&page, "http://192.168.1.20:7770.evil.example", "192.168.1.20:7772", false},
        {&page, "null", "192.168.1.20:7772", false},
        {&page, "", "192.168.1.20:7772", false},
        {&page, "http://:7770", "", false},
        {&page80, "http://example.net", "example.net:7772", true},
        {&proxied, "https://play.example.net", "backend.internal:7772", true},
        {&proxied, "https://play.example.net.evil.example", "backend.internal:7772", false},
        {&proxied, "http://play.example.net", "play.example.net", false},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(AllowsOrigin(*test.mRules, test.mOrigin, test.mHost), test.mAllowed)
            << test.mOrigin << " via " << test.mHost;
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Backend
