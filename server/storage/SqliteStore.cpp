/*
 * Keeps accounts, sessions, user data, statistics and settings in one SQLite database file in WAL
 * mode. Open configures the request connection, applies the migrations, prepares the statements
 * and then starts a second connection with a checkpoint thread. Store calls bind and step prepared
 * statements on the request connection, while the session sweep and the thread's checkpoints use
 * the second. Writes from either connection pass one gate, and each commit on the request
 * connection reports the log's length, which decides when the thread wakes. Reads take no lock
 * here, so calls on the request connection must come one at a time.
 */
#include "storage/SqliteStore.h"

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <string_view>
#include <thread>

#include "storage/KeyBudget.h"
#include "storage/LeaderboardWindow.h"
#include "storage/Migrations.h"
#include "storage/ThreadPriority.h"

namespace Qel::Kestrav::Vantora::Storage {

namespace {

using Platform::Result;
using Platform::Status;

// A prepared statement, reset and cleared before each use so that no value of one call leaks into the next.
class Statement {
public:
    Statement() = default;
    // Finalizing a null statement does nothing, so a Statement that was never prepared, or failed
    // to prepare, may be destroyed as well.
    ~Statement() { sqlite3_finalize(mStatement); }
    // The object owns the handle; a copy would finalize it a second time.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Meant to be called once per object: a second call would overwrite the handle without
    // finalizing the first. The length is passed along, so the text needs no terminating zero, and
    // only the first SQL statement in it is compiled.
    Status Prepare(sqlite3* db, std::string_view sql) {
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                               &mStatement, nullptr) != SQLITE_OK) {
            return Status::Error(std::string("SQLite could not prepare a statement: ") + sqlite3_errmsg(db));
        }
        return Status::Ok();
    }

    // Each use begins here, with the Bind calls chained in the order of the question marks in the
    // SQL. It returns the same object and not a fresh cursor, so starting a statement again drops
    // the row it was standing on.
    Statement& Start() {
        sqlite3_reset(mStatement);
        sqlite3_clear_bindings(mStatement);
        mNext = 1;
        return *this;
    }
    Statement& Bind(std::string_view text) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes at once, so a temporary string, such as the
        // name built while seeding, may die before the statement runs.
        sqlite3_bind_text(mStatement, mNext++, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(std::int64_t value) {
        sqlite3_bind_int64(mStatement, mNext++, value);
        return *this;
    }
    // Ends a read early, so that no read transaction stays open and holds the log back from checkpoints.
    void Finish() { sqlite3_reset(mStatement); }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(mStatement); }
    // Columns count from 0, whereas bound parameters count from 1. The value is there only while
    // the statement stands on a row, so it is read before Finish.
    std::int64_t Int(int column) const { return sqlite3_column_int64(mStatement, column); }
    // A NULL column reads as an empty string. The length comes from SQLite and not from a search
    // for a terminator, so text with zero bytes inside is kept whole; the returned copy outlives
    // the next step or reset.
    std::string Text(int column) const {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(mStatement, column));
        return text == nullptr ? std::string() : std::string(text, sqlite3_column_bytes(mStatement, column));
    }

private:
    sqlite3_stmt* mStatement = nullptr;
    // Index of the next parameter to bind; SQLite numbers them from 1.
    int mNext = 1;
};

// Spreads seeded values over 0..999999 with many ties, as real scores have.
std::int64_t SeedValue(std::int64_t index) {
    // The arithmetic is unsigned, so overflow wraps in a defined way. The same index gives the
    // same value on every run; index 0, for example, gives 607535.
    auto bits = static_cast<std::uint64_t>(index) + 0x9E3779B97F4A7C15ull;
    bits = (bits ^ (bits >> 30)) * 0xBF58476D1CE4E5B9ull;
    bits = (bits ^ (bits >> 27)) * 0x94D049BB133111EBull;
    return static_cast<std::int64_t>((bits ^ (bits >> 31)) % 1000000);
}

// The log is copied into the database by a connection of its own on a thread of its own once it holds
// this many pages, so that no request waits for a checkpoint.
constexpr int kCheckpointPages = 4000;
// The bound on the log, should that thread fall behind: from this size on, the request connection
// checkpoints itself.
constexpr int kMostLogPages = 10 * kCheckpointPages;
// A reset log is cut back to this size.
constexpr std::int64_t kLogSizeLimitBytes = 64 * 1024 * 1024;
constexpr std::chrono::seconds kCheckpointInterval{1};

}  // namespace

// Holds both connections, their statements and the checkpoint thread. Locks are taken in the order
// mMaintenanceLock, mWriteGate, mCheckpointLock where they nest; the thread lets go of
// mCheckpointLock before it takes the other two, which keeps the order free of cycles.
struct SqliteStore::Impl {
    sqlite3* mDb = nullptr;
    // Checkpoints and the session sweep, each under mMaintenanceLock, beside the request connection.
    sqlite3* mMaintenance = nullptr;
    // Both connections are opened without SQLite's own mutex, so this lock is what keeps the sweep
    // and the checkpoint thread from using mMaintenance at the same time.
    std::mutex mMaintenanceLock;
    // Held by every write: the request connection's, a batch of the sweep, and the last step of a
    // checkpoint. A writer that finds it taken sleeps until it is free, instead of SQLite's polling.
    std::mutex mWriteGate;
    // Log length after the latest commit on the request connection, or 0 once a checkpoint round
    // has ended. Atomic because the checkpoint thread reads it without holding the write gate.
    std::atomic<int> mLogPages{0};
    Statement mSweepSessions;
    // Guards mLogIsLong and mStopping, the two conditions the checkpoint thread waits for.
    std::mutex mCheckpointLock;
    std::condition_variable mCheckpointWanted;
    bool mLogIsLong = false;
    bool mStopping = false;
    std::thread mCheckpointer;
    Statement mBegin, mCommit, mRollback;
    Statement mFindAccount, mInsertAccount, mSetName;
    Statement mSaveSession, mFindSession;
    Statement mUpsertData, mCountData, mReadData, mAccountExists;
    Statement mUpsertStatistic, mOwnValue, mSameBefore, mHigher, mSameAfter, mLower;
    Statement mSetConfig, mReadConfig;

    // The thread must be joined before the connections close, because it may be in the middle of a
    // checkpoint on mMaintenance. It is not joinable when Open failed before starting it, and then
    // only the closing remains, which does nothing for a null handle.
    ~Impl() {
        if (mCheckpointer.joinable()) {
            {
                // The flag is set under the lock so that the thread cannot test it, find it false
                // and fall asleep just after the notification has passed.
                const std::lock_guard lock(mCheckpointLock);
                mStopping = true;
            }
            mCheckpointWanted.notify_one();
            mCheckpointer.join();
        }
        // close_v2 waits for the statements, finalized after this body.
        sqlite3_close_v2(mMaintenance);
        sqlite3_close_v2(mDb);
    }

    // Called by SQLite on the request connection after each commit, with the log's length in pages.
    static int OnCommit(void* self, sqlite3* db, const char* name, int pages) {
        // SQLite hands back the pointer given when the hook was installed. The commit that led
        // here still holds mWriteGate, so the page count is not written by two threads at once.
        auto& impl = *static_cast<Impl*>(self);
        impl.mLogPages = pages;
        // With the limits above, a commit that leaves 3999 pages wakes nobody, one that leaves
        // 4000 wakes the thread, and from 40000 on the commit itself does the copying. The
        // checkpoint is passive, so it does not wait for readers.
        if (pages >= kMostLogPages) {
            sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        } else if (pages >= kCheckpointPages) {
            {
                const std::lock_guard lock(impl.mCheckpointLock);
                impl.mLogIsLong = true;
            }
            impl.mCheckpointWanted.notify_one();
        }
        // The hook's result becomes the result of the statement that committed, so an error
        // returned here would make a commit that has already happened look failed.
        return SQLITE_OK;
    }

    // A passive checkpoint copies what it can without waiting for the request connection, and the log
    // starts over at the next commit once all of it was copied. Commits go on meanwhile and add to the
    // log, so two rounds of copying and flushing beside the requests leave only the pages of the last
    // moments, which are copied with writes held for that moment (about a millisecond where a whole
    // checkpoint holds them for ten).
    void CheckpointUntilStopped() {
        LowerToIdlePriority();
        std::unique_lock lock(mCheckpointLock);
        while (!mStopping) {
            // Wakes early for a long log or for shutdown, and otherwise once a second, so a log of
            // only a few pages is copied soon too. A wake-up with no commit since the last round
            // finds mLogPages at 0 and goes back to waiting.
            mCheckpointWanted.wait_for(lock, kCheckpointInterval, [this] { return mStopping || mLogIsLong; });
            mLogIsLong = false;
            if (mStopping || mLogPages == 0) {
                continue;
            }
            // Released for the whole checkpoint: OnCommit takes this lock while it holds the write
            // gate, so keeping it would stall commits and, once this thread asks for the gate,
            // deadlock with them.
            lock.unlock();
            {
                const std::lock_guard maintenance(mMaintenanceLock);
                for (int round = 0; round < 2; ++round) {
                    sqlite3_wal_checkpoint_v2(mMaintenance, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                              nullptr);
                    SyncFiles();
                }
                // Declared before the gate, so it is destroyed after it: it covers the whole time
                // in which this thread keeps writers waiting.
                const NormalPriority holdingWritesBack;
                const std::lock_guard gate(mWriteGate);
                sqlite3_wal_checkpoint_v2(mMaintenance, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
                // Reset while the gate is still held. A commit cannot slip in between the last
                // copy and this line, so the count of a newer commit is never overwritten with 0.
                mLogPages = 0;
            }
            lock.lock();
        }
    }

    // Flushes what the checkpoint copied into the database, and the log written since, to the disk. A
    // checkpoint that copies everything does so itself, and then has little left to flush.
    void SyncFiles() {
        for (const int which : {SQLITE_FCNTL_FILE_POINTER, SQLITE_FCNTL_JOURNAL_POINTER}) {
            sqlite3_file* file = nullptr;
            // A file that is not open has null pMethods, and calling xSync through it would crash.
            // In WAL mode the journal pointer leads to the log file.
            if (sqlite3_file_control(mMaintenance, "main", which, &file) == SQLITE_OK && file != nullptr &&
                file->pMethods != nullptr) {
                file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
            }
        }
    }

    // The last step of opening. The hook and the thread come after everything here that can return
    // an error, so a failed open leaves no thread behind, and the migrations have already created
    // the table that the sweep statement names.
    Status OpenMaintenance(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &mMaintenance, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            return Status::Error(std::string("SQLite could not open a second connection: ") +
                                 (mMaintenance ? sqlite3_errmsg(mMaintenance) : "out of memory"));
        }
        sqlite3_busy_timeout(mMaintenance, 5000);
        // The inner SELECT carries the LIMIT because a plain DELETE accepts one only in specially
        // built SQLite libraries. It bounds how long one sweep holds the write gate.
        if (Status prepared = mSweepSessions.Prepare(mMaintenance,
                                                     "DELETE FROM sessions WHERE rowid IN (SELECT rowid FROM "
                                                     "sessions WHERE expires_at <= ? LIMIT ?)");
            !prepared) {
            return prepared;
        }
        // SQLite keeps a single hook per connection, and its automatic checkpoint uses the same
        // place. Setting wal_autocheckpoint on mDb after this line would silently replace
        // OnCommit. The hook and the thread keep the address of this Impl, which stays put when
        // the unique_ptr owning it is moved.
        sqlite3_wal_hook(mDb, &Impl::OnCommit, this);
        mCheckpointer = std::thread([this] { CheckpointUntilStopped(); });
        return Status::Ok();
    }

    // Appends the latest message of the request connection, so it must be called before anything
    // else runs on mDb. Errors of mMaintenance are not visible here, which is why the sweep builds
    // its own text.
    Status Error(std::string_view what) const {
        return Status::Error(std::string(what) + ": " + sqlite3_errmsg(mDb));
    }
    // Runs all statements in the text, one after another, and stops at the first that fails. It
    // discards rows, so it suits settings and schema changes and not queries.
    Status Exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(mDb, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            Status failed = Status::Error(std::string("SQLite failed: ") + (message ? message : "?"));
            // SQLite allocated the message, so its own function must free it, after the text has
            // been copied into the Status.
            sqlite3_free(message);
            return failed;
        }
        return Status::Ok();
    }
    // For statements that give no rows: a returned row counts as a failure too.
    Status Done(Statement& statement, std::string_view what) {
        return statement.Step() == SQLITE_DONE ? Status::Ok() : Error(what);
    }
    Status Begin() { return Done(mBegin.Start(), "SQLite could not begin a transaction"); }
    Status Commit() { return Done(mCommit.Start(), "SQLite could not commit"); }
    // The result is ignored on purpose: after some errors SQLite has already rolled back by
    // itself, and the ROLLBACK then fails with nothing left to undo.
    void Rollback() { mRollback.Start().Step(); }

    // Runs `work` in one write transaction, committed only when it succeeds.
    template <typename Work>
    Status InTransaction(Work work) {
        // Taken before BEGIN, so writers inside this process queue here and not at the database
        // lock. The mutex is not recursive: `work` must not call SaveSession, SetConfig or
        // InTransaction, or it would wait for itself.
        const std::lock_guard gate(mWriteGate);
        if (Status begun = Begin(); !begun) {
            return begun;
        }
        // The error text is already built inside the returned Status, so the rollback that follows
        // cannot replace it with a message of its own.
        Status done = work();
        if (!done) {
            Rollback();
            return done;
        }
        // A failed COMMIT can leave the transaction open, and the next BEGIN would then fail;
        // hence the rollback here as well.
        if (Status committed = Commit(); !committed) {
            Rollback();
            return committed;
        }
        return Status::Ok();
    }

    // Brings the schema up to date, skipping versions already recorded. It runs after
    // PrepareTransactions, whose statements InTransaction needs, and before PrepareAll.
    Status Migrate() {
        if (Status made = Exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
            !made) {
            return made;
        }
        Statement applied;
        if (Status prepared = applied.Prepare(mDb, "SELECT 1 FROM schema_migrations WHERE version = ?");
            !prepared) {
            return prepared;
        }
        Statement record;
        if (Status prepared = record.Prepare(mDb, "INSERT INTO schema_migrations (version) VALUES (?)");
            !prepared) {
            return prepared;
        }
        for (const Migration& migration : SqliteMigrations()) {
            if (applied.Start().Bind(migration.mVersion).Step() == SQLITE_ROW) {
                continue;
            }
            // The change and its version row commit together. If the third of three migrations
            // fails, the first two stay recorded and the next open resumes at the third. The SQL
            // of a migration must not begin or commit a transaction itself, as it already runs
            // inside one.
            Status step = InTransaction([&]() -> Status {
                if (Status ran = Exec(std::string(migration.mSql)); !ran) {
                    return ran;
                }
                return Done(record.Start().Bind(migration.mVersion), "SQLite could not record a migration");
            });
            if (!step) {
                return Status::Error("Migration " + std::to_string(migration.mVersion) +
                                     " failed: " + step.Message());
            }
        }
        return Status::Ok();
    }

    // Kept apart from PrepareAll because these three name no table and the migrations already need
    // them. BEGIN IMMEDIATE takes the write lock at the start, so a transaction that reads first
    // and writes later, such as a login, cannot be refused the lock halfway.
    Status PrepareTransactions() {
        const std::pair<Statement*, std::string_view> statements[] = {
            {&mBegin, "BEGIN IMMEDIATE"},
            {&mCommit, "COMMIT"},
            {&mRollback, "ROLLBACK"},
        };
        for (const auto& [statement, sql] : statements) {
            if (Status prepared = statement->Prepare(mDb, sql); !prepared) {
                return prepared;
            }
        }
        return Status::Ok();
    }

    // After the migrations: the statements name their tables.
    Status PrepareAll() {
        // The order of the question marks is the order in which callers must bind, and the order
        // of the columns is what Int and Text index; a change to either needs the matching change
        // at the call. The rank order is value descending, then account id ascending.
        const std::pair<Statement*, std::string_view> statements[] = {
            {&mFindAccount, "SELECT id FROM accounts WHERE custom_id_digest = ?"},
            {&mInsertAccount,
             "INSERT INTO accounts (custom_id_digest, display_name, created_at) VALUES (?, ?, ?)"},
            {&mSetName, "UPDATE accounts SET display_name = ? WHERE id = ? AND display_name <> ?"},
            {&mSaveSession, "INSERT INTO sessions (ticket_digest, account_id, expires_at) VALUES (?, ?, ?)"},
            {&mFindSession, "SELECT account_id FROM sessions WHERE ticket_digest = ? AND expires_at > ?"},
            {&mUpsertData,
             "INSERT INTO user_data (account_id, key, value, is_public) VALUES (?, ?, ?, ?) "
             "ON CONFLICT (account_id, key) DO UPDATE SET value = excluded.value, "
             "is_public = excluded.is_public"},
            {&mCountData, "SELECT count(*) FROM user_data WHERE account_id = ?"},
            {&mReadData, "SELECT value, is_public FROM user_data WHERE account_id = ? AND key = ?"},
            {&mAccountExists, "SELECT 1 FROM accounts WHERE id = ?"},
            {&mUpsertStatistic,
             "INSERT INTO statistics (name, account_id, value) VALUES (?, ?, ?) "
             "ON CONFLICT (name, account_id) DO UPDATE SET value = excluded.value"},
            {&mOwnValue,
             "SELECT s.value, a.display_name FROM statistics s JOIN accounts a ON a.id = s.account_id "
             "WHERE s.name = ? AND s.account_id = ?"},
            // Each neighbour query walks the rank index in one direction from the caller's place.
            {&mSameBefore,
             "SELECT s.account_id, a.display_name, s.value FROM statistics s "
             "JOIN accounts a ON a.id = s.account_id WHERE s.name = ? AND s.value = ? "
             "AND s.account_id < ? ORDER BY s.account_id DESC LIMIT ?"},
            {&mHigher,
             "SELECT s.account_id, a.display_name, s.value FROM statistics s "
             "JOIN accounts a ON a.id = s.account_id WHERE s.name = ? AND s.value > ? "
             "ORDER BY s.value ASC, s.account_id DESC LIMIT ?"},
            {&mSameAfter,
             "SELECT s.account_id, a.display_name, s.value FROM statistics s "
             "JOIN accounts a ON a.id = s.account_id WHERE s.name = ? AND s.value = ? "
             "AND s.account_id > ? ORDER BY s.account_id ASC LIMIT ?"},
            {&mLower,
             "SELECT s.account_id, a.display_name, s.value FROM statistics s "
             "JOIN accounts a ON a.id = s.account_id WHERE s.name = ? AND s.value < ? "
             "ORDER BY s.value DESC, s.account_id ASC LIMIT ?"},
            {&mSetConfig,
             "INSERT INTO title_config (key, value) VALUES (?, ?) "
             "ON CONFLICT (key) DO UPDATE SET value = excluded.value"},
            {&mReadConfig, "SELECT key, value FROM title_config ORDER BY key"},
        };
        for (const auto& [statement, sql] : statements) {
            if (Status prepared = statement->Prepare(mDb, sql); !prepared) {
                return prepared;
            }
        }
        return Status::Ok();
    }

    // Appends rows until `rows` holds `limit` in total, counting those from an earlier call. With
    // a limit of 2 and one row already present, it takes at most one more.
    Status CollectRows(Statement& statement, std::vector<LeaderboardRow>& rows, std::size_t limit) {
        // Starts as SQLITE_ROW so that a list that is already full, where Step is never called,
        // counts as success.
        int code = SQLITE_ROW;
        while (rows.size() < limit && (code = statement.Step()) == SQLITE_ROW) {
            rows.push_back({statement.Int(0), statement.Text(1), statement.Int(2)});
        }
        // Also needed when the limit stopped the loop, since the statement then still stands on a
        // row. After a failed step the reset reports the same error again, so the message read
        // below still fits.
        statement.Finish();
        return code == SQLITE_ROW || code == SQLITE_DONE ? Status::Ok()
                                                         : Error("SQLite could not read the leaderboard");
    }
};

SqliteStore::SqliteStore(std::unique_ptr<Impl> impl) : mImpl(std::move(impl)) {}
SqliteStore::~SqliteStore() = default;

// Each step runs only if the one before succeeded, and their order matters: settings, transaction
// statements, migrations, remaining statements, second connection. On failure the Impl is
// destroyed on return and closes whatever was opened.
Result<std::unique_ptr<SqliteStore>> SqliteStore::Open(const std::filesystem::path& file,
                                                       bool syncEveryCommit) {
    auto impl = std::make_unique<Impl>();
    if (sqlite3_open_v2(file.c_str(), &impl->mDb,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and the message is read from
        // it; the handle is null only when memory ran out.
        return Result<std::unique_ptr<SqliteStore>>::Error(
            "Cannot open the database file " + file.string() + ": " +
            (impl->mDb ? sqlite3_errmsg(impl->mDb) : "out of memory"));
    }
    // Waits up to five seconds for a lock held elsewhere, such as by another process; the write
    // gate covers only writers in this one.
    sqlite3_busy_timeout(impl->mDb, 5000);
    // NORMAL in WAL mode writes each commit to the log before returning; FULL also flushes it to the disk.
    const std::string pragmas =
        "PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON; PRAGMA wal_autocheckpoint = 0; "
        "PRAGMA cache_size = -65536; PRAGMA mmap_size = 268435456; "
        "PRAGMA journal_size_limit = " +
        std::to_string(kLogSizeLimitBytes) + "; " +
        (syncEveryCommit ? "PRAGMA synchronous = FULL;" : "PRAGMA synchronous = NORMAL;");
    Status ready = impl->Exec(pragmas);
    if (ready) {
        ready = impl->PrepareTransactions();
    }
    if (ready) {
        ready = impl->Migrate();
    }
    if (ready) {
        ready = impl->PrepareAll();
    }
    if (ready) {
        ready = impl->OpenMaintenance(file);
    }
    if (!ready) {
        return Result<std::unique_ptr<SqliteStore>>::Error("Database " + file.string() + ": " +
                                                           ready.Message());
    }
    return std::unique_ptr<SqliteStore>(new SqliteStore(std::move(impl)));
}

std::size_t SqliteStore::ParallelCalls() const {
    // The request connection has no mutex and its statements are shared by all calls, so two calls
    // at once could rebind or reset each other's statement.
    return 1;
}

Result<LoginRecord> SqliteStore::LoginWithCustomId(const std::string& customIdDigest,
                                                   const std::string& displayName) {
    LoginRecord record;
    Impl& db = *mImpl;
    // Lookup and insert share one write transaction, so another connection to the same file cannot
    // create the same account in between.
    Status done = db.InTransaction([&]() -> Status {
        Statement& find = db.mFindAccount.Start().Bind(customIdDigest);
        if (const int code = find.Step(); code == SQLITE_ROW) {
            record.mAccountId = find.Int(0);
            // Ends the read before the update below; the id has already been copied out.
            find.Finish();
        } else if (code != SQLITE_DONE) {
            return db.Error("SQLite could not look the account up");
        } else {
            if (Status inserted = db.Done(db.mInsertAccount.Start()
                                              .Bind(customIdDigest)
                                              .Bind(displayName)
                                              .Bind(static_cast<std::int64_t>(std::time(nullptr))),
                                          "SQLite could not create the account");
                !inserted) {
                return inserted;
            }
            // Must directly follow the insert: it gives the rowid of the latest insert on this
            // connection, which serves as the account id.
            record.mAccountId = sqlite3_last_insert_rowid(db.mDb);
            record.mCreated = true;
            return Status::Ok();
        }
        // An empty name on a later login keeps the stored one. A new account, by contrast, stores
        // the name as given, even when it is empty.
        if (displayName.empty()) {
            return Status::Ok();
        }
        // The name is bound twice, as the new value and for the comparison. Logging in with an
        // unchanged name therefore touches no row.
        return db.Done(db.mSetName.Start().Bind(displayName).Bind(record.mAccountId).Bind(displayName),
                       "SQLite could not set the display name");
    });
    if (!done) {
        return done;
    }
    return record;
}

Status SqliteStore::SaveSession(const std::string& ticketDigest, AccountId account, std::int64_t expiresAt) {
    // A single statement is a transaction of its own, so the gate is enough and no BEGIN is
    // needed.
    const std::lock_guard gate(mImpl->mWriteGate);
    return mImpl->Done(mImpl->mSaveSession.Start().Bind(ticketDigest).Bind(account).Bind(expiresAt),
                       "SQLite could not save the session");
}

// An unknown ticket and an expired one both give an empty optional. A session with expiresAt 100
// is found at 99 but not at 100, the moment from which the sweep may delete it.
Result<std::optional<AccountId>> SqliteStore::FindSession(const std::string& ticketDigest, std::int64_t now) {
    Statement& find = mImpl->mFindSession.Start().Bind(ticketDigest).Bind(now);
    const int code = find.Step();
    if (code == SQLITE_ROW) {
        const AccountId account = find.Int(0);
        find.Finish();
        return std::optional<AccountId>(account);
    }
    if (code == SQLITE_DONE) {
        return std::optional<AccountId>();
    }
    return mImpl->Error("SQLite could not look the session up");
}

// Works on the second connection only, so it may run beside a request. It removes at most `limit`
// rows and returns how many went; a result equal to `limit` means that more may remain.
Result<std::int64_t> SqliteStore::RemoveExpiredSessions(std::int64_t now, std::int64_t limit) {
    const std::lock_guard lock(mImpl->mMaintenanceLock);
    const NormalPriority holdingWritesBack;
    const std::lock_guard gate(mImpl->mWriteGate);
    if (mImpl->mSweepSessions.Start().Bind(now).Bind(limit).Step() != SQLITE_DONE) {
        return Status::Error(std::string("SQLite could not remove sessions: ") +
                             sqlite3_errmsg(mImpl->mMaintenance));
    }
    return static_cast<std::int64_t>(sqlite3_changes64(mImpl->mMaintenance));
}

Result<bool> SqliteStore::UpdateUserData(AccountId account,
                                         const std::vector<std::pair<std::string, std::string>>& values,
                                         bool isPublic, std::size_t maxKeys) {
    Impl& db = *mImpl;
    return UpdateWithinKeyBudget(
        [&](auto body) { return db.InTransaction(body); },
        [&]() -> Result<std::size_t> {
            // A key that occurs twice in `values` ends with the later value, and `isPublic`
            // applies to each key written, including keys stored before with the other setting.
            for (const auto& [key, value] : values) {
                if (Status stored = db.Done(db.mUpsertData.Start().Bind(account).Bind(key).Bind(value).Bind(
                                                static_cast<std::int64_t>(isPublic ? 1 : 0)),
                                            "SQLite could not store user data");
                    !stored) {
                    return stored;
                }
            }
            // Counted after the writes and inside the same transaction, so overwritten keys are
            // not counted twice: with 9 keys stored, one overwritten and one new give 10.
            Statement& count = db.mCountData.Start().Bind(account);
            if (count.Step() != SQLITE_ROW) {
                return db.Error("SQLite could not count user data");
            }
            const auto held = static_cast<std::size_t>(count.Int(0));
            count.Finish();
            return held;
        },
        maxKeys);
}

// Missing keys are left out of the result, and so are private ones when `publicOnly` is set, so
// the caller cannot tell the two apart.
Result<UserData> SqliteStore::ReadUserData(AccountId account, const std::vector<std::string>& keys,
                                           bool publicOnly) {
    UserData data;
    for (const std::string& key : keys) {
        Statement& read = mImpl->mReadData.Start().Bind(account).Bind(key);
        const int code = read.Step();
        if (code == SQLITE_ROW) {
            const bool isPublic = read.Int(1) != 0;
            if (isPublic || !publicOnly) {
                data[key] = StoredValue{read.Text(0), isPublic};
            }
            read.Finish();
        } else if (code != SQLITE_DONE) {
            return mImpl->Error("SQLite could not read user data");
        }
    }
    return data;
}

Result<bool> SqliteStore::AccountExists(AccountId account) {
    Statement& exists = mImpl->mAccountExists.Start().Bind(account);
    const int code = exists.Step();
    exists.Finish();
    if (code == SQLITE_ROW || code == SQLITE_DONE) {
        return code == SQLITE_ROW;
    }
    return mImpl->Error("SQLite could not look the account up");
}

Status SqliteStore::UpdateStatistics(AccountId account,
                                     const std::vector<std::pair<std::string, std::int64_t>>& values) {
    Impl& db = *mImpl;
    // All values are stored or none. A new value replaces the old one even when it is lower.
    return db.InTransaction([&]() -> Status {
        for (const auto& [name, value] : values) {
            if (Status stored = db.Done(db.mUpsertStatistic.Start().Bind(name).Bind(account).Bind(value),
                                        "SQLite could not store a statistic");
                !stored) {
                return stored;
            }
        }
        return Status::Ok();
    });
}

// Collects neighbours on both sides of the caller, nearest first. Take scores 5:90, 2:70, 4:70,
// 7:70 and 3:50 as account:value. For account 4 and maxCount 3, `before` becomes 2, 5 and `after`
// becomes 7, 3. An account without this statistic gets an empty list.
Result<std::vector<LeaderboardRow>> SqliteStore::LeaderboardAround(const std::string& statistic,
                                                                   AccountId account, std::size_t maxCount) {
    Impl& db = *mImpl;
    Statement& own = db.mOwnValue.Start().Bind(statistic).Bind(account);
    const int code = own.Step();
    if (code == SQLITE_DONE || maxCount == 0) {
        return std::vector<LeaderboardRow>();
    }
    if (code != SQLITE_ROW) {
        return db.Error("SQLite could not read the caller's statistic");
    }
    const LeaderboardRow self{account, own.Text(1), own.Int(0)};
    own.Finish();
    // The caller takes one place. Each side is still read up to all the others, since the opposite
    // side may have too few rows; the subtraction cannot wrap because maxCount 0 has returned
    // above.
    const std::size_t others = maxCount - 1;
    const auto limit = static_cast<std::int64_t>(others);
    std::vector<LeaderboardRow> before;
    std::vector<LeaderboardRow> after;
    // A braced list is evaluated from left to right, so ties enter each list before rows further
    // away. All four queries have run by the time the loop looks for the first error.
    for (Status step : {
             db.CollectRows(
                 db.mSameBefore.Start().Bind(statistic).Bind(self.mValue).Bind(account).Bind(limit), before,
                 others),
             db.CollectRows(db.mHigher.Start().Bind(statistic).Bind(self.mValue).Bind(limit), before, others),
             db.CollectRows(db.mSameAfter.Start().Bind(statistic).Bind(self.mValue).Bind(account).Bind(limit),
                            after, others),
             db.CollectRows(db.mLower.Start().Bind(statistic).Bind(self.mValue).Bind(limit), after, others),
         }) {
        if (!step) {
            return step;
        }
    }
    return LeaderboardWindow(before, self, after, maxCount);
}

Status SqliteStore::SetConfig(const std::string& key, const std::string& value) {
    const std::lock_guard gate(mImpl->mWriteGate);
    return mImpl->Done(mImpl->mSetConfig.Start().Bind(key).Bind(value), "SQLite could not store the setting");
}

Result<ConfigValues> SqliteStore::ReadConfig() {
    ConfigValues values;
    Statement& read = mImpl->mReadConfig.Start();
    int code = SQLITE_ROW;
    // Reading on to SQLITE_DONE ends the read by itself, so no Finish is needed.
    while ((code = read.Step()) == SQLITE_ROW) {
        values[read.Text(0)] = read.Text(1);
    }
    if (code != SQLITE_DONE) {
        return mImpl->Error("SQLite could not read the configuration");
    }
    return values;
}

Status SqliteStore::SeedAccounts(const std::string& statistic, std::int64_t count) {
    Impl& db = *mImpl;
    constexpr std::int64_t kBatch = 50000;
    // Each batch commits by itself and frees the write gate in between. A count of 120000 gives
    // batches starting at 0, 50000 and 100000, the last with 20000 accounts. After a failure the
    // earlier batches stay; a count of 0 or less does nothing.
    for (std::int64_t first = 0; first < count; first += kBatch) {
        Status batch = db.InTransaction([&]() -> Status {
            for (std::int64_t index = first; index < std::min(count, first + kBatch); ++index) {
                // The statistic's name is part of the digest, so seeding another statistic creates
                // accounts of its own.
                const std::string digest = "seed-" + statistic + "-" + std::to_string(index);
                if (Status inserted = db.Done(db.mInsertAccount.Start()
                                                  .Bind(digest)
                                                  .Bind("Seed " + std::to_string(index))
                                                  .Bind(std::int64_t{0}),
                                              "SQLite could not seed an account");
                    !inserted) {
                    return inserted;
                }
                const AccountId id = sqlite3_last_insert_rowid(db.mDb);
                if (Status stored =
                        db.Done(db.mUpsertStatistic.Start().Bind(statistic).Bind(id).Bind(SeedValue(index)),
                                "SQLite could not seed a statistic");
                    !stored) {
                    return stored;
                }
            }
            return Status::Ok();
        });
        if (!batch) {
            return batch;
        }
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Storage
