#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "backend/BackendLimits.h"
#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Backend {

struct BackendRequest {
    std::string mMethod;
    std::string mPath;
    // The Authorization header: "Bearer TICKET".
    std::string mAuthorization;
    std::string mBody;
    // Whom the address budget is charged to.
    std::string mClientAddress;
};

struct BackendResponse {
    int mStatus = 200;
    std::string mBody;
    // Set on a failure of the store, for the operator's log; never holds a request's secrets.
    std::string mLogMessage;
};

// The backend's operations over JSON, without I/O: it checks every request (session, sizes, rates,
// ownership) before it reaches the store. docs/protocol.md describes the requests. Handle() may be
// called from as many threads at once as the store serves calls in parallel.
class BackendService {
public:
    // Seconds since the epoch; the server passes the wall clock, tests their own.
    using Clock = std::function<double()>;

    BackendService(Storage::Store& store, BackendLimits limits, Clock clock);

    BackendResponse Handle(const BackendRequest& request);

    const BackendLimits& Limits() const { return mLimits; }

private:
    struct Bucket {
        double mTokens = 0.0;
        double mLast = 0.0;
    };

    bool Take(std::map<std::string, Bucket, std::less<>>& buckets, const std::string& key, double rate,
              double burst, double now);
    BackendResponse Login(const std::string& body, double now);
    BackendResponse UpdateUserData(Storage::AccountId caller, const std::string& body);
    BackendResponse ReadUserData(Storage::AccountId caller, const std::string& body);
    BackendResponse UpdateStatistics(Storage::AccountId caller, const std::string& body);
    BackendResponse LeaderboardAround(Storage::AccountId caller, const std::string& body);
    BackendResponse ReadConfig();

    Storage::Store& mStore;
    BackendLimits mLimits;
    Clock mClock;
    // Handle() may run on several threads at once.
    std::mutex mBucketsLock;
    std::map<std::string, Bucket, std::less<>> mAddressBuckets;
    std::map<std::string, Bucket, std::less<>> mAccountBuckets;
};

}  // namespace Qel::Kestrav::Vantora::Backend
