/*
 * Runs two server processes against one Redis and checks, through real WebSocket connections, that
 * players on either node can share rooms. A raw client sends a JSON operation and waits for an
 * expected event. When the room lives on the other node, that event is a redirect, whose address,
 * room name and reservation the test uses to connect again and take the seat. Other tests drive
 * the game's room client, which must be pumped for its connection and redirects to progress. Most
 * steps wait for the server's answer before the next one is sent, because the nodes handle
 * separate connections independently and later checks rely on the earlier state.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "rooms/RecordingListener.h"
#include "services/net/RoomClient.h"
#include "support/RawWebSocket.h"
#include "support/RedisProcess.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Json = nlohmann::json;
using Testing::RawWebSocket;
using Testing::RedisProcess;
using Testing::ServerProcess;

// Sent by the raw sockets and also set as the room client's game version, so both kinds of client
// present the same one to the nodes.
constexpr const char* kVersion = "Vantora_v1.3_RC";
// Generous bounds on waiting: a failing test fails instead of hanging; nothing here measures a duration.
constexpr double kWait = 10.0;

// Turns both ways of getting no usable answer into a value that fails is_object(): a missing text
// becomes JSON null, and malformed text becomes a discarded value because exceptions are switched
// off. Callers assert is_object() before they index the result.
Json Parse(const std::optional<std::string>& text) {
    return text ? Json::parse(*text, nullptr, false) : Json();
}

// Opens a socket and returns it once the node has announced the lobby, so a caller can send a room
// operation straight away. The checks are EXPECT because gtest's ASSERT macros need a function
// returning void; a failed handshake is recorded and the socket is still returned.
std::unique_ptr<RawWebSocket> Connected(std::uint16_t port) {
    auto client = std::make_unique<RawWebSocket>(port);
    EXPECT_TRUE(client->Handshake()) << client->HandshakeResponse();
    client->SendText(Json{{"op", "connect"}, {"version", kVersion}}.dump());
    EXPECT_TRUE(client->ReceiveTextWith("joinedLobby", kWait));
    return client;
}

// The port of a redirect's ws://127.0.0.1:PORT/ address.
std::uint16_t PortOf(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    return static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)));
}

// Follows a redirect as the game's room client does: a new connection to the owning node, the same
// version, and a join by name with the reservation.
std::unique_ptr<RawWebSocket> FollowRedirect(const Json& redirect) {
    // The caller's first socket is left as it is; the seat is claimed on this second one. The
    // returned connection is the member in the room, so a test that needs the member to stay must
    // keep the pointer.
    auto moved = Connected(PortOf(redirect["address"]));
    moved->SendText(
        Json{{"op", "joinRoom"}, {"name", redirect["room"]}, {"reservation", redirect["reservation"]}}
            .dump());
    EXPECT_TRUE(moved->ReceiveTextWith("\"joinedRoom\"", kWait)) << redirect.dump();
    return moved;
}

// Proves that calls travel both ways between two members. Each call goes to "others", so it has to
// show up at the opposite socket, and the tag gives each use its own call names, such as
// PingRandom and PongRandom, which no other message in the test carries.
void ExpectRoomWorks(RawWebSocket& first, RawWebSocket& second, const std::string& tag) {
    first.SendText(Json{{"op", "call"}, {"name", "Ping" + tag}, {"args", {1}}, {"to", "others"}}.dump());
    EXPECT_TRUE(second.ReceiveTextWith("Ping" + tag, kWait)) << tag;
    second.SendText(Json{{"op", "call"}, {"name", "Pong" + tag}, {"args", {2}}, {"to", "others"}}.dump());
    EXPECT_TRUE(first.ReceiveTextWith("Pong" + tag, kWait)) << tag;
}

// gtest builds a new fixture object for each test, so each one starts with its own Redis and its
// own pair of nodes, and a room name used in one test cannot clash with another's.
class MultiNodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // missing Redis or a node that is not listening.
        ASSERT_NE(mRedis.Port(), 0) << "redis-server did not start";
        const std::vector<std::string> arguments = {"--redis", "127.0.0.1:" + std::to_string(mRedis.Port())};
        mNodeA = std::make_unique<ServerProcess>(arguments);
        mNodeB = std::make_unique<ServerProcess>(arguments);
        ASSERT_TRUE(mNodeA->IsListening());
        ASSERT_TRUE(mNodeB->IsListening());
    }

    // Declared before the nodes because members are destroyed in reverse order: both server
    // processes go first and Redis last. It is also constructed before SetUp runs, which needs its
    // port for the nodes' arguments.
    RedisProcess mRedis;
    std::unique_ptr<ServerProcess> mNodeA;
    std::unique_ptr<ServerProcess> mNodeB;
};

TEST_F(MultiNodeTest, PlayersArrivingAtDifferentNodesMeetInOneRandomRoom) {
    auto first = Connected(mNodeA->Port());
    // No room exists yet on either node, so the random join has to fail; the client then creates
    // the room that the later players look for.
    first->SendText(Json{{"op", "joinRandomRoom"}, {"properties", {{"playercount", 3}}}}.dump());
    ASSERT_TRUE(first->ReceiveTextWith("joinRandomFailed", kWait));
    first->SendText(
        Json{{"op", "createRoom"}, {"maxMembers", 3}, {"properties", {{"playercount", 3}}}}.dump());
    const Json joined = Parse(first->ReceiveTextWith("\"joinedRoom\"", kWait));
    ASSERT_TRUE(joined.is_object());

    // A room of another size is not offered; one of the right size on the other node is, with its seat.
    auto other = Connected(mNodeB->Port());
    other->SendText(Json{{"op", "joinRandomRoom"}, {"properties", {{"playercount", 4}}}}.dump());
    EXPECT_TRUE(other->ReceiveTextWith("joinRandomFailed", kWait));
    auto second = Connected(mNodeB->Port());
    second->SendText(Json{{"op", "joinRandomRoom"}, {"properties", {{"playercount", 3}}}}.dump());
    const Json redirect = Parse(second->ReceiveTextWith("\"redirect\"", kWait));
    ASSERT_TRUE(redirect.is_object());
    // The redirect must name the node where the room was created, not merely some other address.
    EXPECT_EQ(PortOf(redirect["address"]), mNodeA->Port());
    auto moved = FollowRedirect(redirect);
    EXPECT_TRUE(first->ReceiveTextWith("memberEntered", kWait));
    ExpectRoomWorks(*first, *moved, "Random");

    // The reservation was spent by the join: it does not let a second client in.
    auto replay = Connected(mNodeA->Port());
    // The room has three seats and two members, so a seat is still free. The refusal therefore
    // comes from the used reservation and not from a full room.
    replay->SendText(
        Json{{"op", "joinRoom"}, {"name", redirect["room"]}, {"reservation", redirect["reservation"]}}
            .dump());
    EXPECT_TRUE(replay->ReceiveTextWith("joinRoomFailed", kWait));
}

// Many waiting rooms of one size stand before the only room of another: a random join for that other size
// still finds it on the other node.
TEST_F(MultiNodeTest, ARandomJoinForOneSizeIsNotHiddenByManyWaitingRoomsOfAnother) {
    // Holds the creators' connections open, so the 210 rooms are still waiting, each with one of
    // three seats taken, when the seeker searches.
    std::vector<std::unique_ptr<RawWebSocket>> waiting;
    for (int k = 0; k < 210; ++k) {
        waiting.push_back(Connected(mNodeA->Port()));
        waiting.back()->SendText(
            Json{{"op", "createRoom"}, {"maxMembers", 3}, {"properties", {{"playercount", 3}}}}.dump());
        // Each room is confirmed before the next is requested, so all 210 exist before the room of
        // four is created.
        ASSERT_TRUE(waiting.back()->ReceiveTextWith("\"joinedRoom\"", kWait)) << k;
    }
    auto host = Connected(mNodeA->Port());
    host->SendText(
        Json{{"op", "createRoom"}, {"maxMembers", 4}, {"properties", {{"playercount", 4}}}}.dump());
    const Json room = Parse(host->ReceiveTextWith("\"joinedRoom\"", kWait));
    ASSERT_TRUE(room.is_object());
    auto seeker = Connected(mNodeB->Port());
    seeker->SendText(
        Json{{"op", "joinRandomRoom"}, {"properties", {{"playercount", 4}}}, {"maxMembers", 4}}.dump());
    const Json redirect = Parse(seeker->ReceiveTextWith("\"redirect\"", kWait));
    ASSERT_TRUE(redirect.is_object());
    // Comparing names shows that the seeker was sent to the host's room and not to one of the 210
    // others.
    EXPECT_EQ(redirect["room"], room["room"]);
    FollowRedirect(redirect);
    EXPECT_TRUE(host->ReceiveTextWith("memberEntered", kWait));
}

// A seat reserved for a client sent from the other node stays its own: the owning node's local players
// neither take it by a random join nor by name, and the client on its way gets in.
TEST_F(MultiNodeTest, ASeatReservedForARedirectedClientIsNotGivenToALocalPlayer) {
    // One request shared by the local players, the traveller and the latecomer, so their different
    // outcomes come from the state of the room and not from what they asked for.
    const Json random = {{"op", "joinRandomRoom"}, {"properties", {{"playercount", 4}}}, {"maxMembers", 4}};
    auto host = Connected(mNodeA->Port());
    host->SendText(
        Json{{"op", "createRoom"}, {"maxMembers", 4}, {"properties", {{"playercount", 4}}}}.dump());
    const Json room = Parse(host->ReceiveTextWith("\"joinedRoom\"", kWait));
    ASSERT_TRUE(room.is_object());
    std::vector<std::unique_ptr<RawWebSocket>> locals;
    // The host and these two fill three of the four seats, which leaves exactly one for the
    // traveller's reservation.
    for (int k = 0; k < 2; ++k) {
        locals.push_back(Connected(mNodeA->Port()));
        locals.back()->SendText(random.dump());
        ASSERT_TRUE(locals.back()->ReceiveTextWith("\"joinedRoom\"", kWait));
    }
    auto traveller = Connected(mNodeB->Port());
    traveller->SendText(random.dump());
    const Json redirect = Parse(traveller->ReceiveTextWith("\"redirect\"", kWait));
    ASSERT_TRUE(redirect.is_object());

    // Has to happen between the redirect and the moment it is followed: the room then counts three
    // members and one held seat. Both the random join and the join by name must be turned away.
    auto late = Connected(mNodeA->Port());
    late->SendText(random.dump());
    EXPECT_TRUE(late->ReceiveTextWith("joinRandomFailed", kWait));
    late->SendText(Json{{"op", "joinRoom"}, {"name", room["room"]}}.dump());
    const Json refused = Parse(late->ReceiveTextWith("joinRoomFailed", kWait));
    // The wording of the reason tells a held seat apart from other refusals, such as an unknown
    // room name.
    EXPECT_NE(refused.value("reason", "").find("held for players on their way"), std::string::npos)
        << refused.dump();
    // Three members plus this one make four, so the join succeeds only if the latecomer did not
    // get the last seat.
    FollowRedirect(redirect);
}

TEST_F(MultiNodeTest, APrivateRoomOnOneNodeIsJoinedByNameFromTheOtherAndItsNameIsTaken) {
    auto host = Connected(mNodeA->Port());
    host->SendText(
        Json{{"op", "createRoom"}, {"name", "4821"}, {"maxMembers", 2}, {"visible", false}}.dump());
    ASSERT_TRUE(host->ReceiveTextWith("\"joinedRoom\"", kWait));

    // Invisible rooms are never offered to a random join, on any node.
    auto stranger = Connected(mNodeB->Port());
    // Asks without properties or a size, so the hidden room cannot have been passed over for
    // failing a filter.
    stranger->SendText(Json{{"op", "joinRandomRoom"}}.dump());
    EXPECT_TRUE(stranger->ReceiveTextWith("joinRandomFailed", kWait));
    auto rival = Connected(mNodeB->Port());
    // Node B does not host the room, yet it must refuse the name: room names are unique across
    // both nodes.
    rival->SendText(Json{{"op", "createRoom"}, {"name", "4821"}, {"maxMembers", 2}}.dump());
    EXPECT_TRUE(rival->ReceiveTextWith("createRoomFailed", kWait));

    // Connects directly to the owning node while one of the two seats is free. A join by name
    // alone would be acceptable, as the friend's join below shows, so it is the reservation, which
    // no redirect here handed out, that gets this one refused.
    auto forger = Connected(mNodeA->Port());
    forger->SendText(
        Json{{"op", "joinRoom"}, {"name", "4821"}, {"reservation", "00112233445566778899aabbccddeeff"}}
            .dump());
    EXPECT_TRUE(forger->ReceiveTextWith("joinRoomFailed", kWait));

    auto friendOnB = Connected(mNodeB->Port());
    friendOnB->SendText(Json{{"op", "joinRoom"}, {"name", "4821"}}.dump());
    const Json redirect = Parse(friendOnB->ReceiveTextWith("\"redirect\"", kWait));
    ASSERT_TRUE(redirect.is_object());
    auto moved = FollowRedirect(redirect);
    ExpectRoomWorks(*host, *moved, "Private");

    // Full now (two members): a third is refused on the other node, not sent on.
    auto late = Connected(mNodeB->Port());
    late->SendText(Json{{"op", "joinRoom"}, {"name", "4821"}}.dump());
    EXPECT_TRUE(late->ReceiveTextWith("joinRoomFailed", kWait));
}

// The game's own room client on node B, sent to rooms on node A: it follows each redirect to the owning node
// and tells its flow only of the room it ends in, as a join answered by its own node would.
TEST_F(MultiNodeTest, TheGamesRoomClientFollowsRedirectsIntoRoomsOnTheOtherNode) {
    auto host = Connected(mNodeA->Port());
    host->SendText(
        Json{{"op", "createRoom"}, {"maxMembers", 3}, {"properties", {{"playercount", 3}}}}.dump());
    const Json random = Parse(host->ReceiveTextWith("\"joinedRoom\"", kWait));
    ASSERT_TRUE(random.is_object());
    auto friendHost = Connected(mNodeA->Port());
    friendHost->SendText(
        Json{{"op", "createRoom"}, {"name", "5173"}, {"maxMembers", 2}, {"visible", false}}.dump());
    ASSERT_TRUE(friendHost->ReceiveTextWith("\"joinedRoom\"", kWait));

    // Gives the client up to 1000 rounds with a 10 ms pause, about ten seconds, in line with
    // kWait. The condition is evaluated once more at the end, so progress made by the last Pump
    // still counts.
    const auto pumpUntil = [](Services::RoomClient& client, const std::function<bool()>& done) {
        for (int frame = 0; frame < 1000 && !done(); ++frame) {
            client.Pump();
            usleep(10 * 1000);
        }
        return done();
    };
    const std::string urlOfB = "ws://127.0.0.1:" + std::to_string(mNodeB->Port()) + "/";
    // Each row gives a way to join, the room it must end in and the host that should see the new
    // member. The host pointers are borrowed from the unique_ptrs above, which outlive the loop.
    const struct {
        const char* mWay;
        std::function<void(Services::RoomClient&)> mJoin;
        std::string mRoom;
        RawWebSocket* mHost;
    } joins[] = {
        {"random",
         [](Services::RoomClient& client) {
             Rooms::RandomJoinFilter filter;
             filter.mExpectedProperties = {{"playercount", 3}};
             client.JoinRandomRoom(filter);
         },
         random["room"].get<std::string>(), host.get()},
        {"by name", [](Services::RoomClient& client) { client.JoinRoom("5173"); }, "5173", friendHost.get()},
    };
    for (const auto& join : joins) {
        SCOPED_TRACE(join.mWay);
        Services::RoomClient::Settings settings;
        settings.mServerUrl = urlOfB;
        settings.mGameVersion = kVersion;
        Services::RoomClient client(settings);
        Rooms::RecordingListener events;
        client.SetListener(&events);
        // An Ok result here does not yet mean connected; the connection is completed by the
        // pumping on the next line.
        ASSERT_TRUE(client.Connect("Player2").IsOk());
        ASSERT_TRUE(pumpUntil(client, [&] { return client.IsConnected(); }));
        join.mJoin(client);
        ASSERT_TRUE(pumpUntil(client, [&] { return client.IsInRoom(); }));
        EXPECT_EQ(client.Room()->mName, join.mRoom);
        // Following the redirect means connecting to a second node, which announces its own lobby
        // as the first did. The listener must still see one JoinedLobby and one JoinedRoom, so the
        // hop stays invisible to the game.
        EXPECT_EQ(events.OfKind(Rooms::RoomEvent::Kind::JoinedRoom).size(), 1u);
        EXPECT_EQ(events.OfKind(Rooms::RoomEvent::Kind::JoinedLobby).size(), 1u);
        EXPECT_TRUE(events.OfKind(Rooms::RoomEvent::Kind::JoinRandomFailed).empty());
        EXPECT_TRUE(events.OfKind(Rooms::RoomEvent::Kind::JoinRoomFailed).empty());
        EXPECT_TRUE(join.mHost->ReceiveTextWith("memberEntered", kWait));
        // The room works from the client on its new node.
        client.SendCall("Hello", {1}, Rooms::CallTarget::Others());
        // Nothing pumps the client after this point, so the queued call is pushed out explicitly
        // before the host waits for it.
        client.SendOutgoingNow();
        EXPECT_TRUE(join.mHost->ReceiveTextWith("Hello", kWait));
    }
}

TEST_F(MultiNodeTest, ARejoinOrAWatchArrivingAtTheOtherNodeIsRedirectedToTheRoomsNode) {
    auto host = Connected(mNodeA->Port());
    auto guest = Connected(mNodeA->Port());
    // The grace period lets a member who drops out come back to its seat, and the spectators flag
    // is what the watcher further down relies on.
    host->SendText(Json{
        {"op", "createRoom"}, {"name", "7007"}, {"maxMembers", 2}, {"graceSeconds", 30}, {"spectators", true}}
                       .dump());
    ASSERT_TRUE(host->ReceiveTextWith("\"joinedRoom\"", kWait));
    guest->SendText(Json{{"op", "joinRoom"}, {"name", "7007"}}.dump());
    const Json joined = Parse(guest->ReceiveTextWith("\"joinedRoom\"", kWait));
    // The guest must have received the start before it vanishes, so that its loss falls within a
    // running match and the host sees memberAway.
    host->SendText(
        Json{{"op", "call"}, {"name", "StartMatch"}, {"args", Json::array()}, {"beginsMatch", true}}.dump());
    ASSERT_TRUE(guest->ReceiveTextWith("StartMatch", kWait));
    guest->Vanish();
    ASSERT_TRUE(host->ReceiveTextWith("memberAway", kWait));
    // Made while the guest is away, so the guest can learn of it only by catching up. The host
    // waits for its own call to come back, which shows the server has handled it before the rejoin
    // starts.
    host->SendText(Json{{"op", "call"}, {"name", "Roll"}, {"args", {6, 6}}}.dump());
    ASSERT_TRUE(host->ReceiveTextWith("Roll", kWait));

    auto watcher = Connected(mNodeB->Port());
    watcher->SendText(Json{{"op", "watch"}, {"name", "7007"}}.dump());
    const Json redirect = Parse(watcher->ReceiveTextWith("redirect", kWait));
    EXPECT_EQ(PortOf(redirect["address"]), mNodeA->Port());
    EXPECT_FALSE(redirect.contains("reservation")) << "a spectator takes no seat";

    Services::RoomClient::Settings settings;
    settings.mServerUrl = "ws://127.0.0.1:" + std::to_string(mNodeB->Port()) + "/";
    settings.mGameVersion = kVersion;
    Services::RoomClient client(settings);
    Rooms::RecordingListener events;
    client.SetListener(&events);
    ASSERT_TRUE(client.Connect("Player2").IsOk());
    // The token comes from the guest's original joinedRoom answer and ties this new client to the
    // seat that was left. The client is pointed at node B, so the rejoin has to be redirected to
    // node A.
    client.Rejoin({"7007", joined["token"].get<std::string>()}, 0);
    // Waits for CaughtUp and not just Rejoined, because the checks below need the missed calls to
    // have been delivered. The bound is again about ten seconds.
    for (int frame = 0; frame < 1000 && events.OfKind(Rooms::RoomEvent::Kind::CaughtUp).empty(); ++frame) {
        client.Pump();
        usleep(10 * 1000);
    }
    ASSERT_EQ(events.OfKind(Rooms::RoomEvent::Kind::Rejoined).size(), 1U);
    // The guest was the second to enter the room, and it must return as the same actor 2, not as a
    // newcomer with a fresh number.
    EXPECT_EQ(client.Room()->mLocalActor, 2);
    // The last call received is the one made during the absence, so the replay reached past
    // StartMatch to the newest call.
    EXPECT_EQ(events.OfKind(Rooms::RoomEvent::Kind::CallReceived).back().mCallName, "Roll");
    EXPECT_TRUE(host->ReceiveTextWith("memberBack", kWait));
    client.SendCall("Hello", {1}, Rooms::CallTarget::Others());
    client.SendOutgoingNow();
    EXPECT_TRUE(host->ReceiveTextWith("Hello", kWait));
}

TEST_F(MultiNodeTest, WhenANodeDiesItsMembersLoseTheConnectionAndTheOtherNodeForgetsItsRooms) {
    auto onB = Connected(mNodeB->Port());
    onB->SendText(Json{{"op", "createRoom"}, {"name", "doomed"}, {"maxMembers", 3}}.dump());
    ASSERT_TRUE(onB->ReceiveTextWith("\"joinedRoom\"", kWait));
    auto visitor = Connected(mNodeA->Port());
    visitor->SendText(Json{{"op", "joinRoom"}, {"name", "doomed"}}.dump());
    const Json redirect = Parse(visitor->ReceiveTextWith("\"redirect\"", kWait));
    ASSERT_TRUE(redirect.is_object());
    auto moved = FollowRedirect(redirect);

    // A second room whose members are both on node A, used after the kill to show that the
    // surviving node still serves its own rooms.
    auto hostA = Connected(mNodeA->Port());
    hostA->SendText(Json{{"op", "createRoom"}, {"name", "lasting"}, {"maxMembers", 2}}.dump());
    ASSERT_TRUE(hostA->ReceiveTextWith("\"joinedRoom\"", kWait));
    auto guestA = Connected(mNodeA->Port());
    guestA->SendText(Json{{"op", "joinRoom"}, {"name", "lasting"}}.dump());
    ASSERT_TRUE(guestA->ReceiveTextWith("\"joinedRoom\"", kWait));

    // SIGKILL cannot be caught, so the node gets no chance to close its sockets properly or to
    // withdraw its rooms from Redis. The other node has to find out by itself.
    mNodeB->Signal(SIGKILL);
    ASSERT_TRUE(mNodeB->WaitForExit(kWait).has_value());
    // Both members of the dead node's room see their connection end without a close frame.
    EXPECT_EQ(onB->WaitForClose(kWait), std::optional<int>(0));
    EXPECT_EQ(moved->WaitForClose(kWait), std::optional<int>(0));
    ExpectRoomWorks(*hostA, *guestA, "AfterKill");

    // Within the node's presence time-out the name is free again: a join is refused as unknown, and a
    // create on the surviving node takes the name.
    bool forgotten = false;
    // Up to 100 tries with a 100 ms pause give the time-out at least ten seconds to pass if the
    // name stays taken. Each try uses a new connection and ends the loop as soon as the name is
    // granted.
    for (int attempt = 0; attempt < 100 && !forgotten; ++attempt) {
        auto seeker = Connected(mNodeA->Port());
        seeker->SendText(Json{{"op", "createRoom"}, {"name", "doomed"}, {"maxMembers", 2}}.dump());
        // The fragment "reate" occurs in both createdRoom and createRoomFailed, so either answer
        // ends the wait at once. Waiting for success alone would spend the full kWait on each
        // refusal.
        const Json answer = Parse(seeker->ReceiveTextWith("reate", kWait));
        forgotten = answer.is_object() && answer["event"] == "createdRoom";
        if (!forgotten) {
            ::usleep(100 * 1000);
        }
    }
    EXPECT_TRUE(forgotten);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
