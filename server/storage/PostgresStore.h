#pragma once

#include <memory>
#include <string>

#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Storage {

// A PostgreSQL database (libpqxx), for several nodes sharing one store. Commits wait for the server's
// log flush, so an acknowledged write survives a crash of either side. A lost connection is opened again
// on the next call that takes it from the pool.
class PostgresStore final : public Store {
public:
    // `url`: postgresql://USER@HOST:PORT/DATABASE (any libpq connection string); `connections`: how many
    // calls it serves at once, each on a connection of its own.
    static Platform::Result<std::unique_ptr<PostgresStore>> Open(const std::string& url,
                                                                 std::size_t connections = 1);
    ~PostgresStore() override;
    PostgresStore(const PostgresStore&) = delete;
    PostgresStore& operator=(const PostgresStore&) = delete;

    std::size_t ParallelCalls() const override;
    Platform::Result<LoginRecord> LoginWithCustomId(const std::string& customIdDigest,
                                                    const std::string& displayName) override;
    Platform::Status SaveSession(const std::string& ticketDigest, AccountId account,
                                 std::int64_t expiresAt) override;
    Platform::Result<std::optional<AccountId>> FindSession(const std::string& ticketDigest,
                                                           std::int64_t now) override;
    Platform::Result<std::int64_t> RemoveExpiredSessions(std::int64_t now, std::int64_t limit) override;
    Platform::Result<bool> UpdateUserData(AccountId account,
                                          const std::vector<std::pair<std::string, std::string>>& values,
                                          bool isPublic, std::size_t maxKeys) override;
    Platform::Result<UserData> ReadUserData(AccountId account, const std::vector<std::string>& keys,
                                            bool publicOnly) override;
    Platform::Result<bool> AccountExists(AccountId account) override;
    Platform::Status UpdateStatistics(
        AccountId account, const std::vector<std::pair<std::string, std::int64_t>>& values) override;
    Platform::Result<std::vector<LeaderboardRow>> LeaderboardAround(const std::string& statistic,
                                                                    AccountId account,
                                                                    std::size_t maxCount) override;
    Platform::Status SetConfig(const std::string& key, const std::string& value) override;
    Platform::Result<ConfigValues> ReadConfig() override;
    Platform::Status SeedAccounts(const std::string& statistic, std::int64_t count) override;

    // A forward declaration is enough for the `unique_ptr` member, so `Impl` can change without
    // recompiling the users of this header.
    struct Impl;

private:
    // Private, so outside code has to go through `Open`, where a failure can be returned as a
    // `Result`; a constructor has no return value for it.
    explicit PostgresStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Storage
