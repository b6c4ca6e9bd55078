/*
 * Checks the storage contract by running one set of cases against SQLite and PostgreSQL. The
 * parameter picks the backend; SetUp opens a store on an empty database and the cases go through
 * the Store interface, so both backends must give the same results. Calls return a result whose
 * truth means the operation ran, which is why an answer such as "over budget" is read from Value()
 * separately.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/TemporaryDirectory.h"
#include "storage/OpenStore.h"
#include "support/ThrowawayPostgres.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Storage::AccountId;
using Storage::Store;

// One cluster per test process, started only by the PostgreSQL cases.
Testing::ThrowawayPostgres& Postgres() {
    // A function-local static is built on the first call and lives until the process ends. The
    // tests of one process share the cluster, and a run of the SQLite cases alone never starts it.
    static Testing::ThrowawayPostgres cluster;
    return cluster;
}

// The same cases against every store: SQLite in a temporary file, PostgreSQL in a database of its own.
class StoreTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { mStore = Open(); }

    // Opens the store for the current parameter and may be called again within a test, in which
    // case it reaches the same database. On failure it records the error and returns null, so the
    // cases start with ASSERT_TRUE(mStore) before using the pointer.
    std::unique_ptr<Store> Open() {
        if (GetParam() == "postgresql") {
            // A new database is taken on the first call only. The reopen test depends on this: a
            // second database would be empty and would hide whether the data had survived.
            if (mUrl.empty()) {
                EXPECT_TRUE(Postgres().IsRunning()) << Postgres().Problem();
                mUrl = Postgres().NewDatabaseUrl();
            }
        } else {
            mUrl = (mDirectory.Path() / "backend.db").string();
        }
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a pointer.
        auto opened = Storage::OpenStore(mUrl);
        EXPECT_TRUE(opened) << opened.Message();
        return opened ? std::move(opened.Value()) : nullptr;
    }

    // Logs in with the digest and gives the account's id, making the account if the digest is new.
    // A failed login is recorded as a test failure and gives 0.
    AccountId Account(const std::string& digest, const std::string& name = "") {
        auto login = mStore->LoginWithCustomId(digest, name);
        EXPECT_TRUE(login) << login.Message();
        return login ? login.Value().mAccountId : 0;
    }

    // Members are destroyed in reverse order, so mStore goes before the directory that holds its
    // SQLite file. Keep the directory declared first.
    Platform::TemporaryDirectory mDirectory;
    std::string mUrl;
    std::unique_ptr<Store> mStore;
};

TEST_P(StoreTest, ALoginMakesAnAccountOnceAndKeepsItsLatestDisplayName) {
    ASSERT_TRUE(mStore);
    auto first = mStore->LoginWithCustomId("digest-a", "Ann");
    // An empty name comes from a login that sends none. It must still find the account made by the
    // first login.
    auto again = mStore->LoginWithCustomId("digest-a", "");
    auto renamed = mStore->LoginWithCustomId("digest-a", "Anna");
    auto other = mStore->LoginWithCustomId("digest-b", "Bob");
    ASSERT_TRUE(first && again && renamed && other);
    EXPECT_TRUE(first.Value().mCreated);
    EXPECT_FALSE(again.Value().mCreated);
    EXPECT_EQ(again.Value().mAccountId, first.Value().mAccountId);
    EXPECT_EQ(renamed.Value().mAccountId, first.Value().mAccountId);
    EXPECT_NE(other.Value().mAccountId, first.Value().mAccountId);
    // The display name is read back through the leaderboard, and an account appears there only
    // once it holds a value for that statistic.
    ASSERT_TRUE(mStore->UpdateStatistics(first.Value().mAccountId, {{"highscore", 1}}));
    auto rows = mStore->LeaderboardAround("highscore", first.Value().mAccountId, 1);
    ASSERT_TRUE(rows && rows.Value().size() == 1);
    EXPECT_EQ(rows.Value()[0].mDisplayName, "Anna");
}

TEST_P(StoreTest, ASessionCountsUntilItExpiresAndThenIsSwept) {
    ASSERT_TRUE(mStore);
    const AccountId ann = Account("a");
    // Three of these sessions have run out by time 1000 and one has not. The sweep below relies on
    // that split.
    for (const auto& [ticket, expiresAt] : std::vector<std::pair<std::string, std::int64_t>>{
             {"ticket", 1000}, {"second", 1000}, {"third", 900}, {"later", 5000}}) {
        ASSERT_TRUE(mStore->SaveSession(ticket, ann, expiresAt));
    }
    struct Case {
        std::string mTicket;
        std::int64_t mNow;
        bool mFound;
    };
    // The expiry time itself is already too late: a session ending at 1000 is found at 999 and not
    // at 1000. An unknown ticket gives a successful result with no account, not an error.
    for (const Case& c :
         std::vector<Case>{{"ticket", 999, true}, {"ticket", 1000, false}, {"other", 10, false}}) {
        auto found = mStore->FindSession(c.mTicket, c.mNow);
        ASSERT_TRUE(found) << found.Message();
        EXPECT_EQ(found.Value().has_value(), c.mFound) << c.mTicket << " at " << c.mNow;
        if (c.mFound) {
            EXPECT_EQ(*found.Value(), ann);
        }
    }
    // The sweep goes in batches of at most the limit, and leaves the sessions still valid.
    for (const std::int64_t expected : {2, 1, 0}) {
        // At time 1000 the expired rows are the two ending at 1000 and the one ending at 900. With
        // a limit of 2, the calls remove 2, then 1, then 0.
        auto removed = mStore->RemoveExpiredSessions(1000, 2);
        ASSERT_TRUE(removed) << removed.Message();
        EXPECT_EQ(removed.Value(), expected);
    }
    // Time 0 lies before the ticket's expiry, so a row still stored would be found. Its absence
    // shows that the sweep deleted it.
    EXPECT_FALSE(mStore->FindSession("ticket", 0).Value().has_value());
    EXPECT_TRUE(mStore->FindSession("later", 1000).Value().has_value());
}

TEST_P(StoreTest, UserDataKeepsItsPermissionAndAnUpdateOverTheBudgetWritesNothing) {
    ASSERT_TRUE(mStore);
    const AccountId ann = Account("a");
    const AccountId bob = Account("b");
    // The last argument is the most keys the account may hold. Name and Mode take two of the three
    // places, and Secret on the next line takes the third.
    ASSERT_TRUE(mStore->UpdateUserData(ann, {{"Name", "Ann"}, {"Mode", "Guest"}}, true, 3).Value());
    ASSERT_TRUE(mStore->UpdateUserData(ann, {{"Secret", "x"}}, false, 3).Value());
    // The fourth key is refused, and the overwrite sent with it is rolled back.
    auto over = mStore->UpdateUserData(ann, {{"Name", "Changed"}, {"Extra", "y"}}, true, 3);
    ASSERT_TRUE(over) << over.Message();
    EXPECT_FALSE(over.Value());

    // Keys without a stored value are left out of the answer instead of failing the read: Extra
    // was rolled back and ID was never written, so five requested keys give three.
    auto all = mStore->ReadUserData(ann, {"Name", "Mode", "Secret", "Extra", "ID"}, false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all.Value().size(), 3u);
    EXPECT_EQ(all.Value().at("Name").mValue, "Ann");
    EXPECT_FALSE(all.Value().at("Secret").mPublic);
    // With the last argument true, private keys are left out without an error, so a reader gets
    // Name and no sign of Secret.
    auto publicOnly = mStore->ReadUserData(ann, {"Name", "Secret"}, true);
    ASSERT_TRUE(publicOnly);
    EXPECT_EQ(publicOnly.Value().size(), 1u);
    EXPECT_TRUE(publicOnly.Value().contains("Name"));
    EXPECT_TRUE(mStore->ReadUserData(bob, {"Name"}, false).Value().empty());
    EXPECT_TRUE(mStore->AccountExists(bob).Value());
    EXPECT_FALSE(mStore->AccountExists(bob + 100).Value());
}

TEST_P(StoreTest, AValueKeepsEveryCharacterNulIncluded) {
    ASSERT_TRUE(mStore);
    const AccountId ann = Account("a");
    // The length of 12 is needed because the constructor without it would stop at the NUL and keep
    // just "Card". The count is 4 + 1 + 4 + 1, plus two bytes for the accented letter.
    const std::string value("Card\0tail \xC3\xA9", 12);
    ASSERT_TRUE(mStore->UpdateUserData(ann, {{"Hand", value}}, true, 3).Value());
    auto read = mStore->ReadUserData(ann, {"Hand"}, true);
    ASSERT_TRUE(read) << read.Message();
    ASSERT_TRUE(read.Value().contains("Hand"));
    EXPECT_EQ(read.Value().at("Hand").mValue, value);
}

TEST_P(StoreTest, TheLeaderboardIsAWindowAroundTheCallerInRankOrderWithTiesByAccountId) {
    ASSERT_TRUE(mStore);
    // Account ids rise in the order made: a1 < a2 < ... < a8.
    const std::vector<int> values = {50, 70, 70, 10, 70, 90, 30, 60};
    std::vector<AccountId> ids;
    for (std::size_t k = 0; k < values.size(); ++k) {
        ids.push_back(Account("a" + std::to_string(k + 1), "P" + std::to_string(k + 1)));
        // The second statistic is there so that a query mixing up statistic names would return
        // extra or wrong rows.
        ASSERT_TRUE(mStore->UpdateStatistics(ids.back(), {{"highscore", values[k]}, {"other", 1}}));
    }
    const AccountId outsider = Account("none");
    // Rank order: a6(90) a2(70) a3(70) a5(70) a8(60) a1(50) a7(30) a4(10).
    struct Case {
        int mCaller;  // 1-based
        std::size_t mMax;
        std::vector<int> mExpected;
    };
    // The caller takes one place and the rest are split around it, the odd one going after: 6
    // leaves 5, so two before and three after. Places that one side cannot fill go to the other.
    const std::vector<Case> cases = {
        {3, 6, {6, 2, 3, 5, 8, 1}},         // two before, three after
        {6, 1, {6}},                        // only the caller at the top
        {6, 3, {6, 2, 3}},                  // nothing before: all after
        {4, 3, {1, 7, 4}},                  // nothing after: all before
        {5, 3, {3, 5, 8}},                  // ties on both sides
        {2, 4, {6, 2, 3, 5}},               // ties after, the higher value before
        {1, 20, {6, 2, 3, 5, 8, 1, 7, 4}},  // fewer holders than asked for
    };
    for (const Case& c : cases) {
        auto rows = mStore->LeaderboardAround("highscore", ids[c.mCaller - 1], c.mMax);
        ASSERT_TRUE(rows) << rows.Message();
        std::vector<int> got;
        // Turns account ids back into the 1-based numbers of the table. A row with an unknown id
        // adds nothing to got, so the comparison below fails on it.
        for (const Storage::LeaderboardRow& row : rows.Value()) {
            for (std::size_t k = 0; k < ids.size(); ++k) {
                if (ids[k] == row.mAccountId) {
                    got.push_back(static_cast<int>(k + 1));
                    EXPECT_EQ(row.mValue, values[k]);
                    EXPECT_EQ(row.mDisplayName, "P" + std::to_string(k + 1));
                }
            }
        }
        EXPECT_EQ(got, c.mExpected) << "caller a" << c.mCaller << ", at most " << c.mMax;
    }
    auto none = mStore->LeaderboardAround("highscore", outsider, 6);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none.Value().empty());
    // The last value counts.
    ASSERT_TRUE(mStore->UpdateStatistics(ids[3], {{"highscore", 95}}));
    // With 95, a4 rises from last place to first. A window of two then holds a4 and the next in
    // rank, a6 with 90, at index 1.
    EXPECT_EQ(mStore->LeaderboardAround("highscore", ids[3], 2).Value().at(1).mAccountId, ids[5]);
}

TEST_P(StoreTest, ConfigurationAndDataOutliveAReopenWithoutRunningMigrationsTwice) {
    ASSERT_TRUE(mStore);
    const AccountId ann = Account("a");
    ASSERT_TRUE(mStore->SetConfig("GameVersion", "1.3"));
    ASSERT_TRUE(mStore->SetConfig("GameVersion", "1.4"));
    ASSERT_TRUE(mStore->SetConfig("GameVersion_ReSkin1", "1.0"));
    // The old store is closed before the new one opens. Assigning straight from Open() would have
    // both open at once.
    mStore.reset();
    mStore = Open();
    ASSERT_TRUE(mStore);
    auto config = mStore->ReadConfig();
    ASSERT_TRUE(config);
    EXPECT_EQ(config.Value(),
              (Storage::ConfigValues{{"GameVersion", "1.4"}, {"GameVersion_ReSkin1", "1.0"}}));
    // Logging in with the old digest must find the stored account, so the id is unchanged and
    // mCreated is false.
    auto again = mStore->LoginWithCustomId("a", "");
    ASSERT_TRUE(again);
    EXPECT_EQ(again.Value().mAccountId, ann);
    EXPECT_FALSE(again.Value().mCreated);
}

INSTANTIATE_TEST_SUITE_P(Stores, StoreTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& store) { return store.param; });

}  // namespace
}  // namespace Qel::Kestrav::Vantora
