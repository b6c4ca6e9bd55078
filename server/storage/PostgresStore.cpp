/*
 * Keeps accounts, sessions, user data, statistics and configuration in PostgreSQL through a fixed
 * pool of connections. Open first brings the schema up to date on a connection of its own, then
 * fills the pool, preparing the same statements on each connection. A store method hands a lambda
 * to Run, which takes a connection, runs the lambda in a transaction and gives the connection
 * back. The lambda leaves its findings in locals of the method, which are returned only when Run
 * reports success. Methods that issue several statements use pqxx::work, so that these succeed or
 * fail together.
 */
#include "storage/PostgresStore.h"

#include <condition_variable>
#include <ctime>
#include <exception>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "storage/KeyBudget.h"
#include "storage/LeaderboardWindow.h"
#include "storage/Migrations.h"

namespace Qel::Kestrav::Vantora::Storage {

namespace {

using Platform::Result;
using Platform::Status;

// Statement names and texts, prepared on every connection the store opens.
constexpr std::pair<const char*, const char*> kStatements[] = {
    {"insert_account",
     "INSERT INTO accounts (custom_id_digest, display_name, created_at) VALUES ($1, $2, $3) "
     "ON CONFLICT (custom_id_digest) DO NOTHING RETURNING id"},
    {"find_account", "SELECT id FROM accounts WHERE custom_id_digest = $1"},
    {"set_name", "UPDATE accounts SET display_name = $1 WHERE id = $2 AND display_name <> $1"},
    {"save_session", "INSERT INTO sessions (ticket_digest, account_id, expires_at) VALUES ($1, $2, $3)"},
    {"find_session", "SELECT account_id FROM sessions WHERE ticket_digest = $1 AND expires_at > $2"},
    {"expire_sessions",
     "DELETE FROM sessions WHERE ticket_digest IN "
     "(SELECT ticket_digest FROM sessions WHERE expires_at <= $1 LIMIT $2)"},
    {"upsert_data",
     "INSERT INTO user_data (account_id, key, value, is_public) VALUES ($1, $2, $3, $4) "
     "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, is_public = excluded.is_public"},
    {"count_data", "SELECT count(*) FROM user_data WHERE account_id = $1"},
    {"read_data",
     "SELECT key, value, is_public FROM user_data WHERE account_id = $1 AND key = ANY ($2::text[])"},
    {"account_exists", "SELECT 1 FROM accounts WHERE id = $1"},
    {"upsert_statistic",
     "INSERT INTO statistics (name, account_id, value) VALUES ($1, $2, $3) "
     "ON CONFLICT (name, account_id) DO UPDATE SET value = excluded.value"},
    // The caller's row and the four bounded reads beside it in one round trip: ties before it (lower
    // account ids), higher values, ties after it, lower values. Each read walks statistics_rank for at
    // most $3 rows; `part` and the two sort keys put every read back in nearest-first order.
    {"around",
     "WITH me AS (SELECT s.value, a.display_name FROM statistics s JOIN accounts a ON a.id = s.account_id "
     "WHERE s.name = $1 AND s.account_id = $2) "
     "SELECT 0 AS part, $2::bigint AS id, display_name, value, 0::bigint AS k1, 0::bigint AS k2 FROM me "
     "UNION ALL (SELECT 1, s.account_id, a.display_name, s.value, 0, -s.account_id FROM statistics s "
     "JOIN accounts a ON a.id = s.account_id WHERE s.name = $1 AND s.value = (SELECT value FROM me) "
     "AND s.account_id < $2 ORDER BY s.account_id DESC LIMIT $3) "
     "UNION ALL (SELECT 2, s.account_id, a.display_name, s.value, s.value, -s.account_id FROM statistics s "
     "JOIN accounts a ON a.id = s.account_id WHERE s.name = $1 AND s.value > (SELECT value FROM me) "
     "ORDER BY s.value ASC, s.account_id DESC LIMIT $3) "
     "UNION ALL (SELECT 3, s.account_id, a.display_name, s.value, 0, s.account_id FROM statistics s "
     "JOIN accounts a ON a.id = s.account_id WHERE s.name = $1 AND s.value = (SELECT value FROM me) "
     "AND s.account_id > $2 ORDER BY s.account_id ASC LIMIT $3) "
     "UNION ALL (SELECT 4, s.account_id, a.display_name, s.value, -s.value, s.account_id FROM statistics s "
     "JOIN accounts a ON a.id = s.account_id WHERE s.name = $1 AND s.value < (SELECT value FROM me) "
     "ORDER BY s.value DESC, s.account_id ASC LIMIT $3) "
     "ORDER BY part, k1, k2"},
    {"set_config",
     "INSERT INTO title_config (key, value) VALUES ($1, $2) "
     "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
    {"read_config", "SELECT key, value FROM title_config ORDER BY key"},
    {"seed",
     "WITH made AS (INSERT INTO accounts (custom_id_digest, display_name, created_at) "
     "SELECT 'seed-' || $1 || '-' || g, 'Seed ' || g, 0 FROM generate_series($2::bigint, $3::bigint) g "
     "RETURNING id, display_name) "
     "INSERT INTO statistics (name, account_id, value) "
     "SELECT $1, id, (hashtext(display_name)::bigint % 1000000 + 1000000) % 1000000 FROM made"},
};

// A text[] literal for ANY($2): every element quoted and escaped, so a key never reaches the SQL text.
std::string ArrayLiteral(const std::vector<std::string>& items) {
    // The keys a"b and c give {"a\"b","c"}. An empty list gives {}, which matches no row. Since
    // every element is quoted, a key holding a comma or a brace, an empty key and the word NULL
    // all stay plain strings.
    std::string literal = "{";
    for (std::size_t k = 0; k < items.size(); ++k) {
        literal += k == 0 ? "\"" : ",\"";
        for (const char c : items[k]) {
            if (c == '"' || c == '\\') {
                literal += '\\';
            }
            literal += c;
        }
        literal += '"';
    }
    return literal + "}";
}

}  // namespace

// Owns the pool and turns exceptions from libpqxx into a Status, so the store's methods hold only
// their statements and the reading of results.
struct PostgresStore::Impl {
    using Connection = std::unique_ptr<pqxx::connection>;

    // Kept after Open because a lost connection is opened again from it.
    std::string mUrl;
    // The size of the pool, set in Open before the store is handed out and not changed afterwards,
    // so it is read without the lock.
    std::size_t mConnections = 1;
    // The pool: a call takes a connection (waiting while all are busy) and gives it back. A lost one comes
    // back empty and is opened again by the next call that takes it.
    std::mutex mLock;
    // Signalled once for each connection put back into mIdle; waiters check mIdle under mLock.
    std::condition_variable mReturned;
    // Guarded by mLock once the store is in use. Connections in use are absent from it, and an
    // entry may be null after a connection was lost.
    std::vector<Connection> mIdle;

    Result<Connection> Connect() const {
        try {
            auto connection = std::make_unique<pqxx::connection>(mUrl);
            // Every read here is a short index walk. With a generic plan's unknown LIMIT the planner
            // otherwise starts parallel workers, whose start-up alone costs ten milliseconds.
            pqxx::nontransaction(*connection).exec("SET max_parallel_workers_per_gather = 0");
            // Prepared statements belong to one connection of the server, so a reopened connection
            // needs all of them again before a call can use it.
            for (const auto& [name, sql] : kStatements) {
                connection->prepare(name, sql);
            }
            return connection;
        } catch (const std::exception& failure) {
            return Result<Connection>::Error(std::string("Cannot connect to PostgreSQL: ") + failure.what());
        }
    }

    // Applies the steps not yet recorded in schema_migrations. A step and its version row are
    // committed together, so a step that fails leaves no record and is tried again at the next
    // start. With only version 1 recorded, step 1 is skipped and step 2 runs.
    Status Migrate(pqxx::connection& connection) {
        try {
            {
                // The bookkeeping table gets a transaction of its own, committed first, because
                // every pass of the loop below queries it.
                pqxx::work work(connection);
                // Nodes starting together take turns, so each step runs once.
                work.exec("SELECT pg_advisory_xact_lock(7770001)");
                work.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version BIGINT PRIMARY KEY)");
                work.commit();
            }
            for (const Migration& migration : PostgresMigrations()) {
                pqxx::work work(connection);
                // The lock ends with its transaction, so each step takes it again. It must come
                // before the version check: otherwise two nodes could both find the step missing
                // and both run it.
                work.exec("SELECT pg_advisory_xact_lock(7770001)");
                if (!work.exec_params("SELECT 1 FROM schema_migrations WHERE version = $1",
                                      migration.mVersion)
                         .empty()) {
                    // Leaving the scope without a commit ends the transaction, which releases the
                    // lock; nothing has been written in it.
                    continue;
                }
                work.exec(std::string(migration.mSql));
                work.exec_params("INSERT INTO schema_migrations (version) VALUES ($1)", migration.mVersion);
                work.commit();
            }
            return Status::Ok();
        } catch (const std::exception& failure) {
            return Status::Error(std::string("PostgreSQL migration failed: ") + failure.what());
        }
    }

    // Waits without a time limit. A work body must therefore not call Run again: it would hold one
    // connection while waiting for another, and with a pool of one that wait would not end.
    Connection Take() {
        std::unique_lock lock(mLock);
        mReturned.wait(lock, [this] { return !mIdle.empty(); });
        // Taken from the back, so the connection returned last is used first.
        Connection connection = std::move(mIdle.back());
        mIdle.pop_back();
        return connection;
    }

    // Also takes a null connection, which keeps the pool at its size after a loss; the next call
    // to take that entry reconnects.
    void GiveBack(Connection connection) {
        {
            const std::lock_guard lock(mLock);
            mIdle.push_back(std::move(connection));
        }
        // Notified after the lock is released, so the woken thread does not run straight into a
        // held mutex.
        mReturned.notify_one();
    }

    // Runs `work` in one transaction on a live connection of the pool; any failure rolls it back and
    // becomes a Status. An operation of one statement runs it as a nontransaction: the statement is its
    // own transaction, committed (and flushed) before it answers, in one round trip instead of three.
    template <typename Transaction = pqxx::work, typename Work>
    Status Run(const char* what, Work work) {
        Connection connection = Take();
        Status done = RunOn<Transaction>(connection, what, work);
        // Reached after a failed call too, since RunOn reports database errors as a Status; a
        // connection that was not given back would shrink the pool for good.
        GiveBack(std::move(connection));
        return done;
    }

    // Takes the connection by reference because it may replace it with a new one or empty it, and
    // Run then puts the result back into the pool.
    template <typename Transaction, typename Work>
    Status RunOn(Connection& connection, const char* what, Work& work) {
        // Covers both an entry emptied by an earlier loss and one that is known to be closed. If
        // reconnecting fails, the old entry goes back as it was and the next call tries again.
        if (!connection || !connection->is_open()) {
            auto opened = Connect();
            if (!opened) {
                return opened.ToStatus();
            }
            connection = std::move(opened.Value());
        }
        try {
            Transaction transaction(*connection);
            if (Status done = work(transaction); !done) {
                // Returning before the commit destroys the transaction, which rolls a pqxx::work
                // back. A nontransaction has nothing to roll back: its statements already took
                // effect one by one.
                return done;
            }
            transaction.commit();
            return Status::Ok();
        } catch (const pqxx::broken_connection& failure) {
            // The transaction object was already destroyed when the exception left the try block,
            // so the connection can be dropped here. The work is not repeated; the caller gets the
            // error and a later call reconnects.
            connection.reset();
            return Status::Error(std::string("PostgreSQL connection lost while trying to ") + what + ": " +
                                 failure.what());
        } catch (const std::exception& failure) {
            // Other errors, such as a violated constraint, end only the transaction; the
            // connection stays in the pool for the next call.
            return Status::Error(std::string("PostgreSQL could not ") + what + ": " + failure.what());
        }
    }
};

PostgresStore::PostgresStore(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
// Defined here, after Impl, because unique_ptr needs the complete type to delete it.
PostgresStore::~PostgresStore() = default;

Result<std::unique_ptr<PostgresStore>> PostgresStore::Open(const std::string& url, std::size_t connections) {
    auto impl = std::make_unique<Impl>();
    impl->mUrl = url;
    // At least one connection, as Take would wait forever on an empty pool.
    impl->mConnections = std::max<std::size_t>(1, connections);
    try {
        // A plain connection instead of one from Connect, because the prepared statements name
        // tables that exist only after the migration. It closes at the end of the try block,
        // before the pool is filled.
        pqxx::connection migrating(url);
        if (Status migrated = impl->Migrate(migrating); !migrated) {
            return migrated;
        }
    } catch (const std::exception& failure) {
        return Result<std::unique_ptr<PostgresStore>>::Error(std::string("Cannot connect to PostgreSQL: ") +
                                                             failure.what());
    }
    // All connections are opened up front. If one fails, Open fails, and destroying impl closes
    // those already opened.
    for (std::size_t k = 0; k < impl->mConnections; ++k) {
        auto connection = impl->Connect();
        if (!connection) {
            return connection.ToStatus();
        }
        impl->mIdle.push_back(std::move(connection.Value()));
    }
    return std::unique_ptr<PostgresStore>(new PostgresStore(std::move(impl)));
}

// The number of calls that can be at the database at once; further callers wait in Take.
std::size_t PostgresStore::ParallelCalls() const {
    return mImpl->mConnections;
}

Result<LoginRecord> PostgresStore::LoginWithCustomId(const std::string& customIdDigest,
                                                     const std::string& displayName) {
    LoginRecord record;
    Status done = mImpl->Run("log in", [&](pqxx::work& work) {
        // On a known digest the insert does nothing and returns no row. If another login is just
        // inserting the same digest, the insert waits for that transaction to end, so two first
        // logins cannot make two accounts.
        const pqxx::result made = work.exec_prepared("insert_account", customIdDigest, displayName,
                                                     static_cast<std::int64_t>(std::time(nullptr)));
        if (!made.empty()) {
            record.mAccountId = made[0][0].as<std::int64_t>();
            record.mCreated = true;
            return Status::Ok();
        }
        const pqxx::result found = work.exec_prepared("find_account", customIdDigest);
        if (found.empty()) {
            return Status::Error("The account vanished while logging in.");
        }
        record.mAccountId = found[0][0].as<std::int64_t>();
        // An empty name keeps the stored one. The statement also skips a name that is unchanged,
        // so a repeated login writes no new row version.
        if (!displayName.empty()) {
            work.exec_prepared("set_name", displayName, record.mAccountId);
        }
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return record;
}

Status PostgresStore::SaveSession(const std::string& ticketDigest, AccountId account,
                                  std::int64_t expiresAt) {
    return mImpl->Run<pqxx::nontransaction>("save the session", [&](pqxx::transaction_base& work) {
        // A plain insert: a digest already stored or an account that does not exist breaks a
        // constraint and comes back as an error.
        work.exec_prepared("save_session", ticketDigest, account, expiresAt);
        return Status::Ok();
    });
}

Result<std::optional<AccountId>> PostgresStore::FindSession(const std::string& ticketDigest,
                                                            std::int64_t now) {
    std::optional<AccountId> account;
    Status done = mImpl->Run<pqxx::nontransaction>("look the session up", [&](pqxx::transaction_base& work) {
        // A session ends at its expiry second: one with expires_at 100 is found when now is 99 but
        // not when it is 100. An unknown and an expired ticket both give an empty optional, while
        // an error Status means that the lookup itself failed.
        const pqxx::result found = work.exec_prepared("find_session", ticketDigest, now);
        if (!found.empty()) {
            account = found[0][0].as<std::int64_t>();
        }
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return account;
}

// Removes at most `limit` sessions, which bounds the work of one call. A result equal to `limit`
// means that more may be left. The test is the exact opposite of the one in find_session, so a
// session that can still be found is not deleted.
Result<std::int64_t> PostgresStore::RemoveExpiredSessions(std::int64_t now, std::int64_t limit) {
    std::int64_t removed = 0;
    Status done = mImpl->Run<pqxx::nontransaction>("remove sessions", [&](pqxx::transaction_base& work) {
        removed =
            static_cast<std::int64_t>(work.exec_prepared("expire_sessions", now, limit).affected_rows());
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return removed;
}

Result<bool> PostgresStore::UpdateUserData(AccountId account,
                                           const std::vector<std::pair<std::string, std::string>>& values,
                                           bool isPublic, std::size_t maxKeys) {
    // Going over the budget makes the body return an error, so RunOn leaves before the commit and
    // the upserts are undone; UpdateWithinKeyBudget then turns that error into false.
    return UpdateWithinKeyBudget([&](auto body) { return mImpl->Run("store user data", body); },
                                 [&](pqxx::work& work) -> Result<std::size_t> {
                                     // Values are written before the keys are counted, so
                                     // replacing a key does not use up budget. An account with 3
                                     // keys that sends one of them and one new key holds 4, which
                                     // passes when maxKeys is 4. For a key listed twice the later
                                     // value stays.
                                     for (const auto& [key, value] : values) {
                                         work.exec_prepared("upsert_data", account, key,
                                                            pqxx::binarystring(value), isPublic);
                                     }
                                     return static_cast<std::size_t>(
                                         work.exec_prepared("count_data", account)[0][0].as<std::int64_t>());
                                 },
                                 maxKeys);
}

Result<UserData> PostgresStore::ReadUserData(AccountId account, const std::vector<std::string>& keys,
                                             bool publicOnly) {
    UserData data;
    Status done = mImpl->Run<pqxx::nontransaction>("read user data", [&](pqxx::transaction_base& work) {
        for (const auto& row : work.exec_prepared("read_data", account, ArrayLiteral(keys))) {
            const bool isPublic = row[2].as<bool>();
            // A private value is left out just like a key that does not exist, so a publicOnly
            // caller sees no difference between the two.
            if (isPublic || !publicOnly) {
                // The column is BYTEA, so the value is read as bytes; this keeps a NUL inside it
                // intact.
                data[row[0].as<std::string>()] = StoredValue{pqxx::binarystring(row[1]).str(), isPublic};
            }
        }
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return data;
}

Result<bool> PostgresStore::AccountExists(AccountId account) {
    bool exists = false;
    Status done = mImpl->Run<pqxx::nontransaction>("look the account up", [&](pqxx::transaction_base& work) {
        // A missing account is an ordinary false; only a failed query gives an error.
        exists = !work.exec_prepared("account_exists", account).empty();
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return exists;
}

Status PostgresStore::UpdateStatistics(AccountId account,
                                       const std::vector<std::pair<std::string, std::int64_t>>& values) {
    // All values go into one transaction, so a failure on one leaves every statistic as it was.
    // Each value replaces the stored one, and for a name listed twice the later value stays.
    return mImpl->Run("store statistics", [&](pqxx::work& work) {
        for (const auto& [name, value] : values) {
            work.exec_prepared("upsert_statistic", name, account, value);
        }
        return Status::Ok();
    });
}

Result<std::vector<LeaderboardRow>> PostgresStore::LeaderboardAround(const std::string& statistic,
                                                                     AccountId account,
                                                                     std::size_t maxCount) {
    std::vector<LeaderboardRow> rows;
    Status done = mImpl->Run<pqxx::nontransaction>("read the leaderboard", [&](pqxx::transaction_base& work) {
        if (maxCount == 0) {
            return Status::Ok();
        }
        // All the other rows may lie on one side of the player, so each side has to offer up to
        // maxCount - 1. With maxCount 5 each of the four reads returns at most 4 rows; with
        // maxCount 1 they return none and only the player's own row is left.
        const std::size_t others = maxCount - 1;
        const pqxx::result found =
            work.exec_prepared("around", statistic, account, static_cast<std::int64_t>(others));
        // Part 0 is the player's own row and sorts first. Without a value in this statistic the
        // comparisons with it match nothing either, and the result is an empty list, not an error.
        if (found.empty() || found[0][0].as<int>() != 0) {
            return Status::Ok();
        }
        const LeaderboardRow self{account, found[0][2].as<std::string>(), found[0][3].as<std::int64_t>()};
        std::vector<LeaderboardRow> before;
        std::vector<LeaderboardRow> after;
        for (const auto& row : found) {
            const int part = row[0].as<int>();
            // Parts 1 and 2 rank before the player, parts 3 and 4 after. Rows arrive nearest first
            // with ties ahead of other values, so cutting a side at `others` drops the farthest:
            // with 4 allowed, 3 ties and 4 higher values keep the 3 ties and the nearest higher
            // value.
            std::vector<LeaderboardRow>& side = part <= 2 ? before : after;
            if (part != 0 && side.size() < others) {
                side.push_back(
                    {row[1].as<std::int64_t>(), row[2].as<std::string>(), row[3].as<std::int64_t>()});
            }
        }
        rows = LeaderboardWindow(before, self, after, maxCount);
        return Status::Ok();
    });
    if (!done) {
        return done;
    }
    return rows;
}

Status PostgresStore::SetConfig(const std::string& key, const std::string& value) {
    return mImpl->Run<pqxx::nontransaction>("store the setting", [&](pqxx::transaction_base& work) {
        // Creates the key or replaces its value.
        work.exec_prepared("set_config", key, value);
        return Status::Ok();
    });
}

Result<ConfigValues> PostgresStore::ReadConfig() {
    ConfigValues values;
    Status done =
        mImpl->Run<pqxx::nontransaction>("read the configuration", [&](pqxx::transaction_base& work) {
            for (const auto& row : work.exec_prepared("read_config")) {
                values[row[0].as<std::string>()] = row[1].as<std::string>();
            }
            return Status::Ok();
        });
    if (!done) {
        return done;
    }
    return values;
}

Status PostgresStore::SeedAccounts(const std::string& statistic, std::int64_t count) {
    // One statement per batch, the values made by the database, instead of a round trip per account.
    constexpr std::int64_t kBatch = 100000;
    // Each batch is a transaction of its own, so batches stored before a failure stay. A count of
    // zero or less does nothing. Seeding the same statistic again fails, because the made digests
    // repeat and must be unique.
    for (std::int64_t first = 0; first < count; first += kBatch) {
        // Inclusive, as generate_series includes both ends: a count of 250000 gives 0 to 99999,
        // 100000 to 199999 and 200000 to 249999.
        const std::int64_t last = std::min(count, first + kBatch) - 1;
        if (Status seeded = mImpl->Run("seed accounts",
                                       [&](pqxx::work& work) {
                                           // The hash of a name may be negative, and so may its
                                           // remainder; adding 1000000 and taking the remainder
                                           // again brings each value into 0 to 999999, so -5
                                           // becomes 999995.
                                           work.exec_prepared("seed", statistic, first, last);
                                           return Status::Ok();
                                       });
            !seeded) {
            return seeded;
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Storage
