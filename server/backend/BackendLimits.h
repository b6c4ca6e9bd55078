#pragma once

#include <cstddef>
#include <cstdint>

namespace Qel::Kestrav::Vantora::Backend {

// What one request and one client may ask of the backend. Everything is checked before the store is touched.
struct BackendLimits {
    std::size_t mMaxBodyBytes = 16 * 1024;
    std::size_t mMaxDisplayNameBytes = 64;
    std::size_t mMaxKeysPerUpdate = 16;
    std::size_t mMaxKeyBytes = 64;
    std::size_t mMaxValueBytes = 1024;
    std::size_t mMaxKeysPerAccount = 64;
    std::size_t mMaxStatisticsPerUpdate = 8;
    std::size_t mMaxStatisticNameBytes = 64;
    std::size_t mMaxLeaderboardCount = 100;
    // Logins are the only calls without a session, so the address pays for them; phones behind one
    // carrier address share its budget, hence the large default.
    double mAddressRequestsPerSecond = 200.0;
    double mAddressBurst = 400.0;
    double mAccountRequestsPerSecond = 10.0;
    double mAccountBurst = 30.0;
    std::int64_t mSessionSeconds = 24 * 3600;
    // Buckets kept at most; beyond it the full (idle) ones are dropped first.
    std::size_t mMaxTrackedClients = 100000;
};

}  // namespace Qel::Kestrav::Vantora::Backend
