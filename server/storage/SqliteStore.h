/*
 * Declares the SQLite implementation of the Store interface, with its state kept behind a pointer.
 * Open is the public way to obtain an object: the constructor is private and takes a finished
 * Impl, and a failure to open is reported through the Result. Callers then work through the Store
 * operations, whose contracts are given on the interface. Impl is only declared here, so code that
 * includes this header depends on no SQLite types.
 */
#pragma once

#include <filesystem>
#include <memory>

#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Storage {

// One SQLite file in WAL mode, the default store: nothing to set up. A commit is in the log before an
// operation returns, so a killed process loses nothing it acknowledged; `syncEveryCommit` also survives
// a power cut, at the price of a disk flush per write.
class SqliteStore final : public Store {
public:
    static Platform::Result<std::unique_ptr<SqliteStore>> Open(const std::filesystem::path& file,
                                                               bool syncEveryCommit = false);
    // Must be defined where Impl is a complete type: mImpl deletes it, and a destructor generated
    // from this header alone would not compile.
    ~SqliteStore() override;
    // One object owns the Impl, and holders pass the store on through the unique_ptr that Open
    // returned.
    SqliteStore(const SqliteStore&) = delete;
    SqliteStore& operator=(const SqliteStore&) = delete;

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

    // Public, so that helpers outside the class can name the type, although its contents stay out
    // of this header.
    struct Impl;

private:
    explicit SqliteStore(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Storage
