/*
 * Runs the room server as a child process and talks to it as a foreign client would, with JSON
 * text over raw WebSockets. Results are read from several sides: replies and close codes on the
 * sockets, counters on the admin port, log lines and the exit status. Helpers build on each other:
 * Connected opens a client in the lobby, Create and Join put clients into a room, and
 * MakeRoomOfTwo and BeginMatch prepare whole rooms. Many tests of limits and failures end with
 * ExpectRoomWorks on members that were not at fault, to show that the trouble stayed where it
 * began.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Json = nlohmann::json;
using ::testing::HasSubstr;

// Rooms are kept apart by this string: a client that connects with another one neither sees nor
// can join the rooms made under it.
constexpr const char* kVersion = "Vantora_v1.3_RC";
// Generous bounds on waiting: a failing test fails instead of hanging, no test measures a duration.
constexpr double kWait = 10.0;

Json Parse(const std::optional<std::string>& text) {
    // A reply that did not come gives a null value, and text that is not JSON gives a discarded
    // value, because the last argument turns parse exceptions off. Neither is an object, so one
    // is_object check covers both.
    return text ? Json::parse(*text, nullptr, false) : Json();
}

// A raw client that has connected with the game version.
std::unique_ptr<RawWebSocket> Connected(const ServerProcess& server, const std::string& version = kVersion,
                                        int receiveBuffer = 0) {
    // These are EXPECTs because an ASSERT needs a function that returns void; the client is handed
    // back even if a step failed. A small receive buffer makes a client that stops reading hold up
    // the server sooner; 0 is the ordinary case.
    auto client = std::make_unique<RawWebSocket>(server.Port(), receiveBuffer);
    EXPECT_TRUE(client->Handshake()) << client->HandshakeResponse();
    client->SendText(Json{{"op", "connect"}, {"version", version}}.dump());
    EXPECT_TRUE(client->ReceiveTextWith("joinedLobby", kWait));
    return client;
}

void Create(RawWebSocket& client, const std::string& name, int maxMembers) {
    // The sender becomes the room's first member, actor 1, and its master. Later joins count up
    // from there, and the tests rely on these numbers.
    client.SendText(Json{{"op", "createRoom"}, {"name", name}, {"maxMembers", maxMembers}}.dump());
    EXPECT_TRUE(client.ReceiveTextWith("\"joinedRoom\"", kWait)) << name;
}

void Join(RawWebSocket& client, const std::string& name) {
    client.SendText(Json{{"op", "joinRoom"}, {"name", name}}.dump());
    EXPECT_TRUE(client.ReceiveTextWith("\"joinedRoom\"", kWait)) << name;
}

// A room of two whose members show at the end of a test that their room still works.
struct RoomOfTwo {
    // Both sockets are owned here, so the room lasts as long as this object. A test that wants the
    // room at its end has to keep the object that long.
    std::unique_ptr<RawWebSocket> mHost;
    std::unique_ptr<RawWebSocket> mGuest;
};

RoomOfTwo MakeRoomOfTwo(const ServerProcess& server, const std::string& name) {
    RoomOfTwo room{Connected(server), Connected(server)};
    Create(*room.mHost, name, 2);
    Join(*room.mGuest, name);
    return room;
}

std::string Call(const std::string& name, Json args, Json to = "all") {
    // The target is itself JSON because it takes two forms: a word such as "all" or "others", or
    // the number of one actor, as in Call("OnlyForTwo", args, 2). The arguments are a JSON array
    // with one element for each argument.
    return Json{{"op", "call"}, {"name", name}, {"args", std::move(args)}, {"to", std::move(to)}}.dump();
}

// The server counts a refusal once the socket's end has reached it, a moment after the client saw it.
bool MetricsShow(const ServerProcess& server, const std::string& line) {
    // Up to 100 looks 50 ms apart, so at least five seconds before giving up. The text is searched
    // as a plain substring: "total 1" would also match "total 10", which is why some callers end
    // the line with a newline to pin the value.
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (server.AdminGet("/metrics").find(line) != std::string::npos) {
            return true;
        }
        usleep(50 * 1000);
    }
    // Shows all metrics at the time of giving up, so that a failure tells a wrong count from a
    // metric that is not there.
    ADD_FAILURE() << server.AdminGet("/metrics");
    return false;
}

// Two members of a room exchange one call each way: the proof that a room still works.
void ExpectRoomWorks(RawWebSocket& first, RawWebSocket& second, const std::string& tag) {
    // Sent to the others, so that the answer seen by each side must have come through the server
    // from its partner. The tag makes the names differ from those of calls the test sent before.
    first.SendText(Call("Ping" + tag, Json::array({1}), "others"));
    EXPECT_TRUE(second.ReceiveTextWith("Ping" + tag, kWait)) << tag;
    second.SendText(Call("Pong" + tag, Json::array({2}), "others"));
    EXPECT_TRUE(first.ReceiveTextWith("Pong" + tag, kWait)) << tag;
}

// A room of three whose match the host began with its start call; each member's rejoin token.
struct RunningMatch {
    // Both vectors go by order of entry: index k belongs to actor k + 1, so mTokens[1] is the
    // token of actor 2.
    std::vector<std::unique_ptr<RawWebSocket>> mMembers;
    std::vector<std::string> mTokens;
};

RunningMatch BeginMatch(const ServerProcess& server, const std::string& name, double graceSeconds) {
    RunningMatch match;
    for (int k = 0; k < 3; ++k) {
        match.mMembers.push_back(Connected(server));
        RawWebSocket& member = *match.mMembers.back();
        // The first client creates the room and so becomes its master, the one member whose start
        // call is accepted. The others join in turn, each after the previous one was admitted,
        // which fixes the actor numbers.
        member.SendText(k == 0 ? Json{{"op", "createRoom"},
                                      {"name", name},
                                      {"maxMembers", 3},
                                      {"graceSeconds", graceSeconds},
                                      {"spectators", true}}
                                     .dump()
                               : Json{{"op", "joinRoom"}, {"name", name}}.dump());
        const Json joined = Parse(member.ReceiveTextWith("\"joinedRoom\"", kWait));
        match.mTokens.push_back(joined.value("token", ""));
    }
    match.mMembers[0]->SendText(
        Json{{"op", "call"}, {"name", "StartMatch"}, {"args", Json::array()}, {"beginsMatch", true}}.dump());
    // Waits for the start call on all three, the host included. From here on the match is running
    // for everybody and the frames from the setup have been passed.
    for (const auto& member : match.mMembers) {
        EXPECT_TRUE(member->ReceiveTextWith("StartMatch", kWait));
    }
    return match;
}

// The frames up to and including the first that holds `last`.
std::vector<Json> FramesUntil(RawWebSocket& client, const std::string& last) {
    std::vector<Json> frames;
    // Ends without the wanted text if nothing more comes within the wait. The frames gathered so
    // far are returned even then, so a caller has to check that the last one is what it waited
    // for.
    while (std::optional<RawWebSocket::Frame> frame = client.Receive(kWait)) {
        if (frame->mKind != RawWebSocket::Frame::Kind::Text) {
            continue;
        }
        frames.push_back(Json::parse(frame->mPayload, nullptr, false));
        if (frame->mPayload.find(last) != std::string::npos) {
            break;
        }
    }
    return frames;
}

std::vector<std::string> CallNamesIn(const std::vector<Json>& frames) {
    std::vector<std::string> names;
    for (const Json& frame : frames) {
        // Uses value with a default, so that frames with no event or name field are simply passed
        // over or listed as empty.
        if (frame.value("event", "") == "call") {
            names.push_back(frame.value("name", ""));
        }
    }
    return names;
}

// A metric's value as the admin port shows it now; -1 when it is not there.
double MetricValue(const ServerProcess& server, const std::string& name) {
    const std::string metrics = server.AdminGet("/metrics");
    // The newline in front and the blank behind match a line that starts with exactly this name;
    // the "# TYPE" line, where the name stands in the middle, is not taken. The value starts after
    // the newline, the name and the blank, hence the size plus 2.
    const std::size_t at = metrics.find("\n" + name + " ");
    return at == std::string::npos ? -1.0 : std::stod(metrics.substr(at + name.size() + 2));
}

// Retries a client until the server admits it: it frees a place once a socket is gone, a moment after the
// client saw the close.
std::unique_ptr<RawWebSocket> ConnectedOnceAdmitted(const ServerProcess& server) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        auto client = std::make_unique<RawWebSocket>(server.Port());
        // A full server may refuse the upgrade or accept it and then send an error. Either way
        // this attempt's socket is dropped and a new one is tried after 50 ms; callers check for
        // the null returned when all 100 attempts fail.
        if (client->Handshake()) {
            client->SendText(Json{{"op", "connect"}, {"version", kVersion}}.dump());
            if (client->ReceiveTextWith("joinedLobby", kWait)) {
                return client;
            }
        }
        usleep(50 * 1000);
    }
    ADD_FAILURE() << "no client was admitted";
    return nullptr;
}

TEST(RoomServerTest, StartsOnFreePortsServesHealthAndMetricsAndStopsOnSigterm) {
    ServerProcess server({"--drain-timeout", "1"});
    ASSERT_TRUE(server.IsListening());
    // Players and administration must have separate ports, as the metrics and the health answer
    // are served on the second alone.
    EXPECT_NE(server.Port(), server.AdminPort());

    EXPECT_THAT(server.AdminGet("/health"), HasSubstr("200 OK"));
    auto client = Connected(server);
    const std::string metrics = server.AdminGet("/metrics");
    EXPECT_THAT(metrics, HasSubstr("# TYPE vantora_connections gauge\nvantora_connections 1\n"));
    // One message, the connect request of the single client. The requests to the admin port are
    // counted neither as connections nor as messages.
    EXPECT_THAT(metrics, HasSubstr("vantora_messages_in_total 1\n"));
    EXPECT_THAT(server.AdminGet("/elsewhere"), HasSubstr("404"));

    RawWebSocket wrongPath(server.Port());
    EXPECT_FALSE(wrongPath.Handshake("/rooms"));
    EXPECT_THAT(wrongPath.HandshakeResponse(), HasSubstr("404"));

    // The client never reads the notice, so only the drain bound ends the wait for it.
    server.Signal(SIGTERM);
    // The exit status is 0 even though the drain ran out of time: a client that does not react
    // must not turn an orderly stop into a failure.
    EXPECT_EQ(server.WaitForExit(kWait), 0);
    EXPECT_TRUE(server.WaitForLogLine("\"drain_timed_out\"", kWait));
}

TEST(RoomServerTest, MembersReceiveEveryCallOfTheirRoomInOneOrderStampedWithTheRealSender) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    auto first = Connected(server);
    auto second = Connected(server);
    Create(*first, "1234", 2);
    Join(*second, "1234");
    EXPECT_TRUE(first->ReceiveTextWith("memberEntered", kWait));

    // Interleaved sends from both; a claimed identity in the request must not change the stamped actor.
    constexpr int kEach = 20;
    for (int k = 0; k < kEach; ++k) {
        first->SendText(Json{{"op", "call"}, {"name", "OnBid"}, {"args", {k, 1}}, {"actor", 2}}.dump());
        second->SendText(Json{{"op", "call"}, {"name", "OnFold"}, {"args", {k}}, {"sender", 1}}.dump());
    }
    std::vector<std::vector<std::string>> streams(2);
    std::vector<RawWebSocket*> members = {first.get(), second.get()};
    for (std::size_t m = 0; m < members.size(); ++m) {
        std::uint64_t lastSequence = 0;
        // Each member receives 40 calls, its own 20 and the other's 20, because a call without a
        // target goes to the whole room.
        for (int k = 0; k < 2 * kEach; ++k) {
            const Json call = Parse(members[m]->ReceiveTextWith("\"call\"", kWait));
            ASSERT_TRUE(call.is_object());
            // Sequence numbers must grow strictly. A client names the last one it has seen when it
            // rejoins, so a repeated or smaller number would make the replay start at the wrong
            // place.
            EXPECT_GT(call["seq"].get<std::uint64_t>(), lastSequence);
            lastSequence = call["seq"].get<std::uint64_t>();
            const int actor = call["actor"].get<int>();
            // The first client claimed actor 2 and the second claimed sender 1, each the other's
            // number. The name shows who really sent the call, and the stamp must agree with that.
            EXPECT_EQ(actor, call["name"] == "OnBid" ? 1 : 2) << call.dump();
            streams[m].push_back(call.dump());
        }
    }
    // Compares the full text of the calls, so both members must have had the same order and also
    // the same numbers, times and arguments.
    EXPECT_EQ(streams[0], streams[1]);

    first->SendText(Call("OnlyForTwo", Json::array({true}), 2));
    first->SendText(Call("ForEveryone", Json::array({Json::array({3, 1, 2})})));
    const Json direct = Parse(second->ReceiveTextWith("\"call\"", kWait));
    EXPECT_EQ(direct["name"], "OnlyForTwo");
    EXPECT_EQ(direct["args"], Json::array({true}));
    // The first call the sender sees after the forty is ForEveryone, although OnlyForTwo was sent
    // before it: a call to one actor is not echoed to its sender.
    const Json own = Parse(first->ReceiveTextWith("\"call\"", kWait));
    EXPECT_EQ(own["name"], "ForEveryone");
    // The outer array is the argument list and the inner one a single argument that is itself a
    // list, so nesting has to come through unchanged.
    EXPECT_EQ(own["args"], Json::array({Json::array({3, 1, 2})}));
    // Stamped with the server's clock in milliseconds, in the order the server relayed them.
    ASSERT_TRUE(direct["time"].is_number_integer()) << direct.dump();
    EXPECT_GE(own["time"].get<std::int64_t>(), direct["time"].get<std::int64_t>());
}

// A device whose state parted from its master's tells the host, which counts it; a report without a
// positive call count is refused.
TEST(RoomServerTest, DesyncReportsAreCountedInTheMetricsAndLogged) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    auto client = Connected(server);
    Create(*client, "4321", 2);
    client->SendText(Json{{"op", "reportDesync"}, {"callCount", 0}}.dump());
    EXPECT_THAT(Parse(client->ReceiveTextWith("\"error\"", kWait)).value("code", ""), "bad_message");
    client->SendText(Json{{"op", "reportDesync"}, {"callCount", 120}}.dump());
    // A total of 1 after two reports shows that the one with a call count of 0 was refused before
    // it was counted.
    EXPECT_TRUE(MetricsShow(server, "vantora_desync_reports_total 1\n"));
    const Json line = Parse(server.WaitForLogLine("\"desync_report\"", kWait));
    EXPECT_EQ(line.value("call_count", 0), 120);
    EXPECT_EQ(line.value("room", ""), "4321");
}

TEST(RoomServerTest, TheLobbyAndRandomJoinKeepToTheGameVersionAndTheFilter) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    auto host = Connected(server);
    auto older = Connected(server, "Vantora_v1.2");
    auto seeker = Connected(server);
    // No name is given, so the server picks one, which the test reads from the reply. Of the two
    // properties only playercount is named for the lobby; the other has to stay out of the
    // listings.
    host->SendText(Json{{"op", "createRoom"},
                        {"maxMembers", 4},
                        {"properties", {{"playercount", 4}, {"secret", "x"}}},
                        {"lobbyProperties", {"playercount"}}}
                       .dump());
    const Json created = Parse(host->ReceiveTextWith("\"joinedRoom\"", kWait));
    ASSERT_TRUE(created.is_object());
    const std::string name = created["room"];

    older->SendText(Json{{"op", "joinRoom"}, {"name", name}}.dump());
    // A room of another version is reported as not existing, and not as forbidden, which agrees
    // with the empty list that the same client gets next.
    EXPECT_THAT(Parse(older->ReceiveTextWith("joinRoomFailed", kWait))["reason"].get<std::string>(),
                HasSubstr("no such room"));
    older->SendText(R"({"op": "listRooms"})");
    EXPECT_EQ(Parse(older->ReceiveTextWith("roomList", kWait))["rooms"], Json::array());
    seeker->SendText(R"({"op": "listRooms"})");
    const Json listing = Parse(seeker->ReceiveTextWith("roomList", kWait));
    ASSERT_EQ(listing["rooms"].size(), 1U);
    // Compared as a whole object, so the property that was not named for the lobby must be absent.
    EXPECT_EQ(listing["rooms"][0]["properties"], (Json{{"playercount", 4}}));
    EXPECT_EQ(listing["rooms"][0]["members"], 1);

    // The only room of this version has a playercount of 4 and space for 4. A search for 3 must
    // fail, although that room has places free; the next search, which matches, must find it.
    seeker->SendText(R"({"op": "joinRandomRoom", "properties": {"playercount": 3}, "maxMembers": 3})");
    EXPECT_TRUE(seeker->ReceiveTextWith("joinRandomFailed", kWait));
    seeker->SendText(R"({"op": "joinRandomRoom", "properties": {"playercount": 4}, "maxMembers": 4})");
    const Json joined = Parse(seeker->ReceiveTextWith("\"joinedRoom\"", kWait));
    EXPECT_EQ(joined["room"], name);
    EXPECT_EQ(joined["actor"], 2);
    EXPECT_EQ(joined["state"]["master"], 1);
}

// A call is encoded once for all its members; rooms of two game versions may share a name and their
// streams' numbers, and each still hears only its own calls.
TEST(RoomServerTest, SameNamedRoomsOfTwoVersionsEachHearTheirOwnCalls) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    std::vector<std::unique_ptr<RawWebSocket>> members;
    // Members 0 and 1 share the room of the first version and members 2 and 3 the one of the
    // second. Both rooms are built by the same steps.
    for (const char* version : {kVersion, "Vantora_v1.2"}) {
        members.push_back(Connected(server, version));
        Create(*members.back(), "same", 2);
        members.push_back(Connected(server, version));
        Join(*members.back(), "same");
    }
    members[0]->SendText(Call("OnNew", Json::array({1})));
    members[2]->SendText(Call("OnOld", Json::array({2})));
    for (std::size_t m = 0; m < members.size(); ++m) {
        // The first call each member receives is checked, so a call that strayed in from the room
        // of the other version would show up as the wrong name.
        const Json call = Parse(members[m]->ReceiveTextWith("\"call\"", kWait));
        EXPECT_EQ(call["name"], m < 2 ? "OnNew" : "OnOld") << m;
    }
}

TEST(RoomServerTest, MalformedRequestsGetAnErrorAndTheServerAndOtherRoomsGoOn) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    const RoomOfTwo roomA = MakeRoomOfTwo(server, "A");

    struct Case {
        const char* mLabel;
        std::string mFrame;
        const char* mCode;
        bool mBinary = false;
    };
    // The codes follow how far a request gets: bad_json is not JSON at all, bad_message is JSON of
    // the wrong form or type, unknown_op has an op nobody handles, and refused is well formed but
    // does not fit the room, such as actor 42 in a room of two. 4294967296 is two to the power of
    // 32 and so just past 32 bits.
    const std::vector<Case> cases = {
        {"not JSON", "{\"op\": \"call\",", "bad_json"},
        {"not an object", "[1, 2, 3]", "bad_message"},
        {"op not a string", R"({"op": 5})", "bad_message"},
        {"unknown op", R"({"op": "teleport"})", "unknown_op"},
        {"fractional argument", Call("OnBid", Json::array({1.5, 0})), "bad_message"},
        {"object argument", Call("OnBid", Json::array({Json::object()})), "bad_message"},
        {"mixed array argument", Call("OnBid", Json::array({Json::array({1, "x"})})), "bad_message"},
        {"argument over 32 bits", Call("OnBid", Json::array({4294967296LL})), "bad_message"},
        {"bad target", Call("OnBid", Json::array({1}), "everyone"), "bad_message"},
        {"join without a name", R"({"op": "joinRoom"})", "bad_message"},
        {"second connect", Json{{"op", "connect"}, {"version", kVersion}}.dump(), "already_connected"},
        {"master to a stranger", R"({"op": "setMasterClient", "actor": 42})", "refused"},
        {"call to an absent actor", Call("OnBid", Json::array({1}), 9), "refused"},
        {"binary frame", "\x01\x02\x03", "bad_message", true},
        {"deeply nested", std::string(8000, '[') + std::string(8000, ']'), "bad_message"},
    };
    // All cases go over the same connection, so each error answered also shows that the one before
    // it did not close the connection.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        c.mBinary ? roomA.mHost->SendBinary(c.mFrame) : roomA.mHost->SendText(c.mFrame);
        const Json error = Parse(roomA.mHost->ReceiveTextWith("\"error\"", kWait));
        ASSERT_TRUE(error.is_object());
        EXPECT_EQ(error["code"], c.mCode);
        EXPECT_FALSE(error["message"].get<std::string>().empty());
    }

    // A text frame must be UTF-8: the WebSocket itself is broken, so it closes with "invalid payload".
    auto garbled = Connected(server);
    garbled->SendText("{\"op\": \"\xff\xfe\"}");
    EXPECT_EQ(garbled->WaitForClose(kWait), 1007);
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"bad_frame\"} 1"));

    // Has done the WebSocket upgrade but sent no connect request. The id of a request must come
    // back in the error, so that a client can tell which of its requests failed.
    RawWebSocket early(server.Port());
    ASSERT_TRUE(early.Handshake());
    early.SendText(R"({"op": "listRooms", "id": 7})");
    const Json notConnected = Parse(early.ReceiveTextWith("\"error\"", kWait));
    EXPECT_EQ(notConnected["code"], "not_connected");
    EXPECT_EQ(notConnected["id"], 7);

    roomA.mHost->SendText(R"({"op": "ping", "id": 3})");
    EXPECT_EQ(Parse(roomA.mHost->ReceiveTextWith("pong", kWait))["id"], 3);
    ExpectRoomWorks(*roomA.mHost, *roomA.mGuest, "A");
}

TEST(RoomServerTest, RoomLimitsAreRefusedWithAReason) {
    ServerProcess server({"--max-rooms", "2", "--max-members", "8"});
    ASSERT_TRUE(server.IsListening());
    auto client = Connected(server);

    Json manyProperties = Json::object();
    // 65 different keys with small values, so it is their number that breaks the limit and not the
    // size of any one of them.
    for (int k = 0; k < 65; ++k) {
        manyProperties["k" + std::to_string(k)] = k;
    }
    struct Case {
        const char* mLabel;
        Json mRequest;
        const char* mReplyEvent;
        const char* mReason;
    };
    // Most rows lie just past their limit: 65 characters where 64 are allowed, 9 members on a
    // server started with at most 8. The texts of 5000 characters exceed 4096. Every refusal
    // leaves the client connected and in the lobby, so the next row can use it again.
    const std::vector<Case> cases = {
        {"long room name",
         {{"op", "createRoom"}, {"name", std::string(65, 'r')}, {"maxMembers", 2}},
         "createRoomFailed",
         "at most 64"},
        {"too many members",
         {{"op", "createRoom"}, {"name", "big"}, {"maxMembers", 9}},
         "createRoomFailed",
         "between 1 and 8"},
        {"long property value",
         {{"op", "createRoom"}, {"maxMembers", 2}, {"properties", {{"Name", std::string(5000, 'n')}}}},
         "createRoomFailed",
         "at most 4096"},
        {"too many properties",
         {{"op", "createRoom"}, {"maxMembers", 2}, {"properties", manyProperties}},
         "createRoomFailed",
         "too many properties"},
        {"long nickname",
         {{"op", "setNickname"}, {"nickname", std::string(65, 'n')}},
         "\"error\"",
         "at most 64"},
        {"long join name",
         {{"op", "joinRoom"}, {"name", std::string(65, 'j')}},
         "joinRoomFailed",
         "at most 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        client->SendText(c.mRequest.dump());
        const Json reply = Parse(client->ReceiveTextWith(c.mReplyEvent, kWait));
        ASSERT_TRUE(reply.is_object());
        // Failed room requests explain themselves in "reason" and general errors, such as the one
        // for the nickname, in "message"; the wanted text is looked for in whichever is there.
        const std::string reason = reply.contains("reason") ? reply["reason"] : reply["message"];
        EXPECT_THAT(reason, HasSubstr(c.mReason));
    }

    // In a room: oversized calls and member properties are refused and reach nobody.
    auto other = Connected(server);
    Create(*client, "one", 2);
    Join(*other, "one");
    client->SendText(Call("OnChat", Json::array({std::string(5000, 'c')})));
    EXPECT_THAT(Parse(client->ReceiveTextWith("\"error\"", kWait))["message"].get<std::string>(),
                HasSubstr("at most 4096"));
    // 33 arguments of the value 1, one more than the 32 that a call may have.
    client->SendText(Call("OnArgs", Json(std::vector<int>(33, 1))));
    EXPECT_THAT(Parse(client->ReceiveTextWith("\"error\"", kWait))["message"].get<std::string>(),
                HasSubstr("at most 32"));
    client->SendText(Json{{"op", "setMemberProperties"}, {"properties", manyProperties}}.dump());
    EXPECT_THAT(Parse(client->ReceiveTextWith("\"error\"", kWait))["message"].get<std::string>(),
                HasSubstr("too many properties"));
    ExpectRoomWorks(*client, *other, "one");

    auto third = Connected(server);
    auto fourth = Connected(server);
    Create(*third, "two", 2);
    // Rooms "one" and "two" are still open because their members are, so this would be the third
    // on a server that allows two.
    fourth->SendText(Json{{"op", "createRoom"}, {"name", "three"}, {"maxMembers", 2}}.dump());
    EXPECT_THAT(Parse(fourth->ReceiveTextWith("createRoomFailed", kWait))["reason"].get<std::string>(),
                HasSubstr("maximum of 2 rooms"));
}

TEST(RoomServerTest, ConnectionsBeyondTheMaximumAreTurnedAwayAndTheirPlaceFreesWhenOneCloses) {
    ServerProcess server({"--max-connections", "2"});
    ASSERT_TRUE(server.IsListening());
    auto first = Connected(server);
    auto second = Connected(server);
    RawWebSocket third(server.Port());
    // The upgrade itself succeeds for a client over the maximum. That gives the server a way to
    // send a readable reason before it closes with 1008.
    ASSERT_TRUE(third.Handshake());
    const Json refused = Parse(third.ReceiveTextWith("\"error\"", kWait));
    EXPECT_EQ(refused["code"], "server_full");
    EXPECT_EQ(third.WaitForClose(kWait), 1008);

    // A leave that was asked for is confirmed first and then closed with 1000, the normal code,
    // unlike the 1008 of the client turned away.
    first->SendText(R"({"op": "disconnect"})");
    EXPECT_TRUE(first->ReceiveTextWith("\"disconnected\"", kWait));
    EXPECT_EQ(first->WaitForClose(kWait), 1000);
    // The server frees the place once the socket is gone, a moment after the client saw the close.
    bool admitted = false;
    for (int attempt = 0; attempt < 100 && !admitted; ++attempt) {
        RawWebSocket later(server.Port());
        ASSERT_TRUE(later.Handshake());
        later.SendText(Json{{"op", "connect"}, {"version", kVersion}}.dump());
        // Looks at the first frame alone: it is either the welcome to the lobby or the refusal of
        // a server that still counts the old socket. Each attempt uses a new socket, as a refused
        // one is closed.
        std::optional<RawWebSocket::Frame> reply = later.Receive(kWait);
        ASSERT_TRUE(reply);
        admitted = reply->mPayload.find("joinedLobby") != std::string::npos;
        if (!admitted) {
            usleep(50 * 1000);
        }
    }
    EXPECT_TRUE(admitted);
}

TEST(RoomServerTest, SettingsComeFromTheCommandLineOrTheEnvironment) {
    struct Case {
        const char* mLabel;
        std::string mArguments;
        int mExit;
        const char* mOutput;
    };
    // The exit status separates the stages: 0 for help, 2 for an address that cannot be used, 1
    // for certificate files that do not work, 105 for a limit outside its range. The certificate
    // rows ask for port 0 on both addresses, so they cannot fail over a port that is taken.
    const std::vector<Case> cases = {
        {"help", "--help", 0, "--max-message-bytes"},
        {"an address without a port", "--listen 127.0.0.1", 2, "--listen must be ADDR:PORT"},
        {"a port out of range", "--listen 127.0.0.1:70000", 2, "--listen must be ADDR:PORT"},
        {"a certificate without its key", "--listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 --tls-cert x.pem",
         1, "both a certificate file and a key file"},
        {"an unreadable certificate",
         "--listen 127.0.0.1:0 --admin-listen 127.0.0.1:0 --tls-cert /nonexistent.pem --tls-key "
         "/nonexistent.pem",
         1, "cannot read the TLS certificate"},
        {"a limit out of range", "--max-message-bytes 10", 105, "not in range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        // Error output is joined to the normal output, as popen reads only the latter and the
        // messages may be on either.
        const std::string command = std::string(VANTORA_SERVER_BINARY) + " " + c.mArguments + " 2>&1";
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char chunk[4096];
        // Reads until the program closes its output, which it does at the latest when it ends;
        // pclose then collects the exit status.
        while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) {
            output.append(chunk, got);
        }
        const int status = ::pclose(pipe);
        EXPECT_EQ(WEXITSTATUS(status), c.mExit) << output;
        EXPECT_THAT(output, HasSubstr(c.mOutput));
    }

    // The same kind of limit as on the command line, here set through the environment alone: with
    // one place, the second client must be turned away.
    ServerProcess server({}, {"VANTORA_MAX_CONNECTIONS=1"});
    ASSERT_TRUE(server.IsListening());
    auto first = Connected(server);
    RawWebSocket second(server.Port());
    ASSERT_TRUE(second.Handshake());
    EXPECT_EQ(Parse(second.ReceiveTextWith("\"error\"", kWait))["code"], "server_full");
}

TEST(RoomServerTest, FramesOverTheSizeLimitCloseTheConnectionWithTooBig) {
    ServerProcess server({"--max-message-bytes", "1024"});
    ASSERT_TRUE(server.IsListening());
    const RoomOfTwo roomA = MakeRoomOfTwo(server, "A");

    struct Case {
        const char* mLabel;
        bool mHeaderOnly;
    };
    // The first case sends a call of over 2000 bytes against a limit of 1024. The second announces
    // 1048576 bytes in its frame header, and the server has to refuse on that announcement without
    // waiting for the payload.
    for (const Case& c : {Case{"a whole frame", false}, Case{"a header announcing a megabyte", true}}) {
        SCOPED_TRACE(c.mLabel);
        auto big = Connected(server);
        c.mHeaderOnly ? big->SendHeaderOnly(1 << 20, 16)
                      : big->SendText(Call("X", Json::array({std::string(2000, 'x')})));
        EXPECT_EQ(big->WaitForClose(kWait), 1009);
    }
    ExpectRoomWorks(*roomA.mHost, *roomA.mGuest, "A");
    // Both cases are counted under the same reason, so the number is 2; the members of room A sent
    // nothing too large.
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"too_large\"} 2"));
}

TEST(RoomServerTest, AFloodOverTheRateLimitIsRefusedAndThenClosed) {
    // A burst of 10 and then 5 messages a second: the 200 calls sent below in one go are far
    // beyond both, while the few messages of the other clients stay within the burst.
    ServerProcess server({"--max-rate", "5", "--rate-burst", "10"});
    ASSERT_TRUE(server.IsListening());
    auto flooder = Connected(server);
    auto peer = Connected(server);
    Create(*flooder, "A", 2);
    Join(*peer, "A");
    const RoomOfTwo roomB = MakeRoomOfTwo(server, "B");

    constexpr int kSent = 200;
    for (int k = 0; k < kSent; ++k) {
        flooder->SendText(Call("OnBid", Json::array({k, 0}), "others"));
    }
    EXPECT_TRUE(flooder->ReceiveTextWith("rate_limited", kWait));
    // The flooder is told the reason first and then closed with 1008. It had sent all its calls
    // without reading, so this also shows that the warning still gets through.
    EXPECT_EQ(flooder->WaitForClose(kWait), 1008);

    int received = 0;
    // Reads the peer's frames up to the news that the flooder left, which comes after any relayed
    // calls. ASSERT ends the test if the frames stop before that.
    while (true) {
        std::optional<RawWebSocket::Frame> frame = peer->Receive(kWait);
        ASSERT_TRUE(frame);
        if (frame->mPayload.find("memberLeft") != std::string::npos) {
            break;
        }
        received += frame->mPayload.find("OnBid") != std::string::npos ? 1 : 0;
    }
    EXPECT_GT(received, 0);
    // Some calls must have arrived, those within the allowance, but not all 200: the refused ones
    // may not be relayed.
    EXPECT_LT(received, kSent);
    ExpectRoomWorks(*roomB.mHost, *roomB.mGuest, "B");
}

TEST(RoomServerTest, AReaderThatNeverReadsIsDroppedWhileOtherRoomsGoOn) {
    // The rate limit is raised far out of the way, so that the sender is not closed for flooding
    // and the full send queue is what ends the slow reader's connection.
    ServerProcess server(
        {"--max-send-queue-bytes", "65536", "--max-rate", "100000", "--rate-burst", "100000"});
    ASSERT_TRUE(server.IsListening());
    auto sender = Connected(server);
    // The small receive buffer and a client that does not read soon stop the flow on the way, so
    // data piles up in the server's queue for this connection.
    auto slow = Connected(server, kVersion, 4096);
    Create(*sender, "A", 2);
    Join(*slow, "A");
    const RoomOfTwo roomB = MakeRoomOfTwo(server, "B");

    // About 4 KB a call, so some 16 of them fill the queue of 65536 bytes once the socket buffers
    // in between are full. Sent to the others, so the sender's own queue does not grow.
    const std::string call = Call("OnChat", Json::array({std::string(4000, 'c')}), "others");
    bool dropped = false;
    // Enough to fill every buffer on the way many times over; stops as soon as the server gives up.
    for (int batch = 0; batch < 400 && !dropped; ++batch) {
        for (int k = 0; k < 20; ++k) {
            sender->SendText(call);
        }
        // Takes in what the sender has received, such as the memberLeft it looks for, until
        // nothing comes for 10 ms. The next batch is sent after that.
        while (std::optional<RawWebSocket::Frame> frame = sender->Receive(0.01)) {
            dropped = dropped || frame->mPayload.find("memberLeft") != std::string::npos;
        }
    }
    // The news may still be on its way when the last batch has been sent, so there is one longer
    // wait before the test fails.
    if (!dropped) {
        dropped = sender->ReceiveTextWith("memberLeft", kWait).has_value();
    }
    EXPECT_TRUE(dropped);
    ExpectRoomWorks(*roomB.mHost, *roomB.mGuest, "B");
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"send_queue_full\"} 1"));
}

TEST(RoomServerTest, AClientThatVanishesLeavesItsRoomWithinTheIdleTime) {
    ServerProcess server({"--idle-timeout", "1"});
    ASSERT_TRUE(server.IsListening());
    struct Case {
        const char* mLabel;
        bool mCloseSocket;
    };
    // In the first case the server can notice the closed socket. In the second the client keeps it
    // open but no longer reads, so it answers no pings, and only the idle time of one second can
    // end it.
    for (const Case& c : {Case{"the socket closes without a close frame", true},
                          Case{"the socket stays open but nothing answers", false}}) {
        SCOPED_TRACE(c.mLabel);
        auto goes = Connected(server);
        auto stays = Connected(server);
        // Each case has a room name of its own, so the second does not depend on the first room
        // having been removed.
        const std::string room = c.mCloseSocket ? "closed" : "silent";
        Create(*goes, room, 2);
        Join(*stays, room);
        if (c.mCloseSocket) {
            goes->Vanish();
        }
        // The remaining member keeps reading, so it answers the server's pings and stays; it takes over
        // the master role of the one that went.
        const Json left = Parse(stays->ReceiveTextWith("memberLeft", kWait));
        ASSERT_TRUE(left.is_object());
        // The client that went had made the room and was actor 1 and master. The remaining actor 2
        // must hear of the departure and then of its own new role.
        EXPECT_EQ(left["actor"], 1);
        EXPECT_EQ(Parse(stays->ReceiveTextWith("masterClientSwitched", kWait))["actor"], 2);
    }
}

TEST(RoomServerTest, SigtermTellsClientsClosesTheirConnectionsAndExits) {
    ServerProcess server({"--drain-timeout", "3"});
    ASSERT_TRUE(server.IsListening());
    auto first = Connected(server);
    auto second = Connected(server);
    Create(*first, "A", 2);
    Join(*second, "A");

    server.Signal(SIGTERM);
    for (RawWebSocket* client : {first.get(), second.get()}) {
        const Json closing = Parse(client->ReceiveTextWith("\"closing\"", kWait));
        ASSERT_TRUE(closing.is_object());
        EXPECT_THAT(closing["reason"].get<std::string>(), HasSubstr("shutting down"));
        // 1001 means that the server is going away, so a client can tell a shutdown from a
        // refusal, which closes with 1008.
        EXPECT_EQ(client->WaitForClose(kWait), 1001);
    }
    EXPECT_EQ(server.WaitForExit(kWait), 0);
    EXPECT_TRUE(server.WaitForLogLine("\"draining\"", kWait));
    // Each connection's log line says why the server closed it.
    for (int k = 0; k < 2; ++k) {
        const Json closed = Parse(server.WaitForLogLine("\"connection_closed\"", kWait));
        EXPECT_EQ(closed.value("reason", ""), "closed by the server: the server is shutting down");
    }
    EXPECT_TRUE(server.WaitForLogLine("\"stopped\"", kWait));
}

TEST(RoomServerTest, ACutMemberRejoinsItsSeatWithTheMissedCallsAndBadTokensAreRefused) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    RunningMatch match = BeginMatch(server, "5150", 30.0);
    for (const std::string& token : match.mTokens) {
        EXPECT_EQ(token.size(), 64U) << "256 bits as hex";
        EXPECT_EQ(token.find_first_not_of("0123456789abcdef"), std::string::npos) << token;
    }
    // Two members must not share a token, since whoever presents one is given the seat it belongs
    // to.
    EXPECT_NE(match.mTokens[0], match.mTokens[1]);
    RawWebSocket& host = *match.mMembers[0];
    match.mMembers[1]->SendText(Call("Roll", Json::array({3, 4})));
    Json confirmed;
    for (const auto& member : match.mMembers) {
        // All three receive the same stamped call, so it does not matter whose copy is kept. Its
        // sequence number marks the last call that the second member had before it vanished.
        confirmed = Parse(member->ReceiveTextWith("Roll", kWait));
    }
    match.mMembers[1]->Vanish();
    // The match has begun and the room has a grace time, so the member is reported as away, with
    // its seat kept, and not as having left.
    const Json away = Parse(host.ReceiveTextWith("memberAway", kWait));
    EXPECT_EQ(away["actor"], 2);

    host.SendText(Call("Move", Json::array({7})));
    match.mMembers[2]->SendText(Call("Shuffle", Json::array({Json::array({2, 0, 1})}), "others"));
    EXPECT_TRUE(host.ReceiveTextWith("Shuffle", kWait));

    auto intruder = Connected(server);
    struct Case {
        std::string mToken;
        const char* mCode;
    };
    // The second token is genuine but belongs to the host, who is still connected: a seat in use
    // is not handed over. Both attempts go over one connection, so a refusal does not close it.
    for (const Case& test :
         {Case{std::string(64, '0'), "token_unknown"}, Case{match.mTokens[0], "token_in_use"}}) {
        intruder->SendText(
            Json{{"op", "rejoin"}, {"room", "5150"}, {"token", test.mToken}, {"after", 0}}.dump());
        const Json refused = Parse(intruder->ReceiveTextWith("rejoinFailed", kWait));
        EXPECT_EQ(refused["code"], test.mCode) << refused.dump();
    }

    auto back = Connected(server);
    back->SendText(
        Json{{"op", "rejoin"}, {"room", "5150"}, {"token", match.mTokens[1]}, {"after", confirmed["seq"]}}
            .dump());
    const std::vector<Json> frames = FramesUntil(*back, "caughtUp");
    // At least the opening and the closing frame are needed before front and back can be checked
    // as two separate frames.
    ASSERT_GE(frames.size(), 2U);
    EXPECT_EQ(frames.front()["event"], "rejoined");
    EXPECT_EQ(frames.front()["actor"], 2);
    EXPECT_EQ(frames.back()["event"], "caughtUp");
    // Roll is not repeated, because the request named its sequence number as the last one seen.
    // Shuffle went to the others, and the absent member was one of them.
    EXPECT_EQ(CallNamesIn(frames), (std::vector<std::string>{"Move", "Shuffle"}));
    // Everything between "rejoined" and "caughtUp" must be marked as replay, so that a client can
    // tell past events from live ones. The first and last frames are left out, as they frame the
    // replay.
    for (std::size_t k = 1; k + 1 < frames.size(); ++k) {
        EXPECT_EQ(frames[k].value("replay", false), true) << frames[k].dump();
    }
    EXPECT_EQ(Parse(host.ReceiveTextWith("memberBack", kWait))["actor"], 2);
    ExpectRoomWorks(host, *back, "AfterRejoin");
    // One rejoin is counted; the two refused attempts are not.
    EXPECT_TRUE(MetricsShow(server, "vantora_rejoins_total 1\n"));
}

TEST(RoomServerTest, ASeatNotBackWithinTheGraceTimeHasDepartedAndItsRejoinIsRefused) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    // A grace time of 0.2 seconds, so that the wait of 300 ms below is past it. The other matches
    // here use 30 seconds, which do not run out during a test.
    RunningMatch match = BeginMatch(server, "5151", 0.2);
    match.mMembers[2]->Vanish();
    EXPECT_TRUE(match.mMembers[0]->ReceiveTextWith("memberAway", kWait));
    // Past the room's grace time; nothing is measured.
    usleep(300 * 1000);
    auto late = Connected(server);
    late->SendText(Json{{"op", "rejoin"}, {"room", "5151"}, {"token", match.mTokens[2]}}.dump());
    // The token of a departed seat is answered with "rejoin_expired" and not "token_unknown", so
    // the player learns that they came too late.
    EXPECT_EQ(Parse(late->ReceiveTextWith("rejoinFailed", kWait))["code"], "rejoin_expired");
    EXPECT_EQ(Parse(match.mMembers[0]->ReceiveTextWith("memberLeft", kWait))["actor"], 3);
    ExpectRoomWorks(*match.mMembers[0], *match.mMembers[1], "AfterDeparture");
}

TEST(RoomServerTest, ASpectatorWatchesARunningMatchFromItsStartAndCannotSendCalls) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    RunningMatch match = BeginMatch(server, "5152", 30.0);
    RawWebSocket& host = *match.mMembers[0];
    host.SendText(Call("Roll", Json::array({1, 1})));
    // Seen by another member, Roll has been relayed and belongs to the match before the spectator
    // arrives, so it has to be in the replay.
    EXPECT_TRUE(match.mMembers[2]->ReceiveTextWith("Roll", kWait));

    // A start call from a member that is not the master, or a second one, is not relayed.
    for (RawWebSocket* starter : {match.mMembers[1].get(), &host}) {
        // The second member is refused because it is not the master, the host because the match
        // has already begun. Neither call may become part of what spectators are shown.
        starter->SendText(
            Json{{"op", "call"}, {"name", "Restart"}, {"args", Json::array()}, {"beginsMatch", true}}.dump());
        EXPECT_EQ(Parse(starter->ReceiveTextWith("\"error\"", kWait))["code"], "refused");
    }

    auto spectator = Connected(server);
    spectator->SendText(Json{{"op", "setNickname"}, {"nickname", "onlooker"}}.dump());
    spectator->SendText(Json{{"op", "listMatches"}}.dump());
    const Json listed = Parse(spectator->ReceiveTextWith("matchList", kWait));
    ASSERT_EQ(listed["rooms"].size(), 1U) << listed.dump();
    EXPECT_EQ(listed["rooms"][0]["name"], "5152");
    spectator->SendText(Json{{"op", "watch"}, {"name", "5152"}}.dump());
    const std::vector<Json> frames = FramesUntil(*spectator, "caughtUp");
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front()["event"], "watching");
    // The first frame already names the actors who play in the match, so a spectator can assign
    // seats before the first replayed call.
    EXPECT_EQ(frames.front()["state"]["matchActors"], Json::array({1, 2, 3}));
    EXPECT_EQ(CallNamesIn(frames), (std::vector<std::string>{"StartMatch", "Roll"})) << "no Restart";

    host.SendText(Call("Move", Json::array({7})));
    const Json live = Parse(spectator->ReceiveTextWith("Move", kWait));
    // A live call carries no replay field at all, rather than one set to false.
    EXPECT_FALSE(live.contains("replay"));
    spectator->SendText(Call("Move", Json::array({9})));
    // The refusal has a code of its own, so a client can tell that it is only watching. The
    // spectator stays connected and still appears in the list below.
    EXPECT_EQ(Parse(spectator->ReceiveTextWith("\"error\"", kWait))["code"], "spectator");
    host.SendText(Json{{"op", "listSpectators"}}.dump());
    EXPECT_EQ(Parse(host.ReceiveTextWith("spectatorList", kWait))["spectators"], Json::array({"onlooker"}));
}

TEST(RoomServerTest, AMatchPastTheRoomLogBoundSaysSoOnceAndItsDroppedMembersLeaveAtOnce) {
    // With a bound of 8, the start call and the ten Rolls sent below, 11 calls in all, are more
    // than the room can keep for a replay.
    ServerProcess server({"--max-room-log", "8"});
    ASSERT_TRUE(server.IsListening());
    RunningMatch match = BeginMatch(server, "5153", 30.0);
    RawWebSocket& host = *match.mMembers[0];
    for (int k = 0; k < 10; ++k) {
        host.SendText(Call("Roll" + std::to_string(k), Json::array({k})));
        EXPECT_TRUE(host.ReceiveTextWith("Roll" + std::to_string(k), kWait));
    }
    EXPECT_TRUE(server.WaitForLogLine("\"room_log_full\"", kWait));
    match.mMembers[1]->Vanish();
    // The beginning of the name matches memberAway as well as memberLeft, so whichever of them
    // comes first is caught and then compared. The room still has 30 seconds of grace, but without
    // a full log nobody could be brought up to date.
    const Json left = Parse(host.ReceiveTextWith("\"member", kWait));
    EXPECT_EQ(left["event"], "memberLeft") << "no grace time once rejoining has ended";
    // Every line of the calls past the bound comes before the one of the closed connection.
    EXPECT_TRUE(server.WaitForLogLine("\"connection_closed\"", kWait));
    const auto logged = std::count_if(
        server.LogLines().begin(), server.LogLines().end(),
        [](const std::string& line) { return line.find("room_log_full") != std::string::npos; });
    // Several Rolls go past the bound, and just one line may be written about it.
    EXPECT_EQ(logged, 1);
}

// A process out of descriptors neither spins on its accept nor floods its log, and the sockets it holds
// before their upgrade count toward --max-connections, so that within the descriptors it never runs out.
TEST(RoomServerTest, ADescriptorShortageIsWaitedOutAndSocketsCountFromTheirAccept) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // As for the backend's port: in a process without a free descriptor, UBSan's vptr check reports
    // Boost's error categories as objects of no type ("invalid vptr") and stops the server.
    GTEST_SKIP() << "the sanitizers' checks misreport a process that is out of descriptors";
#endif
#endif
    struct Case {
        const char* mLabel;
        const char* mMaxConnections;
        bool mRunsOut;
    };
    // The same 160 sockets meet 96 descriptors in both cases. With 1000 connections allowed the
    // server runs out of descriptors; with 20 it turns sockets away long before that.
    for (const Case& c : {Case{"more connections allowed than descriptors", "1000", true},
                          Case{"fewer connections allowed than descriptors", "20", false}}) {
        SCOPED_TRACE(c.mLabel);
        // All sockets come from the loopback address, so the limit per address is raised above
        // their number to keep it from acting first.
        ServerProcess server(
            {"--max-connections", c.mMaxConnections, "--max-connections-per-address", "1000"});
        ASSERT_TRUE(server.IsListening());
        ASSERT_TRUE(server.LimitDescriptors(96));
        {
            // Silent sockets, well over the descriptors, held a moment.
            std::vector<std::unique_ptr<RawWebSocket>> silent;
            for (int k = 0; k < 160; ++k) {
                // A connection can be open on this side before the server accepts it, since the
                // kernel completes it and keeps it waiting. So each socket counts as open here
                // even while the server has no descriptor for it.
                silent.push_back(std::make_unique<RawWebSocket>(server.Port()));
                ASSERT_TRUE(silent.back()->IsOpen());
            }
            // Holds the shortage for one and a half seconds, long enough for repeated attempts to
            // show in the log. The sockets are closed together at the end of this block.
            usleep(1500 * 1000);
        }
        // The real test of recovery: once the silent sockets are gone, an ordinary client must get
        // in again.
        auto client = ConnectedOnceAdmitted(server);
        ASSERT_TRUE(client);
        ASSERT_TRUE(server.WaitForLogLine("\"connection_opened\"", kWait));
        const auto& lines = server.LogLines();
        const auto failureLines = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("\"accept_failed\"") != std::string::npos;
        });
        // Read from the metrics, where each failure counts, while the log lines are limited; the
        // two numbers need not agree. The helper returns -1 for a metric that is not there, which
        // would fail both checks below.
        const double failures = MetricValue(server, "vantora_accept_failures_total");
        if (c.mRunsOut) {
            EXPECT_GT(failures, 0.0);
            // One line a second at most, over the second and a half of shortage and the recovery.
            EXPECT_LE(failureLines, 4);
        } else {
            EXPECT_EQ(failures, 0.0);
            EXPECT_EQ(failureLines, 0);
            EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"server_full\"}"));
        }
    }
}

// Upgraded sockets that only answer pings, or connected clients that never join a room, keep no slot.
TEST(RoomServerTest, ConnectionsThatNeverConnectOrNeverJoinAreClosedAndLetOthersIn) {
    // Four places: two for the players of room A and two for the silent sockets, so that the next
    // client finds the server full.
    ServerProcess server({"--max-connections", "4", "--connect-timeout", "1", "--lobby-timeout", "1"});
    ASSERT_TRUE(server.IsListening());
    RoomOfTwo playing = MakeRoomOfTwo(server, "A");
    std::vector<std::unique_ptr<RawWebSocket>> squatters;
    for (int k = 0; k < 2; ++k) {
        squatters.push_back(std::make_unique<RawWebSocket>(server.Port()));
        ASSERT_TRUE(squatters.back()->Handshake());
    }
    RawWebSocket turnedAway(server.Port());
    ASSERT_TRUE(turnedAway.Handshake());
    EXPECT_EQ(Parse(turnedAway.ReceiveTextWith("\"error\"", kWait))["code"], "server_full");

    // WaitForClose answers the server's pings on the way, as a squatter would.
    for (auto& squatter : squatters) {
        // The squatters upgraded but sent no connect request, so the connect timeout of one second
        // closes them. Answering pings does not count as connecting.
        EXPECT_EQ(squatter->WaitForClose(kWait), 1008);
    }
    auto idler = ConnectedOnceAdmitted(server);
    ASSERT_TRUE(idler);
    // This client did connect but enters no room, so the second deadline, the one for the lobby,
    // applies to it.
    EXPECT_EQ(idler->WaitForClose(kWait), 1008);
    // One count for each squatter. The client turned away earlier was refused for lack of a place
    // and does not appear here.
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"connect_deadline\"} 2"));
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"lobby_deadline\"} 1"));
    // The room's members have been connected longer than both deadlines: in a room, they stay.
    ExpectRoomWorks(*playing.mHost, *playing.mGuest, "A");
}

TEST(RoomServerTest, OneAddressHoldsAtMostItsShareOfConnectionsCountedBeforeTheUpgrade) {
    ServerProcess server({"--max-connections-per-address", "2"});
    ASSERT_TRUE(server.IsListening());
    auto upgraded = Connected(server);
    // Opens a socket and sends nothing, not even the upgrade request. Together with the upgraded
    // client it uses up the share of two.
    RawWebSocket silent(server.Port());
    RawWebSocket third(server.Port());
    // Unlike on a full server, the upgrade itself fails here, so there is no WebSocket over which
    // to send a reason; the metric tells it instead.
    EXPECT_FALSE(third.Handshake());
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"address_limit\"} 1"));
    // Closing the silent socket frees its share, so a later client from the same address is
    // admitted.
    silent.Vanish();
    EXPECT_TRUE(ConnectedOnceAdmitted(server));
}

// Over the memory of all send queues the client with the longest queue goes first; a reader that keeps
// up stays, and so does its room.
TEST(RoomServerTest, WhenTheSendMemoryIsFullTheSlowestReaderIsDroppedFirst) {
    // The limit for one queue is 64 times that for all queues together, so the total is reached
    // first and decides who is dropped. The raised rate limits keep the sender from being closed
    // for flooding.
    ServerProcess server({"--max-send-queue-total-bytes", "262144", "--max-send-queue-bytes", "16777216",
                          "--max-rate", "100000", "--rate-burst", "100000"});
    ASSERT_TRUE(server.IsListening());
    auto sender = Connected(server);
    auto slow = Connected(server, kVersion, 4096);
    auto reader = Connected(server);
    Create(*sender, "A", 3);
    Join(*slow, "A");
    Join(*reader, "A");

    const std::string call = Call("OnChat", Json::array({std::string(4000, 'c')}), "others");
    bool dropped = false;
    // The reader takes each batch before the next is sent; the slow one takes nothing.
    for (int batch = 0; batch < 400 && !dropped; ++batch) {
        for (int k = 0; k < 10; ++k) {
            sender->SendText(call);
        }
        // Taking ten calls after each ten sent keeps the reader's queue short, so the slow
        // client's is the longest when the total runs out, at some 65 calls of 4 KB.
        for (int k = 0; k < 10; ++k) {
            ASSERT_TRUE(reader->ReceiveTextWith("OnChat", kWait));
        }
        while (std::optional<RawWebSocket::Frame> frame = sender->Receive(0.001)) {
            dropped = dropped || frame->mPayload.find("memberLeft") != std::string::npos;
        }
    }
    if (!dropped) {
        dropped = sender->ReceiveTextWith("memberLeft", kWait).has_value();
    }
    EXPECT_TRUE(dropped);
    const Json line = Parse(server.WaitForLogLine("reads the slowest", kWait));
    // The slow client was the second to connect, so the log must name connection 2 and not the
    // reader or the sender.
    EXPECT_EQ(line.value("connection", 0), 2);
    ExpectRoomWorks(*sender, *reader, "A");
    // Exactly one client was dropped: removing the longest queue freed enough memory for the
    // room's other two to go on.
    EXPECT_TRUE(MetricsShow(server, "vantora_refused_frames_total{reason=\"send_memory_full\"} 1\n"));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
