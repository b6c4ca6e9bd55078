/*
 * Runs BackendManager's login chain and the remote configuration over HTTP on the loopback
 * interface. RunningBackend serves the real service on a thread of its own from a seeded SQLite
 * file, while scripted servers play the picture host and a backend that fails at a chosen step. A
 * login goes through four requests, which are login, profile, statistic and the neighbours on the
 * leaderboard, and then fetches pictures for neighbours that need them. Tests pump the shared HTTP
 * client until the awaited condition holds, and only then compare results.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "backend/BackendHttpServer.h"
#include "backend/BackendService.h"
#include "backend/Secrets.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "services/HttpPump.h"
#include "services/backend/BackendClient.h"
#include "services/backend/BackendManager.h"
#include "services/backend/BackendRemoteConfig.h"
#include "services/backend/InstallationId.h"
#include "services/profile/LocalPlayerProfile.h"
#include "storage/SqliteStore.h"
#include "support/LocalHttpServer.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora {
namespace {

using nlohmann::json;
using Services::BackendManager;

// Eight bytes of PNG signature and 18 of filler. The length is written by hand, so it has to
// change together with the text.
const std::string kPng("\x89PNG\r\n\x1a\n-rest-of-a-picture", 26);

// The real backend on a loopback port, its store seeded before it starts serving.
class RunningBackend {
public:
    explicit RunningBackend(const std::filesystem::path& file) {
        auto store = Storage::SqliteStore::Open(file);
        EXPECT_TRUE(store) << store.Message();
        mStore = std::move(store.Value());
    }
    ~RunningBackend() {
        // The server thread runs on mServer, so it is stopped and joined before any member is
        // destroyed. A backend that was never started has no thread to join.
        if (mThread.joinable()) {
            mServer->Stop();
            mThread.join();
        }
    }
    // A neighbour with a statistic value and whichever profile keys it stored.
    void Seed(const std::string& secret, std::int64_t value,
              const std::vector<std::pair<std::string, std::string>>& data) {
        // The store is given the digest of the secret. The plain secret is remembered only in
        // mSeeded, so that a test can recognise the account by it later.
        const Storage::AccountId id =
            mStore->LoginWithCustomId(Backend::Digest(secret), "").Value().mAccountId;
        // A neighbour may have no profile at all and then just holds a place on the leaderboard.
        if (!data.empty()) {
            ASSERT_TRUE(mStore->UpdateUserData(id, data, true, 64).Value());
        }
        ASSERT_TRUE(mStore->UpdateStatistics(id, {{"highscore", value}}));
        mSeeded[std::to_string(id)] = secret;
    }
    std::string Start() {
        mService =
            std::make_unique<Backend::BackendService>(*mStore, Backend::BackendLimits{}, [] { return 1e9; });
        Backend::HttpSettings settings;
        // Port 0 lets the system choose a free port, so parallel runs do not collide. The number
        // is known only after Start(), which is why the address is built at the end.
        settings.mPort = 0;
        mServer = std::make_unique<Backend::BackendHttpServer>(*mService, settings);
        EXPECT_TRUE(mServer->Start());
        // From here on another thread serves requests from the store, so the neighbours are seeded
        // before this call.
        mThread = std::thread([this] { mServer->Run(); });
        return "http://127.0.0.1:" + std::to_string(mServer->Port());
    }
    Storage::Store& Store() { return *mStore; }
    // Account id to the secret it was seeded with.
    std::map<std::string, std::string> mSeeded;

private:
    // Members are destroyed in reverse order, so the server goes before the service it uses, and
    // the service before the store. Reordering them would leave a reference to something already
    // gone.
    std::unique_ptr<Storage::SqliteStore> mStore;
    std::unique_ptr<Backend::BackendService> mService;
    std::unique_ptr<Backend::BackendHttpServer> mServer;
    std::thread mThread;
};

class BackendManagerTest : public ::testing::Test {
protected:
    Testing::QuietDebugLog mQuiet;
    Platform::TemporaryDirectory mDirectory;
    // Has to stay below mDirectory, whose path it needs when it is built.
    Platform::PreferenceStore mPreferences{mDirectory.Path() / "preferences.json"};
    Services::HttpClient mHttp;
};

TEST_F(BackendManagerTest, TheLoginChainBorrowsTheNeighboursProfilesAndKeepsItsOwnPlaceAGuest) {
    Testing::LocalHttpServer graph([](const Testing::HttpExchange& request) {
        // Compares the whole target, including the size in the query. Only fb42 has a picture;
        // fb404 gets the 404 below and so ends up with the default avatar.
        if (request.mTarget == "/fb42/picture?width=300&height=300") {
            return Testing::HttpReply{200, "image/png", kPng, {}};
        }
        return Testing::HttpReply{404, "application/json", "{}", {}};
    });
    RunningBackend backend(mDirectory.Path() / "backend.db");
    // What each neighbour should look like, keyed by its secret. An empty photo means that the
    // name depends on the place on the board and is worked out at the comparison.
    const std::map<std::string, BackendManager::FakePlayerData> expected = {
        {"cleo", {"Cleo", "Guest", "7", Services::LocalPlayerProfile::GuestPicture(7), {}}},
        {"nameless", {"Guest", "Guest", "3", Services::LocalPlayerProfile::GuestPicture(3), {}}},
        {"fay", {"Fay", "Facebook", "fb42", "", {kPng.begin(), kPng.end()}}},
        {"dan", {"Dan", "Facebook", "fb404", Services::LocalPlayerProfile::kDefaultAvatar, {}}},
    };
    // All five neighbours tie on 500 and the manager chooses its own value, so the order is not
    // known in advance and is read back from the board later.
    backend.Seed("cleo", 500, {{"Name", "Cleo"}, {"Mode", "Guest"}, {"ID", "7"}});
    backend.Seed("nameless", 500, {{"Name", ""}, {"Mode", "Guest"}, {"ID", "3"}});
    backend.Seed("fay", 500, {{"Name", "Fay"}, {"Mode", "Facebook"}, {"ID", "fb42"}});
    backend.Seed("dan", 500, {{"Name", "Dan"}, {"Mode", "Facebook"}, {"ID", "fb404"}});
    // Stored without its picture id: the name and mode are taken, the rest stays, no picture is fetched.
    backend.Seed("eve", 500, {{"Name", "Eve"}, {"Mode", "Facebook"}});
    Services::BackendClient client(mHttp, backend.Start());
    BackendManager manager(client, mHttp, &mPreferences, graph.Url(), 7);

    manager.Login("Ann", "Guest", "4");
    // Exactly two pictures are requested, for fay and dan: guests use built-in ones and eve has no
    // id to ask for. Waiting until nothing is pending makes sure both answers have been handled as
    // well as received.
    ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] {
        return !manager.MyBackendId().empty() && graph.Received().size() == 2 && mHttp.PendingCount() == 0;
    }));
    const BackendManager::FakePlayers before = manager.FakePlayersData();
    // Read the order back through the same session.
    json board;
    // Six entries cover the five seeded neighbours and the player's own account.
    client.Call("/v1/leaderboard/around", {{"statistic", "highscore"}, {"maxCount", 6}},
                [&](Platform::Result<json> answer) { board = answer.Value(); });
    ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] { return !board.is_null(); }));
    ASSERT_EQ(board["entries"].size(), 6u) << board;
    // The players are kept in leaderboard order, so place k is the same account in both lists.
    // This relies on both queries ordering the tied scores alike.
    for (std::size_t k = 0; k < 6; ++k) {
        const std::string account = board["entries"][k]["accountId"];
        const BackendManager::FakePlayerData& got = before[k];
        // The player's own place is not filled from the stored profile: it stays a guest with a
        // picture number below 20, although the account is called Ann.
        if (account == manager.MyBackendId()) {
            EXPECT_EQ(got.name, "Guest");
            EXPECT_EQ(got.photo, Services::LocalPlayerProfile::GuestPicture(std::stoi(got.id)));
            EXPECT_LT(std::stoi(got.id), 20);
            continue;
        }
        const std::string secret = backend.mSeeded.at(account);
        if (secret == "eve") {
            EXPECT_EQ(got.name, "Eve");
            EXPECT_EQ(got.mode, "Facebook");
            // Without an id there is nothing to look up, so the guest picture the place began with
            // is kept.
            EXPECT_TRUE(got.photo.rfind("guest", 0) == 0) << got.photo;
            continue;
        }
        const BackendManager::FakePlayerData& want = expected.at(secret);
        EXPECT_EQ(got.name, want.name) << secret;
        EXPECT_EQ(got.mode, want.mode) << secret;
        EXPECT_EQ(got.id, want.id) << secret;
        // A downloaded picture is named after its place, so fay's expected name follows from k,
        // while the bytes are compared separately below.
        EXPECT_EQ(got.photo,
                  want.photo.empty() ? BackendManager::PhotoName(static_cast<int>(k)) : want.photo);
        EXPECT_EQ(got.photoBytes, want.photoBytes) << secret;
    }
    // The profile was stored in public and the statistic lies in 1..999.
    const auto mine =
        backend.Store().ReadUserData(std::stoll(manager.MyBackendId()), {"Name", "Mode", "ID"}, true);
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine.Value().size(), 3u);
    EXPECT_EQ(mine.Value().at("Name").mValue, "Ann");
    // Asking for one entry around the own account returns just that account, which gives access to
    // the value the manager sent.
    const auto own = backend.Store().LeaderboardAround("highscore", std::stoll(manager.MyBackendId()), 1);
    ASSERT_TRUE(own && own.Value().size() == 1);
    EXPECT_GE(own.Value()[0].mValue, 1);
    EXPECT_LE(own.Value()[0].mValue, 999);
    // The same installation logs in to the same account.
    const std::string firstAccount = manager.MyBackendId();
    manager.Login("Ann", "Guest", "4");
    ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] { return !manager.MyBackendId().empty(); }));
    EXPECT_EQ(manager.MyBackendId(), firstAccount);
}

TEST_F(BackendManagerTest, AFailingStepIsLoggedAndStopsTheChainThere) {
    // Each step of the chain fails in turn. The expected list ends with the failing path, so a
    // request sent after the failure shows up as a difference.
    struct Case {
        std::string mFailingPath;
        std::vector<std::string> mCalled;
    };
    const std::vector<Case> cases = {
        {"/v1/login", {"/v1/login"}},
        {"/v1/user-data/update", {"/v1/login", "/v1/user-data/update"}},
        {"/v1/statistics/update", {"/v1/login", "/v1/user-data/update", "/v1/statistics/update"}},
        {"/v1/leaderboard/around",
         {"/v1/login", "/v1/user-data/update", "/v1/statistics/update", "/v1/leaderboard/around"}},
    };
    for (const Case& c : cases) {
        Testing::LocalHttpServer fake([&](const Testing::HttpExchange& request) {
            if (request.Path() == c.mFailingPath) {
                return Testing::HttpReply{500, "application/json", R"({"error":"x","message":"down"})", {}};
            }
            if (request.Path() == "/v1/login") {
                return Testing::HttpReply{200,
                                          "application/json",
                                          R"({"accountId":"1","sessionTicket":"t","expiresInSeconds":60})",
                                          {}};
            }
            // A well-formed answer for whichever later step is not the failing one, so the chain
            // stops only where the case wants it to.
            return Testing::HttpReply{200, "application/json", R"({"entries":[{"accountId":"2"}]})", {}};
        });
        Services::BackendClient client(mHttp, fake.Url());
        BackendManager manager(client, mHttp, &mPreferences, "", 3);
        manager.Login("Ann", "Guest", "4");
        ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] { return fake.CountOf(c.mFailingPath) == 1; }));
        // Let anything that would wrongly follow reach the server.
        ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] { return mHttp.PendingCount() == 0; }));
        std::vector<std::string> called;
        for (const Testing::HttpExchange& request : fake.Received()) {
            called.push_back(request.Path());
        }
        // Comparing the full list in order also rules out a retry of the failing step and a step
        // that was skipped or swapped.
        EXPECT_EQ(called, c.mCalled) << "failing " << c.mFailingPath;
        // The chain broke before any neighbour could be borrowed, so each place still has its
        // placeholder name.
        for (const BackendManager::FakePlayerData& player : manager.FakePlayersData()) {
            EXPECT_EQ(player.name, "Guest");
        }
    }
}

TEST_F(BackendManagerTest, TheInstallationSecretIsMadeOnceAndTheConfigurationComesFromTheBackend) {
    // The first call creates the secret and saves it. The second call and a store opened anew on
    // the same file must both return that same one, since the account depends on it.
    const std::string secret = Services::InstallationId::Get(&mPreferences);
    EXPECT_TRUE(Services::InstallationId::IsWellFormed(secret)) << secret;
    EXPECT_EQ(Services::InstallationId::Get(&mPreferences), secret);
    Platform::PreferenceStore reopened(mDirectory.Path() / "preferences.json");
    EXPECT_EQ(Services::InstallationId::Get(&reopened), secret);
    Platform::PreferenceStore other(mDirectory.Path() / "other.json");
    // A saved value that is not well formed is not accepted as it stands: a new secret takes its
    // place.
    ASSERT_TRUE(other.SetString(Services::InstallationId::kPreference, "device-0042"));
    const std::string replaced = Services::InstallationId::Get(&other);
    EXPECT_TRUE(Services::InstallationId::IsWellFormed(replaced));
    EXPECT_NE(replaced, secret);

    RunningBackend backend(mDirectory.Path() / "backend.db");
    ASSERT_TRUE(backend.Store().SetConfig("GameVersion", "1.4"));
    ASSERT_TRUE(backend.Store().SetConfig("GameVersion_ReSkin1", "1.0"));
    Services::BackendClient client(mHttp, backend.Start());
    Services::BackendRemoteConfig config(client, &mPreferences);
    // The outer optional tells whether an answer has arrived at all, and the result inside tells
    // whether the fetch succeeded. The pump waits for the first, and the assertion after it checks
    // the second.
    std::optional<Platform::Result<RemoteConfig::Values>> fetched;
    config.Fetch([&](Platform::Result<RemoteConfig::Values> values) { fetched = std::move(values); });
    ASSERT_TRUE(Testing::PumpUntil(mHttp, nullptr, [&] { return fetched.has_value(); }));
    ASSERT_TRUE(*fetched) << fetched->Message();
    // Both keys come back, and nothing else: the whole map is compared, so an extra entry would
    // fail too.
    EXPECT_EQ(fetched->Value(),
              (RemoteConfig::Values{{"GameVersion", "1.4"}, {"GameVersion_ReSkin1", "1.0"}}));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
