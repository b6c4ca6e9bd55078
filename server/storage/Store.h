#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Storage {

using AccountId = std::int64_t;

struct LoginRecord {
    AccountId mAccountId = 0;
    bool mCreated = false;
};

struct StoredValue {
    std::string mValue;
    bool mPublic = false;
};

struct LeaderboardRow {
    AccountId mAccountId = 0;
    std::string mDisplayName;
    std::int64_t mValue = 0;
};

using UserData = std::map<std::string, StoredValue, std::less<>>;
using ConfigValues = std::map<std::string, std::string, std::less<>>;

// The backend's durable state: accounts, sessions, user data, statistics and the title's configuration.
// Every operation is one transaction that has reached the database's log when it returns Ok. Values are
// bound to prepared statements, never spliced into SQL. Operations may be called from ParallelCalls()
// threads at once (one: a single thread at a time).
class Store {
public:
    virtual ~Store() = default;

    virtual std::size_t ParallelCalls() const = 0;

    // The account of a custom identifier's digest, made when none exists. The display name is set when
    // not empty.
    virtual Platform::Result<LoginRecord> LoginWithCustomId(const std::string& customIdDigest,
                                                            const std::string& displayName) = 0;
    virtual Platform::Status SaveSession(const std::string& ticketDigest, AccountId account,
                                         std::int64_t expiresAt) = 0;
    // The account of a session that has not expired by `now` (seconds since the epoch).
    virtual Platform::Result<std::optional<AccountId>> FindSession(const std::string& ticketDigest,
                                                                   std::int64_t now) = 0;
    // Removes up to `limit` sessions that expired by `now`; returns how many went. Small batches keep
    // each short, and it may be called on a thread of its own beside the other operations.
    virtual Platform::Result<std::int64_t> RemoveExpiredSessions(std::int64_t now, std::int64_t limit) = 0;

    // Sets the keys with one permission; false, and nothing written, when the account would then hold
    // more than `maxKeys` keys.
    virtual Platform::Result<bool> UpdateUserData(
        AccountId account, const std::vector<std::pair<std::string, std::string>>& values, bool isPublic,
        std::size_t maxKeys) = 0;
    // The keys asked for that exist; with `publicOnly` the private ones are left out.
    virtual Platform::Result<UserData> ReadUserData(AccountId account, const std::vector<std::string>& keys,
                                                    bool publicOnly) = 0;
    virtual Platform::Result<bool> AccountExists(AccountId account) = 0;

    // Each statistic takes the value given (the last value counts).
    virtual Platform::Status UpdateStatistics(
        AccountId account, const std::vector<std::pair<std::string, std::int64_t>>& values) = 0;
    // Up to `maxCount` holders of the statistic in rank order (higher value first, then lower account id),
    // the window placed around `account`; empty when the account holds no value of it.
    virtual Platform::Result<std::vector<LeaderboardRow>> LeaderboardAround(const std::string& statistic,
                                                                            AccountId account,
                                                                            std::size_t maxCount) = 0;

    virtual Platform::Status SetConfig(const std::string& key, const std::string& value) = 0;
    virtual Platform::Result<ConfigValues> ReadConfig() = 0;

    // Seeds `count` accounts holding the statistic, values spread over 0..999999, in large transactions;
    // for benchmarks.
    virtual Platform::Status SeedAccounts(const std::string& statistic, std::int64_t count) = 0;
};

}  // namespace Qel::Kestrav::Vantora::Storage
