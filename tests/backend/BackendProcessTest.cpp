#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/TemporaryDirectory.h"
#include "support/PlainHttp.h"
#include "support/ServerProcess.h"
#include "support/ThrowawayPostgres.h"

namespace Qel::Kestrav::Vantora {
namespace {

using nlohmann::json;
using Testing::PlainHttpExchange;
using Testing::PlainHttpPost;
using Testing::ServerProcess;

std::vector<std::string> BackendArguments(const std::string& database) {
    // The budgets guard against abuse; here one trusted client writes as fast as it can.
    return {"--backend-listen",       "127.0.0.1:0", "--database", database, "--backend-max-rate", "1000000",
            "--backend-address-rate", "1000000"};
}

// Gives 32 hex digits padded with zeros, plus the terminator that makes the buffer 33. Player 1
// becomes 24 zeros followed by c0ffee01, and the same player always gets the same ID, which the
// repeated login relies on.
std::string CustomId(int player) {
    char digits[33];
    std::snprintf(digits, sizeof digits, "%032x", 0xc0ffee00 + player);
    return digits;
}

// What the writer saw acknowledged before the server died.
struct Acknowledged {
    // Players whose first login was answered.
    std::vector<std::string> mAccounts;
    // The last answered value of each player's "Counter", and the one in flight when the answers stopped.
    std::map<int, int> mLastCounter;
    std::map<int, int> mInFlight;
};

// The same kill against each store: an SQLite file, and PostgreSQL served by the pool's workers.
class BackendKillTest : public ::testing::TestWithParam<std::string> {
protected:
    std::string Database() {
        if (GetParam() != "postgresql") {
            return (mDirectory.Path() / "backend.db").string();
        }
        static Testing::ThrowawayPostgres cluster;
        EXPECT_TRUE(cluster.IsRunning()) << cluster.Problem();
        return cluster.NewDatabaseUrl();
    }

    Platform::TemporaryDirectory mDirectory;
};

TEST_P(BackendKillTest, EveryAcknowledgedWriteSurvivesAKillAndARestartOnTheSameStore) {
    const std::string database = Database();
    Acknowledged seen;
    std::atomic<int> answered{0};
    {
        ServerProcess server(BackendArguments(database));
        ASSERT_TRUE(server.IsListening());
        const std::uint16_t port = server.BackendPort();
        ASSERT_NE(port, 0);
        std::thread writer([&] {
            std::map<int, std::string> tickets;
            // New players keep arriving while the known ones write, so logins and updates both race the kill.
            for (int round = 0;; ++round) {
                const int player = round % 3 == 0 ? round / 3 : (round * 7) % (round / 3 + 1);
                if (!tickets.contains(player)) {
                    const auto login =
                        PlainHttpPost(port, "/v1/login", json{{"customId", CustomId(player)}}.dump());
                    if (login.mStatus != 200) {
                        return;
                    }
                    tickets[player] = json::parse(login.mBody)["sessionTicket"];
                    seen.mAccounts.push_back(json::parse(login.mBody)["accountId"]);
                    ++answered;
                    continue;
                }
                const int counter = seen.mLastCounter[player] + 1;
                seen.mInFlight[player] = counter;
                const auto update = PlainHttpPost(
                    port, "/v1/user-data/update",
                    json{{"data", {{"Counter", std::to_string(counter)}}}, {"permission", "public"}}.dump(),
                    tickets[player]);
                if (update.mStatus != 200) {
                    return;
                }
                seen.mLastCounter[player] = counter;
                seen.mInFlight.erase(player);
                ++answered;
            }
        });
        while (answered.load() < 300) {
            std::this_thread::yield();
        }
        server.Signal(SIGKILL);
        writer.join();
        ASSERT_TRUE(server.WaitForExit(5.0).has_value());
    }

    ServerProcess restarted(BackendArguments(database));
    ASSERT_TRUE(restarted.IsListening());
    const std::uint16_t port = restarted.BackendPort();
    const auto reader = PlainHttpPost(port, "/v1/login", json{{"customId", CustomId(100000)}}.dump());
    ASSERT_EQ(reader.mStatus, 200) << reader.mBody;
    const std::string ticket = json::parse(reader.mBody)["sessionTicket"];
    for (std::size_t player = 0; player < seen.mAccounts.size(); ++player) {
        const auto read =
            PlainHttpPost(port, "/v1/user-data/read",
                          json{{"accountId", seen.mAccounts[player]}, {"keys", {"Counter"}}}.dump(), ticket);
        ASSERT_EQ(read.mStatus, 200) << "account " << seen.mAccounts[player]
                                     << " was acknowledged: " << read.mBody;
        const int acknowledged = seen.mLastCounter[static_cast<int>(player)];
        const json data = json::parse(read.mBody)["data"];
        if (acknowledged == 0) {
            continue;
        }
        ASSERT_TRUE(data.contains("Counter")) << "player " << player;
        const int stored = std::stoi(data["Counter"]["value"].get<std::string>());
        // The update in flight at the kill may or may not have been committed; nothing older may be lost.
        const auto inFlight = seen.mInFlight.find(static_cast<int>(player));
        EXPECT_TRUE(stored == acknowledged ||
                    (inFlight != seen.mInFlight.end() && stored == inFlight->second))
            << "player " << player << ": acknowledged " << acknowledged << ", stored " << stored;
    }
    // A second login of an acknowledged player finds the account instead of making one.
    const auto again = PlainHttpPost(port, "/v1/login", json{{"customId", CustomId(0)}}.dump());
    ASSERT_EQ(again.mStatus, 200);
    EXPECT_EQ(json::parse(again.mBody)["accountId"], seen.mAccounts.front());
    EXPECT_FALSE(json::parse(again.mBody)["created"].get<bool>());
}

INSTANTIATE_TEST_SUITE_P(Stores, BackendKillTest, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& store) { return store.param; });

TEST(BackendProcessTest, OversizedRequestsGetA413OnARealSocket) {
    Platform::TemporaryDirectory directory;
    ServerProcess server(BackendArguments((directory.Path() / "backend.db").string()));
    ASSERT_TRUE(server.IsListening());
    const std::uint16_t port = server.BackendPort();
    ASSERT_NE(port, 0);
    struct Case {
        const char* mName;
        std::string mRequest;
    };
    const std::string head =
        "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n";
    const std::vector<Case> cases = {
        {"declared body over 16 KiB", head + "Content-Length: 20000\r\n\r\n"},
        {"header block over 8 KiB",
         head + "X-Filler: " + std::string(9000, 'a') + "\r\nContent-Length: 2\r\n\r\n{}"},
    };
    for (const Case& oversized : cases) {
        const auto answer = PlainHttpExchange(port, oversized.mRequest);
        EXPECT_EQ(answer.mStatus, 413) << oversized.mName;
        EXPECT_NE(answer.mBody.find("too_large"), std::string::npos)
            << oversized.mName << ": " << answer.mBody;
    }
    // The refusals cost the server nothing: a request of the right size is still served.
    const auto login = PlainHttpPost(port, "/v1/login", json{{"customId", CustomId(1)}}.dump());
    EXPECT_EQ(login.mStatus, 200) << login.mBody;
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
