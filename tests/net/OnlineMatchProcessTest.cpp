#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/CuttingProxy.h"
#include "support/GameProcess.h"
#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Game seconds per real second in the match; the search for a room keeps to real time.
constexpr const char* kSpeed = "40";
// Real seconds a client may take for its match: a busy two-core machine plays them slower than a workstation.
constexpr double kMatchSeconds = 180.0;

class OnlineMatchProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mServer.IsListening()); }

    // Through the server's port, or another that leads to it.
    GameProcess& Start(std::vector<std::string> arguments, std::optional<std::uint16_t> port = std::nullopt) {
        const int index = static_cast<int>(mClients.size());
        arguments.insert(arguments.end(),
                         {"--server", "ws://127.0.0.1:" + std::to_string(port.value_or(mServer.Port())) + "/",
                          "--speed", kSpeed, "--seconds", std::to_string(kMatchSeconds), "--seed",
                          std::to_string(11 + index), "--name", "Person" + std::to_string(index)});
        mClients.push_back(std::make_unique<GameProcess>(std::move(arguments)));
        return *mClients.back();
    }
    // Devices that all ask at once each find no room and make their own; a moment apart they meet in one.
    GameProcess& StartRandom(int seats) {
        if (!mClients.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        return Start({"--seats", std::to_string(seats)});
    }

    static std::vector<std::string> Hashes(const GameProcess& client) {
        std::vector<std::string> hashes;
        std::istringstream words(client.Line("hashes:").value_or(""));
        for (std::string word; words >> word;) {
            hashes.push_back(word);
        }
        return hashes;
    }
    // Every device executed the same calls to the same states: each list of hashes is the start of the
    // longest, and a device that stayed to the end has the longest.
    static void ExpectOneState(const std::vector<GameProcess*>& clients) {
        std::vector<std::string> longest;
        for (const GameProcess* client : clients) {
            const std::vector<std::string> hashes = Hashes(*client);
            if (hashes.size() > longest.size()) {
                longest = hashes;
            }
        }
        ASSERT_FALSE(longest.empty());
        for (const GameProcess* client : clients) {
            const std::vector<std::string> hashes = Hashes(*client);
            ASSERT_FALSE(hashes.empty());
            EXPECT_TRUE(std::equal(hashes.begin(), hashes.end(), longest.begin()))
                << "the devices part after call " << hashes.size();
        }
    }
    std::vector<GameProcess*> All() {
        std::vector<GameProcess*> all;
        for (auto& client : mClients) {
            all.push_back(client.get());
        }
        return all;
    }

    ServerProcess mServer;
    std::vector<std::unique_ptr<GameProcess>> mClients;
};

struct RandomMatch {
    const char* mName;
    int mSeats;
    int mPersons;
};

class RandomMatchTest : public OnlineMatchProcessTest, public ::testing::WithParamInterface<RandomMatch> {};

TEST_P(RandomMatchTest, PlaysToTheEndWithDistinctSeatsAndOneStateOnEveryDevice) {
    const RandomMatch& match = GetParam();
    for (int k = 0; k < match.mPersons; ++k) {
        StartRandom(match.mSeats);
    }
    std::set<std::string> seats;
    int winners = 0;
    for (GameProcess* client : All()) {
        ASSERT_EQ(client->WaitForExit(kMatchSeconds + 30), 0)
            << client->Line("result: ").value_or("no result");
        seats.insert(client->Line("seat: ").value_or("none"));
        winners += client->Line("result: ") == "won" ? 1 : 0;
        // The last device standing saw every seat but its own go out.
        std::istringstream order(client->Line("knock-out order:").value_or(""));
        int out = 0;
        for (int seat = 0; order >> seat;) {
            ++out;
        }
        EXPECT_GE(out, 1);
        EXPECT_LE(out, match.mSeats);
    }
    EXPECT_EQ(seats.size(), static_cast<std::size_t>(match.mPersons));
    // With computer seats nobody at a device may win; without them exactly one does.
    EXPECT_LE(winners, 1);
    if (match.mPersons == match.mSeats) {
        EXPECT_EQ(winners, 1);
    }
    ExpectOneState(All());
}

INSTANTIATE_TEST_SUITE_P(Rooms, RandomMatchTest,
                         ::testing::Values(RandomMatch{"FourPersons", 4, 4},
                                           RandomMatch{"TwoPersonsAndTwoComputerSeats", 4, 2}),
                         [](const ::testing::TestParamInfo<RandomMatch>& param) {
                             return param.param.mName;
                         });

TEST_F(OnlineMatchProcessTest, APrivateRoomIsJoinedByItsCodeAndPlayedAndAWrongCodeIsRefused) {
    GameProcess& creator = Start({"--create-room", "--seats", "2"});
    const std::optional<std::string> code = creator.WaitFor("room code: ", 20);
    ASSERT_TRUE(code);
    ASSERT_EQ(code->size(), 4u);
    EXPECT_EQ(code->find('0'), std::string::npos);
    // Some other code: every digit moved on by one, still without a 0.
    std::string wrong = *code;
    for (char& digit : wrong) {
        digit = digit == '9' ? '1' : static_cast<char>(digit + 1);
    }
    GameProcess& stranger = Start({"--room", wrong});
    EXPECT_EQ(stranger.WaitForExit(20), 4);
    EXPECT_EQ(stranger.Line("result: "), "invalid room code");
    GameProcess& joiner = Start({"--room", *code, "--chat", "hello there"});
    for (GameProcess* client : {&creator, &joiner}) {
        ASSERT_EQ(client->WaitForExit(kMatchSeconds + 30), 0)
            << client->Line("result: ").value_or("no result");
        // The line is shown on both devices, sent by the joiner's seat.
        EXPECT_EQ(client->Lines("chat: "), (std::vector<std::string>{"1 hello there"}));
    }
    EXPECT_EQ(creator.Line("seat: "), "0");
    EXPECT_EQ(joiner.Line("seat: "), "1");
    ExpectOneState({&creator, &joiner});
}

struct Departure {
    const char* mName;
    int mSeats;
    int mPersons;
    // The seat whose process is killed once the match runs; seat 0 is the master client.
    int mKilledSeat;
};

class DepartureTest : public OnlineMatchProcessTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(DepartureTest, TheOthersSeeTheSeatDisconnectedAndPlayOnToTheEnd) {
    const Departure& departure = GetParam();
    for (int k = 0; k < departure.mPersons; ++k) {
        StartRandom(departure.mSeats);
    }
    GameProcess* killed = nullptr;
    std::vector<GameProcess*> staying;
    for (GameProcess* client : All()) {
        const std::optional<std::string> seat = client->WaitFor("seat: ", 60);
        ASSERT_TRUE(seat);
        (std::stoi(*seat) == departure.mKilledSeat ? killed : staying.emplace_back(client)) = client;
    }
    ASSERT_NE(killed, nullptr);
    // A few turns into the match.
    ASSERT_TRUE(killed->WaitFor("chat: ", 3) == std::nullopt);
    killed->Kill();
    for (GameProcess* client : staying) {
        ASSERT_EQ(client->WaitForExit(kMatchSeconds + 30), 0)
            << client->Line("result: ").value_or("no result");
        EXPECT_EQ(client->Lines("disconnected: "),
                  (std::vector<std::string>{std::to_string(departure.mKilledSeat)}));
    }
    ExpectOneState(staying);
}

INSTANTIATE_TEST_SUITE_P(Rooms, DepartureTest,
                         ::testing::Values(
                             // The computer seat is carried on by the new master.
                             Departure{"TheMasterWithAComputerSeat", 3, 2, 0},
                             Departure{"AClientOfThreePeople", 3, 3, 2}),
                         [](const ::testing::TestParamInfo<Departure>& param) { return param.param.mName; });

TEST_F(OnlineMatchProcessTest, AStoppedServerEndsTheWaitAndTheMatchWithoutHanging) {
    GameProcess& waiting = Start({"--create-room", "--seats", "3"});
    ASSERT_TRUE(waiting.WaitFor("room code: ", 20));
    GameProcess& first = StartRandom(2);
    GameProcess& second = StartRandom(2);
    ASSERT_TRUE(first.WaitFor("seat: ", 30));
    ASSERT_TRUE(second.WaitFor("seat: ", 30));
    mServer.Signal(SIGKILL);
    ASSERT_EQ(waiting.WaitForExit(30), 3);
    EXPECT_EQ(waiting.Line("result: "), "lost connection");
    // In the match a device that loses its connection is out of the game on its own screen.
    for (GameProcess* client : {&first, &second}) {
        ASSERT_EQ(client->WaitForExit(30), 0) << client->Line("result: ").value_or("no result");
        EXPECT_EQ(client->Line("result: "), "lost");
    }
}

TEST_F(OnlineMatchProcessTest, AClientWhoseConnectionIsCutComesBackToItsSeatAndEveryDeviceAgrees) {
    CuttingProxy proxy(mServer.Port());
    ASSERT_NE(proxy.Port(), 0);
    GameProcess& creator = Start({"--create-room", "--seats", "2", "--grace-seconds", "60"});
    const std::optional<std::string> code = creator.WaitFor("room code: ", 20);
    ASSERT_TRUE(code);
    GameProcess& joiner = Start({"--room", *code}, proxy.Port());
    ASSERT_EQ(joiner.WaitFor("seat: ", 60), "1");
    // A few turns into the match.
    ASSERT_TRUE(joiner.WaitFor("chat: ", 2) == std::nullopt);
    proxy.Cut();
    EXPECT_EQ(creator.WaitFor("reconnecting: ", 10), "1");
    EXPECT_EQ(creator.WaitFor("back: ", 20), "1");
    // It ran what it missed and was level with its room.
    EXPECT_TRUE(joiner.WaitFor("caught up: ", 20));
    for (GameProcess* client : {&creator, &joiner}) {
        ASSERT_EQ(client->WaitForExit(kMatchSeconds + 30), 0)
            << client->Line("result: ").value_or("no result");
        EXPECT_TRUE(client->Lines("disconnected: ").empty()) << client->Lines("disconnected: ").front();
    }
    ExpectOneState({&creator, &joiner});
}

struct SeatClaim {
    const char* mName;
    // Whether the hostile member claims seat 0 before the match starts, or only once it runs.
    bool mBeforeTheMatch;
};

class SeatClaimTest : public OnlineMatchProcessTest, public ::testing::WithParamInterface<SeatClaim> {};

// A modified client in seat 1 publishes seat 0 as its own and declares seat 0 bankrupt: every device
// still takes it for seat 1, so the call is refused and the person in seat 0 plays on and wins.
TEST_P(SeatClaimTest, AMemberThatPublishesAnotherSeatStillPlaysOnlyItsOwn) {
    using Json = nlohmann::json;
    GameProcess& person = Start({"--create-room", "--seats", "2"});
    const std::optional<std::string> code = person.WaitFor("room code: ", 20);
    ASSERT_TRUE(code);
    RawWebSocket hostile(mServer.Port());
    ASSERT_TRUE(hostile.Handshake());
    hostile.SendText(Json{{"op", "connect"}, {"version", "Vantora_v1.3_RC"}, {"nickname", "Player2"}}.dump());
    hostile.SendText(Json{{"op", "joinRoom"}, {"name", *code}}.dump());
    ASSERT_TRUE(hostile.ReceiveTextWith("\"joinedRoom\"", 10));
    const auto claim = [&hostile](int seat) {
        hostile.SendText(Json{
            {"op", "setMemberProperties"},
            {"properties", {{"Name", "Mallory"}, {"Mode", "Guest"}, {"PictureID", "0"}, {"PlayerID", seat}}}}
                             .dump());
    };
    claim(GetParam().mBeforeTheMatch ? 0 : 1);
    ASSERT_TRUE(hostile.ReceiveTextWith("\"StartMatch\"", 20));
    if (!GetParam().mBeforeTheMatch) {
        claim(0);
    }
    hostile.SendText(
        Json{{"op", "call"}, {"name", "OnDeclareBankruptcy"}, {"args", {0, false}}, {"to", "all"}}.dump());
    ASSERT_EQ(person.WaitFor("seat: ", 30), "0");
    ASSERT_EQ(person.WaitForExit(kMatchSeconds), 0);
    EXPECT_EQ(person.Line("result: "), "won");
}

INSTANTIATE_TEST_SUITE_P(Rooms, SeatClaimTest,
                         ::testing::Values(SeatClaim{"BeforeTheMatch", true},
                                           SeatClaim{"DuringTheMatch", false}),
                         [](const ::testing::TestParamInfo<SeatClaim>& param) { return param.param.mName; });

class StopSignalTest : public OnlineMatchProcessTest, public ::testing::WithParamInterface<int> {};

TEST_P(StopSignalTest, EndsTheClientAtOnceAndItsSeatLeavesTheMatch) {
    const int signal = GetParam();
    GameProcess& creator = Start({"--create-room", "--seats", "2"});
    const std::optional<std::string> code = creator.WaitFor("room code: ", 20);
    ASSERT_TRUE(code);
    GameProcess& joiner = Start({"--room", *code});
    ASSERT_TRUE(creator.WaitFor("seat: ", 60));
    ASSERT_EQ(joiner.WaitFor("seat: ", 60), "1");
    joiner.Signal(signal);
    EXPECT_EQ(joiner.WaitForExit(10), 128 + signal);
    EXPECT_EQ(joiner.Line("result: "), "stopped");
    // The other device sees the seat leave and plays on to the end.
    EXPECT_EQ(creator.WaitFor("disconnected: ", 5), "1");
    ASSERT_EQ(creator.WaitForExit(60), 0);
    EXPECT_EQ(creator.Line("result: "), "won");
}

INSTANTIATE_TEST_SUITE_P(Rooms, StopSignalTest, ::testing::Values(SIGTERM, SIGINT),
                         [](const ::testing::TestParamInfo<int>& param) {
                             return std::string(param.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
