/*
 * Calls BackendService::Handle directly, with no socket between, over an SQLite store in a
 * temporary directory. The tests log players in through the same entry point, carry the returned
 * tickets into later requests and judge the service by its status codes and JSON answers. They
 * cover refused requests, who may read or write whose data, and ticket expiry with rate budgets.
 * Time stands still unless a test moves it, so expiry and budgets give exact counts.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendService.h"
#include "platform/TemporaryDirectory.h"
#include "storage/SqliteStore.h"

namespace Qel::Kestrav::Vantora {
namespace {

using nlohmann::json;

constexpr const char* kAnnId = "0123456789abcdef0123456789abcdef";
// Deliberately mixed in case. A later test logs in with the two halves' cases swapped, which names
// the same player only if case is ignored.
constexpr const char* kBobId = "fedcba9876543210FEDCBA9876543210";

class BackendServiceTest : public ::testing::Test {
protected:
    // The clock handed to the service reads mNow through this fixture whenever it is called, so a
    // test passes time by adding to mNow.
    BackendServiceTest() {
        auto store = Storage::SqliteStore::Open(mDirectory.Path() / "backend.db");
        EXPECT_TRUE(store) << store.Message();
        mStore = std::move(store.Value());
        mService = std::make_unique<Backend::BackendService>(*mStore, mLimits, [this] { return mNow; });
    }

    Backend::BackendResponse Call(const std::string& path, const json& body, const std::string& ticket = "",
                                  const std::string& address = "10.0.0.1") {
        return mService->Handle(
            {"POST", path, ticket.empty() ? "" : "Bearer " + ticket, body.dump(), address});
    }

    struct Login {
        std::string mAccount;
        std::string mTicket;
    };
    // Checks with EXPECT because gtest's ASSERT macros return without a value and can't be used in
    // a function that returns one. The custom id decides the account: logging in again with the
    // same id gives the same mAccount.
    Login LogIn(const std::string& customId, const std::string& name) {
        const Backend::BackendResponse answer =
            Call("/v1/login", {{"customId", customId}, {"displayName", name}});
        EXPECT_EQ(answer.mStatus, 200) << answer.mBody;
        const json parsed = json::parse(answer.mBody);
        return {parsed["accountId"], parsed["sessionTicket"]};
    }

    // Member order matters: destruction runs in reverse, so the service goes first, then the store
    // it was built on, and the directory holding the database file last.
    Platform::TemporaryDirectory mDirectory;
    Backend::BackendLimits mLimits;
    // In seconds, like mSessionSeconds, which is added to it below.
    double mNow = 1'000'000.0;
    std::unique_ptr<Storage::SqliteStore> mStore;
    std::unique_ptr<Backend::BackendService> mService;
};

// Ann's ticket is valid, so the cases that carry it are refused for their path or body and not for
// a missing login.
TEST_F(BackendServiceTest, RequestsThatBreakARuleAreRefusedBeforeTheyReachTheStore) {
    const Login ann = LogIn(kAnnId, "Ann");
    const std::string longValue(mLimits.mMaxValueBytes + 1, 'x');
    json manyKeys = json::object();
    // The <= makes one key more than the limit: a limit of 10 would give k0 to k10, which is 11
    // keys.
    for (std::size_t k = 0; k <= mLimits.mMaxKeysPerUpdate; ++k) {
        manyKeys["k" + std::to_string(k)] = "v";
    }
    struct Case {
        const char* mWhat;
        std::string mPath;
        json mBody;
        std::string mTicket;
        int mStatus;
    };
    // The large numbers are picked for what a careless narrowing would make of them: 4294967297 is
    // 2^32 + 1 and would become 1 in 32 bits, and 1LL << 40 would become 0. Strings holding a NUL
    // pass their length explicitly, since std::string("Card\0tail") would stop at "Card". Account
    // "999" is well formed but belongs to nobody, hence 404, while "1 OR 1=1" is no id at all,
    // hence 400.
    const std::vector<Case> cases = {
        {"short custom id", "/v1/login", {{"customId", "1234"}}, "", 400},
        {"custom id not hex", "/v1/login", {{"customId", std::string(32, 'g')}}, "", 400},
        {"device-like custom id", "/v1/login", {{"customId", "00:1A:2B:3C:4D:5E"}}, "", 400},
        {"long display name",
         "/v1/login",
         {{"customId", kAnnId}, {"displayName", std::string(65, 'n')}},
         "",
         400},
        {"no ticket", "/v1/statistics/update", {{"statistics", {{"highscore", 1}}}}, "", 401},
        {"unknown ticket",
         "/v1/statistics/update",
         {{"statistics", {{"highscore", 1}}}},
         std::string(64, 'a'),
         401},
        {"unknown operation", "/v1/accounts/delete", json::object(), ann.mTicket, 404},
        {"value too long", "/v1/user-data/update", {{"data", {{"Name", longValue}}}}, ann.mTicket, 400},
        {"too many keys", "/v1/user-data/update", {{"data", manyKeys}}, ann.mTicket, 400},
        {"value not a string", "/v1/user-data/update", {{"data", {{"Name", 5}}}}, ann.mTicket, 400},
        {"bad permission",
         "/v1/user-data/update",
         {{"data", {{"Name", "A"}}}, {"permission", "all"}},
         ann.mTicket,
         400},
        {"statistic not whole",
         "/v1/statistics/update",
         {{"statistics", {{"highscore", 1.5}}}},
         ann.mTicket,
         400},
        {"statistic too big",
         "/v1/statistics/update",
         {{"statistics", {{"highscore", 1LL << 40}}}},
         ann.mTicket,
         400},
        {"statistic past 64 bits, which would wrap to -1",
         "/v1/statistics/update",
         {{"statistics", {{"highscore", 18446744073709551615ULL}}}},
         ann.mTicket,
         400},
        {"statistic past 32 bits, unsigned",
         "/v1/statistics/update",
         {{"statistics", {{"highscore", 4294967297ULL}}}},
         ann.mTicket,
         400},
        {"leaderboard count that would wrap",
         "/v1/leaderboard/around",
         {{"statistic", "highscore"}, {"maxCount", 18446744073709551615ULL}},
         ann.mTicket,
         400},
        // PostgreSQL ends a text at NUL, so keys and names holding one are refused on every store.
        {"display name with NUL",
         "/v1/login",
         {{"customId", kAnnId}, {"displayName", std::string("Ann\0ie", 6)}},
         "",
         400},
        {"key with NUL",
         "/v1/user-data/update",
         {{"data", {{std::string("Card\0tail", 9), "v"}}}},
         ann.mTicket,
         400},
        {"read of a key with NUL",
         "/v1/user-data/read",
         {{"accountId", ann.mAccount}, {"keys", {std::string("Card\0tail", 9)}}},
         ann.mTicket,
         400},
        {"statistic name with NUL",
         "/v1/statistics/update",
         {{"statistics", {{std::string("high\0score", 10), 1}}}},
         ann.mTicket,
         400},
        {"leaderboard of a name with NUL",
         "/v1/leaderboard/around",
         {{"statistic", std::string("high\0score", 10)}, {"maxCount", 5}},
         ann.mTicket,
         400},
        {"leaderboard of none",
         "/v1/leaderboard/around",
         {{"statistic", "highscore"}, {"maxCount", 0}},
         ann.mTicket,
         400},
        {"leaderboard too long",
         "/v1/leaderboard/around",
         {{"statistic", "highscore"}, {"maxCount", 101}},
         ann.mTicket,
         400},
        {"read of no account",
         "/v1/user-data/read",
         {{"accountId", "999"}, {"keys", {"Name"}}},
         ann.mTicket,
         404},
        {"read with a bad id",
         "/v1/user-data/read",
         {{"accountId", "1 OR 1=1"}, {"keys", {"Name"}}},
         ann.mTicket,
         400},
    };
    for (const Case& c : cases) {
        const Backend::BackendResponse answer = Call(c.mPath, c.mBody, c.mTicket);
        EXPECT_EQ(answer.mStatus, c.mStatus) << c.mWhat << ": " << answer.mBody;
    }
    // One byte over the limit. It goes to Handle directly because Call would dump the text as a
    // quoted JSON string. Blanks alone are not valid JSON either, so the 413 shows that size
    // decides the answer.
    const std::string huge(mLimits.mMaxBodyBytes + 1, ' ');
    EXPECT_EQ(mService->Handle({"POST", "/v1/login", "", huge, "10.0.0.1"}).mStatus, 413);
    // A path that is not UTF-8 is quoted in the answer, which stays JSON.
    const Backend::BackendResponse unknown = mService->Handle({"POST", "/v1/\xFF\xFE", "", "{}", "10.0.0.1"});
    EXPECT_EQ(unknown.mStatus, 404);
    // With exceptions turned off, parse returns a discarded value for bad JSON, so a failure can
    // print the body.
    EXPECT_FALSE(json::parse(unknown.mBody, nullptr, false).is_discarded()) << unknown.mBody;
    // The expiry test gets 200 for a POST to this path with a live ticket, so the method alone
    // causes the 405.
    EXPECT_EQ(mService->Handle({"GET", "/v1/config/read", "Bearer " + ann.mTicket, "", "10.0.0.1"}).mStatus,
              405);
    // Nothing of the refused updates was stored.
    const json own = json::parse(
        Call("/v1/user-data/read", {{"accountId", ann.mAccount}, {"keys", {"Name"}}}, ann.mTicket).mBody);
    // Name is the key that the overlong, non-string and bad-permission updates tried to write. Ann
    // reads her own data, so a value stored as private would show up too.
    EXPECT_TRUE(own["data"].empty()) << own;
}

TEST_F(BackendServiceTest, AnAccountWritesOnlyItsOwnDataAndReadsOnlyWhatOthersMadePublic) {
    const Login ann = LogIn(kAnnId, "Ann");
    const Login bob = LogIn(kBobId, "Bob");
    // A custom id in upper case is the same secret.
    EXPECT_EQ(LogIn("FEDCBA9876543210fedcba9876543210", "").mAccount, bob.mAccount);
    ASSERT_EQ(
        Call("/v1/user-data/update", {{"data", {{"Name", "Bob"}}}, {"permission", "public"}}, bob.mTicket)
            .mStatus,
        200);
    // No permission is given here, and the reads below show the result: Bob sees Mail, Ann does
    // not.
    ASSERT_EQ(Call("/v1/user-data/update", {{"data", {{"Mail", "b@x"}}}}, bob.mTicket).mStatus, 200);
    // An account id in the body names no target: the caller's own data changes.
    ASSERT_EQ(Call("/v1/user-data/update",
                   {{"accountId", bob.mAccount}, {"data", {{"Name", "Mallory"}}}, {"permission", "public"}},
                   ann.mTicket)
                  .mStatus,
              200);
    // Asks for both keys whoever reads. A key the reader may not see is left out of the data, and
    // the answer is still 200.
    const auto read = [&](const Login& reader, const Login& owner) {
        const auto answer = Call("/v1/user-data/read",
                                 {{"accountId", owner.mAccount}, {"keys", {"Name", "Mail"}}}, reader.mTicket);
        EXPECT_EQ(answer.mStatus, 200) << answer.mBody;
        return json::parse(answer.mBody)["data"];
    };
    const json bobByAnn = read(ann, bob);
    EXPECT_EQ(bobByAnn.size(), 1u) << bobByAnn;
    EXPECT_EQ(bobByAnn["Name"]["value"], "Bob");
    EXPECT_EQ(read(bob, bob).size(), 2u);
    EXPECT_EQ(read(bob, ann)["Name"]["value"], "Mallory");
}

TEST_F(BackendServiceTest, ATicketExpiresAndEachAddressAndAccountHasARateBudget) {
    const Login ann = LogIn(kAnnId, "Ann");
    const json config = json::object();
    EXPECT_EQ(Call("/v1/config/read", config, ann.mTicket).mStatus, 200);
    // Moves the clock by exactly the session length, so a ticket counts as expired at that age and
    // not only beyond it.
    mNow += static_cast<double>(mLimits.mSessionSeconds);
    EXPECT_EQ(Call("/v1/config/read", config, ann.mTicket).mStatus, 401);

    const Login fresh = LogIn(kAnnId, "");
    int accepted = 0;
    // The clock stands still, so nothing refills while the loop counts. The cap of 1000 ends it if
    // no call is refused; a burst set above 1000 would therefore fail the check below.
    while (Call("/v1/config/read", config, fresh.mTicket).mStatus == 200 && accepted < 1000) {
        ++accepted;
    }
    EXPECT_EQ(accepted, static_cast<int>(mLimits.mAccountBurst));
    // Another account from the same address is not held back by the first one's budget.
    const Login bob = LogIn(kBobId, "Bob");
    EXPECT_EQ(Call("/v1/config/read", config, bob.mTicket).mStatus, 200);
    // One second must refill at least one request of the spent account budget.
    mNow += 1.0;
    EXPECT_EQ(Call("/v1/config/read", config, fresh.mTicket).mStatus, 200);

    int logins = 0;
    while (Call("/v1/login", {{"customId", kAnnId}}, "", "10.9.9.9").mStatus == 200 && logins < 10000) {
        ++logins;
    }
    EXPECT_EQ(logins, static_cast<int>(mLimits.mAddressBurst));
    // The loop ends on any status but 200; this pins the refusal to 429. The next call uses the
    // same custom id from a neighbouring address and is served, so the budget belongs to the
    // address and not to the player.
    EXPECT_EQ(Call("/v1/login", {{"customId", kAnnId}}, "", "10.9.9.9").mStatus, 429);
    EXPECT_EQ(Call("/v1/login", {{"customId", kAnnId}}, "", "10.9.9.8").mStatus, 200);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
