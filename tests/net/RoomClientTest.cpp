/*
 * Drives the room client against a real server process on loopback, and in one test against an
 * in-process room service, and checks the events its listener records. A Device pairs a client
 * with that listener; a request returns at once and its outcome arrives through Pump, so the tests
 * alternate a request with a PumpUntil on the condition it should bring about. Further tests cover
 * the reading of server addresses, the probe that tells whether a server is there, and the title
 * screen's use of that probe.
 */
#include "services/net/RoomClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "StoredSoundSwitches.h"
#include "platform/PreferenceStore.h"
#include "platform/Scheduler.h"
#include "platform/TemporaryDirectory.h"
#include "presentation/screens/UIManager.h"
#include "rooms/RecordingListener.h"
#include "services/net/ServerReachability.h"
#include "services/net/ServerUrl.h"
#include "services/profile/SavedProfile.h"
#include "support/CuttingProxy.h"
#include "support/QuietDebugLog.h"
#include "support/ServerProcess.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using Rooms::RecordingListener;
using Kind = Rooms::RoomEvent::Kind;
using ::testing::HasSubstr;
using Testing::ServerProcess;

// One device: its room client and what its online flow was told.
struct Device {
    // The listener is attached in the body, when both members exist, so the recorder is in place
    // before a test can call Connect.
    explicit Device(const std::string& url, LinkSettings link = {}) : mClient(Settings(url, link)) {
        mClient.SetListener(&mEvents);
    }
    // Static because it runs in the constructor's initialiser list, to build the value the client
    // is made from. The link settings stay at their defaults in every test but the TLS one, which
    // names a certificate to trust.
    static RoomClient::Settings Settings(const std::string& url, LinkSettings link) {
        RoomClient::Settings settings;
        settings.mServerUrl = url;
        settings.mLink = std::move(link);
        return settings;
    }
    // Counts from the start of the device's life, since the recorder outlives a lost connection. A
    // test that reconnects the same device must therefore count the earlier events in.
    std::size_t Count(Kind kind) const { return mEvents.OfKind(kind).size(); }

    RoomClient mClient;
    RecordingListener mEvents;
};

// Frames of the app: every device pumps, until `done` holds or a generous bound passes.
bool PumpUntil(const std::vector<Device*>& devices, const std::function<bool()>& done) {
    // A thousand frames of 10 ms bound the wait at about ten seconds plus the time spent pumping.
    // A device that is not in the list is not pumped here, so a condition about a device needs
    // that device listed.
    for (int frame = 0; frame < 1000; ++frame) {
        for (Device* device : devices) {
            device->mClient.Pump();
        }
        // Tested after the pumps, so a condition that already holds still gives each device one
        // round of pumping before the return.
        if (done()) {
            return true;
        }
        usleep(10 * 1000);
    }
    return false;
}

// The port is read from the running server, so servers of several test processes can run side by
// side. The scheme is the only other variable part: the TLS test uses "wss" for a trusting and a
// doubting client and the plain default for a third.
std::string UrlOf(const ServerProcess& server, const char* scheme = "ws") {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(server.Port()) + "/";
}

// A loopback port held bound but not listening: connections to it are refused, and no other test can take
// it until it is let go.
class HeldPort {
public:
    // Binds with port 0, left so by the zeroed address, which makes the kernel pick a free port;
    // getsockname then reads back which one. If either call fails the port stays 0, so tests check
    // Port() against 0 before they use the URL.
    HeldPort() : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(mSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            // The kernel reports the port in network byte order; ntohs turns it into the number
            // that belongs in a URL.
            mPort = ntohs(address.sin_port);
        }
    }
    ~HeldPort() { LetGo(); }
    // Copying is ruled out because the object owns the descriptor: two copies would both close it,
    // the second time perhaps closing a descriptor that has since been given to something else.
    HeldPort(const HeldPort&) = delete;
    HeldPort& operator=(const HeldPort&) = delete;
    std::uint16_t Port() const { return mPort; }
    std::string Url() const { return "ws://127.0.0.1:" + std::to_string(mPort) + "/"; }
    // May be called early and again by the destructor: the descriptor is set to -1 after the
    // close, so the second call does nothing. The port number is kept, so a server can afterwards
    // be started on the very port that was held.
    void LetGo() {
        if (mSocket >= 0) {
            ::close(mSocket);
            mSocket = -1;
        }
    }

private:
    int mSocket;
    std::uint16_t mPort = 0;
};

TEST(ServerUrlTest, ReadsSchemeHostPortAndPath) {
    struct Case {
        const char* mText;
        bool mOk;
        bool mTls;
        const char* mHost;
        int mPort;
        const char* mPath;
    };
    // The accepted rows fix the defaults: without a port wss means 443 and ws means 80, without a
    // path the path is "/", and the brackets of an IPv6 host are not part of the host. The refused
    // rows cover a foreign scheme, port 0, a port above 65535 and an empty host.
    const std::vector<Case> cases = {
        {"ws://127.0.0.1:7770/", true, false, "127.0.0.1", 7770, "/"},
        {"wss://rooms.example.org", true, true, "rooms.example.org", 443, "/"},
        {"ws://host/path", true, false, "host", 80, "/path"},
        {"ws://[::1]:9000/", true, false, "::1", 9000, "/"},
        {"http://host:1/", false, false, "", 0, ""},
        {"ws://host:0/", false, false, "", 0, ""},
        {"ws://host:99999/", false, false, "", 0, ""},
        {"ws://:80/", false, false, "", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        Platform::Result<ServerUrl> url = ServerUrl::Parse(c.mText);
        ASSERT_EQ(url.IsOk(), c.mOk) << url.Message();
        // The value is read only for addresses that parsed; for the refused rows the failed result
        // itself is the whole expectation.
        if (c.mOk) {
            EXPECT_EQ(url.Value().mTls, c.mTls);
            EXPECT_EQ(url.Value().mHost, c.mHost);
            EXPECT_EQ(url.Value().mPort, c.mPort);
            EXPECT_EQ(url.Value().mPath, c.mPath);
        }
    }
}

// A page plays on the server it came from; whatever the rule makes must read back as that server.
TEST(ServerUrlTest, APageRoomServerIsItsOwnOriginOverWebSocket) {
    struct Case {
        const char* mOrigin;
        const char* mServer;
    };
    const std::vector<Case> cases = {
        {"http://192.168.1.20:7770", "ws://192.168.1.20:7770/"},
        {"https://play.example.org", "wss://play.example.org/"},
        {"https://play.example.org:8443", "wss://play.example.org:8443/"},
        {"http://[fe80::1]:7770", "ws://[fe80::1]:7770/"},
        {"http://host:7770/index.html?x=1", "ws://host:7770/"},
        {"file://", ""},
        {"null", ""},
        {"", ""},
        {"http://", ""},
        {"http://user@host", ""},
        {"ws://host:7770", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mOrigin);
        const std::string server = RoomServerOfPage(c.mOrigin);
        EXPECT_EQ(server, c.mServer);
        // Reads the result back through the parser, so that the two rules cannot drift apart: an
        // address made here that Parse refused would leave the page unable to connect.
        if (!server.empty()) {
            EXPECT_TRUE(ServerUrl::Parse(server).IsOk()) << server;
        }
    }
}

TEST(RoomClientTest, TheServerAddressComesFromTheEnvironmentThenThePreferenceThenTheDefault) {
    Platform::TemporaryDirectory folder;
    // A store in a fresh folder holds no server address, so the first question below can only be
    // answered by the default. The variable is cleared first because the shell that runs the tests
    // may have set it.
    Platform::PreferenceStore preferences(folder.Path() / "preferences.json");
    ::unsetenv("VANTORA_ROOM_SERVER");
    EXPECT_EQ(RoomClient::ServerUrlSetting(&preferences), RoomClient::kDefaultServerUrl);
    ASSERT_TRUE(preferences.SetString(RoomClient::kServerUrlKey, "wss://rooms.example.org/").IsOk());
    EXPECT_EQ(RoomClient::ServerUrlSetting(&preferences), "wss://rooms.example.org/");
    ::setenv("VANTORA_ROOM_SERVER", "ws://10.0.0.2:7000/", 1);
    // The preference written above is still in the store, so this shows that the environment wins
    // over it and not merely that it is read. The variable is cleared afterwards because it
    // belongs to the whole process and would reach later tests.
    EXPECT_EQ(RoomClient::ServerUrlSetting(&preferences), "ws://10.0.0.2:7000/");
    ::unsetenv("VANTORA_ROOM_SERVER");
}

TEST(RoomClientTest, TwoDevicesMeetExchangeCallsInOneOrderAndHandTheMasterRoleOn) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    Device host(UrlOf(server));
    Device guest(UrlOf(server));
    // An Ok here says only that the attempt has begun; whether the server answered is known once
    // pumping has made IsConnected true. Room requests wait for that.
    ASSERT_TRUE(host.mClient.Connect("Player1").IsOk());
    ASSERT_TRUE(guest.mClient.Connect("Player2").IsOk());
    ASSERT_TRUE(PumpUntil({&host, &guest},
                          [&] { return host.mClient.IsConnected() && guest.mClient.IsConnected(); }));
    EXPECT_TRUE(host.mClient.IsReachable());

    Rooms::RoomOptions options;
    options.mName = "4321";
    options.mMaxMembers = 2;
    host.mClient.CreateRoom(options);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.mClient.IsInRoom(); }));
    guest.mClient.ListRooms();
    ASSERT_TRUE(PumpUntil({&guest}, [&] { return guest.mClient.Lobby().size() == 1; }));
    EXPECT_EQ(guest.mClient.Lobby()[0].mName, "4321");
    guest.mClient.JoinRoom("4321");
    // Both sides are awaited: the guest's own entry and the host's news of it arrive over
    // different connections, in no fixed order between them.
    ASSERT_TRUE(PumpUntil({&host, &guest},
                          [&] { return guest.mClient.IsInRoom() && host.Count(Kind::MemberEntered) == 1; }));
    EXPECT_TRUE(host.mClient.IsMasterClient());
    EXPECT_FALSE(guest.mClient.IsMasterClient());

    // Names are looked up by seat, so the wait below is over when each device has learnt the
    // other's properties: seat 1 is the guest's and seat 0 the host's.
    host.mClient.SetMemberProperties({{"Name", std::string("Ann")}, {"PlayerID", 0}});
    guest.mClient.SetMemberProperties({{"Name", std::string("Bob")}, {"PlayerID", 1}});
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] {
        return host.mClient.MemberName(1) == "Bob" && guest.mClient.MemberName(0) == "Ann";
    }));

    // Sent within the same frames from both sides: each device must see the same order, itself included.
    for (int k = 0; k < 5; ++k) {
        // False as the last argument sends a call to the whole room, the sender included. Five
        // rounds of one call from each side therefore make 10 received calls on both devices.
        host.mClient.SendCall(WireCall{"OnBid", {k, 0}}, false);
        guest.mClient.SendCall(WireCall{"OnFold", {k}}, false);
        host.mClient.Pump();
        guest.mClient.Pump();
    }
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] {
        return host.Count(Kind::CallReceived) == 10 && guest.Count(Kind::CallReceived) == 10;
    }));
    std::vector<std::string> hostCalls;
    std::vector<std::string> guestCalls;
    for (const Rooms::RoomEvent& call : host.mEvents.OfKind(Kind::CallReceived)) {
        hostCalls.push_back(Rooms::Describe(call));
        // Events carry the actor the server stamped. Mapped to a seat, it must be the host's seat
        // 0 for OnBid and the guest's seat 1 for OnFold, since each side sends just one of the two
        // names.
        EXPECT_EQ(host.mClient.SeatOf(call.mActor), call.mCallName == "OnBid" ? 0 : 1);
    }
    for (const Rooms::RoomEvent& call : guest.mEvents.OfKind(Kind::CallReceived)) {
        guestCalls.push_back(Rooms::Describe(call));
    }
    EXPECT_EQ(hostCalls, guestCalls);

    // The role is handed on while the host is still present, so the change seen by the guest comes
    // from the request and not from the host's departure.
    host.mClient.HandMasterToNext();
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.mClient.IsMasterClient(); }));
    EXPECT_FALSE(host.mClient.IsMasterClient());

    // The host goes away: the guest is told it left and the room keeps the guest as its master.
    host.mClient.Disconnect();
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.Count(Kind::MemberLeft) == 1; }));
    // A disconnect the device asked for itself must not be reported as a lost connection, or the
    // online flow would treat a normal exit as a failure.
    EXPECT_EQ(host.Count(Kind::ConnectionLost), 0U);
    ASSERT_TRUE(guest.mClient.Room().has_value());
    EXPECT_EQ(guest.mClient.Room()->mMembers.size(), 1U);
}

TEST(RoomClientTest, SeatsArePlacesInActorOrderFixedAtTheStartWhateverAMemberPublishes) {
    // All clients share one service inside the process, so a Pump of the service takes the place
    // of waiting on a network. It is declared before the clients and is therefore destroyed after
    // them.
    Rooms::RoomService service;
    std::vector<std::unique_ptr<RoomClient>> clients;
    std::vector<int> actors;
    for (int k = 0; k < 4; ++k) {
        clients.push_back(std::make_unique<RoomClient>(RoomClient::Settings{}, service));
        ASSERT_TRUE(clients.back()->Connect().IsOk());
        service.Pump();
        // The first client makes the room and the other three join it one at a time, with a pump
        // after each step, so the actor order is the order of the vector.
        if (k == 0) {
            Rooms::RoomOptions options;
            options.mName = "5678";
            options.mMaxMembers = 4;
            clients[0]->CreateRoom(options);
        } else {
            clients.back()->JoinRoom("5678");
        }
        service.Pump();
        ASSERT_TRUE(clients.back()->IsInRoom());
        // Actor numbers are kept aside here because a client that has left its room can no longer
        // be asked for its own.
        actors.push_back(clients.back()->Room()->mLocalActor);
    }
    // Asks every client still in the room for the seat of each of the four members, by actor
    // number. A departed member is expected as nullopt, and a client that has left is skipped, as
    // it has no room to answer from.
    const auto expectSeats = [&](const std::vector<std::optional<int>>& seats) {
        for (const auto& client : clients) {
            if (!client->IsInRoom()) {
                continue;
            }
            for (std::size_t k = 0; k < seats.size(); ++k) {
                EXPECT_EQ(client->SeatOf(actors[k]), seats[k]) << "member " << k;
            }
        }
    };
    // Before the match a member that claims another seat keeps its place, and a departure moves the
    // later members down.
    clients[2]->SetMemberProperties({{"PlayerID", 0}});
    service.Pump();
    expectSeats({0, 1, 2, 3});
    clients[1]->Disconnect();
    service.Pump();
    // With the second member gone, the third and fourth move down from 2 and 3 to 1 and 2, while
    // the first keeps 0.
    expectSeats({0, std::nullopt, 1, 2});
    for (const auto& client : clients) {
        if (client->IsInRoom()) {
            // Each client fixes the seats for itself, so all that remain have to do it; a client
            // left out would go on moving members down.
            client->FixSeats();
        }
    }
    // In the match neither a claim nor a departure moves anybody.
    clients[3]->SetMemberProperties({{"PlayerID", 0}});
    clients[0]->Disconnect();
    service.Pump();
    // The first member has now left as well. Counted afresh the last two would have seats 0 and 1;
    // they keep 1 and 2 because the seats were fixed before the departure.
    expectSeats({std::nullopt, std::nullopt, 1, 2});
}

TEST(RoomClientTest, ALostDeviceRejoinsWithItsTicketAndASpectatorWatchesBothCaughtUpInTheRoomsOrder) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    Device host(UrlOf(server));
    // Held by pointer so that the test can destroy the device in the middle of the match, which
    // stands for the app's process ending.
    auto guest = std::make_unique<Device>(UrlOf(server));
    ASSERT_TRUE(host.mClient.Connect("Player1").IsOk());
    ASSERT_TRUE(guest->mClient.Connect("Player2").IsOk());
    ASSERT_TRUE(PumpUntil({&host, guest.get()},
                          [&] { return host.mClient.IsConnected() && guest->mClient.IsConnected(); }));
    Rooms::RoomOptions options;
    options.mName = "6789";
    options.mMaxMembers = 2;
    // Far longer than the wait in the test, so the guest's seat is still held when the restarted
    // device asks for it.
    options.mGraceSeconds = 30.0;
    options.mSpectators = true;
    host.mClient.CreateRoom(options);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.mClient.IsInRoom(); }));
    guest->mClient.JoinRoom("6789");
    ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return host.Count(Kind::MemberEntered) == 1; }));
    host.mClient.SendCallBeginningMatch("StartMatch", {});
    ASSERT_TRUE(PumpUntil({&host, guest.get()}, [&] { return guest->Count(Kind::CallReceived) == 1; }));
    // The ticket is copied out before the guest is destroyed, as an app would save it. With the
    // last sequence number it is all that the restarted device takes over from the old one.
    ASSERT_TRUE(guest->mClient.Ticket().has_value());
    const RoomClient::RejoinTicket ticket = *guest->mClient.Ticket();
    EXPECT_EQ(ticket.mRoomName, "6789");
    EXPECT_EQ(ticket.mToken.size(), 64U);
    const std::uint64_t confirmed = guest->mClient.LastSequence();
    EXPECT_GT(confirmed, 0U);

    // The process ends without leaving: its seat waits.
    guest.reset();
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.Count(Kind::MemberAway) == 1; }));
    EXPECT_TRUE(host.mClient.Room()->mMembers.at(1).mAway);
    host.mClient.SendCall(WireCall{"Roll", {3, 4}}, false);
    host.mClient.SendCall(WireCall{"Shuffle", {std::vector<int>{1, 0}}}, true);
    // The host counts two calls, StartMatch and Roll. Shuffle is sent with true, to the others,
    // and so does not come back to its sender.
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.Count(Kind::CallReceived) == 2; }));

    Device spectator(UrlOf(server));
    Device restarted(UrlOf(server));
    Device intruder(UrlOf(server));
    ASSERT_TRUE(spectator.mClient.Connect("onlooker").IsOk());
    ASSERT_TRUE(restarted.mClient.Connect("Player2").IsOk());
    ASSERT_TRUE(intruder.mClient.Connect().IsOk());
    spectator.mClient.ListMatches();
    ASSERT_TRUE(PumpUntil({&spectator}, [&] { return spectator.mClient.Matches().size() == 1; }));
    EXPECT_EQ(spectator.mClient.Matches()[0].mName, "6789");
    spectator.mClient.Watch("6789");
    restarted.mClient.Rejoin(ticket, confirmed);
    // A device that holds no ticket tries the room with a token of the right length. It must be
    // told RejoinFailed and stay outside, without disturbing the two that are admitted at the same
    // time.
    intruder.mClient.Rejoin({"6789", std::string(64, '0')}, 0);
    ASSERT_TRUE(PumpUntil({&host, &spectator, &restarted, &intruder}, [&] {
        return spectator.Count(Kind::CaughtUp) == 1 && restarted.Count(Kind::CaughtUp) == 1 &&
               intruder.Count(Kind::RejoinFailed) == 1 && host.Count(Kind::MemberBack) == 1;
    }));

    // Lists the calls a device received, marks those addressed to the others, and expects each to
    // be flagged as replayed. It is used before any live call is sent, when the replay is all that
    // the two devices have had.
    const auto replayedCalls = [](const Device& device) {
        std::vector<std::string> names;
        for (const Rooms::RoomEvent& event : device.mEvents.OfKind(Kind::CallReceived)) {
            EXPECT_TRUE(event.mReplayed) << event.mCallName;
            names.push_back(event.mCallName + (event.mToOthers ? " to the others" : ""));
        }
        return names;
    };
    // The restarted device named the sequence number of StartMatch as its last, so its replay
    // begins with Roll. The spectator has no such number and gets the match from its first call.
    EXPECT_EQ(replayedCalls(restarted), (std::vector<std::string>{"Roll", "Shuffle to the others"}));
    EXPECT_EQ(replayedCalls(spectator),
              (std::vector<std::string>{"StartMatch", "Roll", "Shuffle to the others"}));
    for (const Device* caughtUp : {&restarted, &spectator}) {
        EXPECT_FALSE(caughtUp->mClient.IsCatchingUp());
        // Actors are numbered from 1 and seats from 0, so actor 1 sits at seat 0 and actor 2 at
        // seat 1, for the spectator just as for the player.
        EXPECT_EQ(caughtUp->mClient.SeatOf(1), 0);
        EXPECT_EQ(caughtUp->mClient.SeatOf(2), 1);
        EXPECT_FALSE(caughtUp->mClient.IsMasterClient());
        EXPECT_GE(caughtUp->mClient.LastSequence(), host.mEvents.OfKind(Kind::CallReceived).back().mSequence);
    }
    EXPECT_TRUE(spectator.mClient.IsSpectating());
    EXPECT_FALSE(restarted.mClient.IsSpectating());
    // The returning device is the same member as before, actor 2, and not a third one that joined
    // the room.
    EXPECT_EQ(restarted.mClient.Room()->mLocalActor, 2);
    EXPECT_EQ(intruder.mEvents.OfKind(Kind::RejoinFailed).at(0).mRefusal,
              Rooms::RoomEvent::Refusal::UnknownToken);
    EXPECT_FALSE(intruder.mClient.IsInRoom());
    EXPECT_FALSE(host.mClient.Room()->mMembers.at(1).mAway);

    host.mClient.ListSpectators();
    restarted.mClient.SendCall(WireCall{"EndTurn", {}}, false);
    ASSERT_TRUE(PumpUntil({&host, &spectator, &restarted}, [&] {
        // The spectator's fourth call is the live EndTurn after three replayed ones, so the
        // rejoined device can act again and the spectator follows the running match.
        return host.mClient.Spectators().size() == 1 && spectator.Count(Kind::CallReceived) == 4;
    }));
    EXPECT_EQ(host.mClient.Spectators()[0], "onlooker");
    EXPECT_EQ(spectator.mEvents.OfKind(Kind::CallReceived).back().mCallName, "EndTurn");
}

TEST(RoomClientTest, ACutConnectionKeepsTheTicketAndTheSameDeviceRejoinsWithOnlyWhatItMissed) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    Testing::CuttingProxy proxy(server.Port());
    ASSERT_NE(proxy.Port(), 0);
    Device host(UrlOf(server));
    // Only the guest goes through the proxy. Cutting it breaks the guest's connection without a
    // leave request and leaves the host's direct one alone.
    Device guest("ws://127.0.0.1:" + std::to_string(proxy.Port()) + "/");
    ASSERT_TRUE(host.mClient.Connect("Player1").IsOk());
    ASSERT_TRUE(guest.mClient.Connect("Player2").IsOk());
    ASSERT_TRUE(PumpUntil({&host, &guest},
                          [&] { return host.mClient.IsConnected() && guest.mClient.IsConnected(); }));
    Rooms::RoomOptions options;
    options.mName = "2468";
    options.mMaxMembers = 2;
    options.mGraceSeconds = 30.0;
    host.mClient.CreateRoom(options);
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.mClient.IsInRoom(); }));
    guest.mClient.JoinRoom("2468");
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.Count(Kind::MemberEntered) == 1; }));
    host.mClient.SendCallBeginningMatch("StartMatch", {});
    host.mClient.SendCall(WireCall{"Roll", {3, 4}}, false);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return guest.Count(Kind::CallReceived) == 2; }));
    guest.mClient.FixSeats();

    proxy.Cut();
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] {
        // The guest must notice its loss and the host must hear that the guest is away, not gone,
        // before the next calls are sent. Otherwise those calls could still reach the guest live.
        return guest.Count(Kind::ConnectionLost) == 1 && host.Count(Kind::MemberAway) == 1;
    }));
    ASSERT_TRUE(guest.mClient.Ticket().has_value()) << "a lost connection keeps the ticket";
    host.mClient.SendCall(WireCall{"Move", {7}}, false);
    // Addressed to actor 2 while it is away: the call must wait for the guest in the replay. The
    // host does not receive it, so its count stops at 3 with StartMatch, Roll and Move.
    host.mClient.SendCall("ForTheGuest", {1}, Rooms::CallTarget::ToActor(2));
    ASSERT_TRUE(PumpUntil({&host}, [&] { return host.Count(Kind::CallReceived) == 3; }));

    ASSERT_TRUE(guest.mClient.Connect("Player2").IsOk());
    ASSERT_TRUE(PumpUntil({&guest}, [&] { return guest.mClient.IsConnected(); }));
    // Rejoining needs a finished connection, hence the wait above. Ticket and sequence number come
    // from the same client object, so both have to survive the loss and the new Connect.
    guest.mClient.Rejoin(*guest.mClient.Ticket(), guest.mClient.LastSequence());
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] {
        return guest.Count(Kind::CaughtUp) == 1 && host.Count(Kind::MemberBack) == 1;
    }));
    std::vector<std::string> calls;
    for (const Rooms::RoomEvent& call : guest.mEvents.OfKind(Kind::CallReceived)) {
        calls.push_back(call.mCallName + (call.mReplayed ? " replayed" : ""));
    }
    // The recorder still holds the calls from before the cut. StartMatch and Roll therefore appear
    // once and unmarked, which shows that the replay left out what the guest already had.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"StartMatch", "Roll", "Move replayed", "ForTheGuest replayed"}));
    EXPECT_EQ(guest.mClient.SeatOf(1), 0);
    EXPECT_EQ(guest.mClient.SeatOf(2), 1);
    EXPECT_FALSE(guest.mClient.IsMasterClient());

    guest.mClient.SendCall(WireCall{"EndTurn", {}}, false);
    ASSERT_TRUE(PumpUntil({&host, &guest}, [&] { return host.Count(Kind::CallReceived) == 4; }));
    EXPECT_EQ(host.mEvents.OfKind(Kind::CallReceived).back().mCallName, "EndTurn");
}

TEST(RoomClientTest, AnAbsentServerIsUnreachableAndTheFlowIsToldTheConnectionFailed) {
    const HeldPort held;
    ASSERT_NE(held.Port(), 0);
    Device device(held.Url());
    // Connect succeeds although nobody listens: a refused connection is reported later, as a
    // ConnectionLost event.
    ASSERT_TRUE(device.mClient.Connect().IsOk());
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.Count(Kind::ConnectionLost) == 1; }));
    EXPECT_FALSE(device.mClient.IsReachable());
    EXPECT_FALSE(device.mClient.IsConnected());
    // Here the address itself has the wrong scheme, which Connect can tell at once, so it fails
    // without an event.
    EXPECT_FALSE(Device("http://nowhere/").mClient.Connect().IsOk());
}

// The server ends a probe that never joins it; the answer known without waiting (a browser's) still says
// the server is there while the probe is tried again, and says it is gone once the server is.
TEST(ServerReachabilityTest, AProbeTheServerClosedStillFindsItUntilItIsGone) {
    Testing::QuietDebugLog quiet;
    // With a connect timeout of 2 the server soon closes a socket that has upgraded but sent no
    // connect request, which is what the probe is. The pointer lets the test end the server before
    // the test does.
    auto server = std::make_unique<ServerProcess>(std::vector<std::string>{"--connect-timeout", "2"});
    ASSERT_TRUE(server->IsListening());
    ServerReachability reachability(UrlOf(*server));
    ASSERT_TRUE(reachability.IsReachable());
    ASSERT_TRUE(server->WaitForLogLine("seconds of the upgrade", 10.0)) << "the server closed the probe";
    // Twenty questions 100 ms apart cover about two seconds. A single false among them would show
    // players an offline game while the server is running.
    for (int k = 0; k < 20; ++k) {
        EXPECT_TRUE(reachability.KnownAnswer()) << "question " << k;
        usleep(100 * 1000);
    }
    server.reset();
    bool gone = false;
    // Allows up to 200 questions 50 ms apart, about ten seconds, for the probe to learn that the
    // server has gone, and stops at the first answer that says so.
    for (int k = 0; k < 200 && !gone; ++k) {
        gone = !reachability.KnownAnswer();
        usleep(50 * 1000);
    }
    EXPECT_TRUE(gone);
}

// The game starts while its server is down; the server comes up; the person taps PLAY ONLINE once, and
// again after the server went away and came back.
TEST(ServerReachabilityTest, TheFirstTapAfterTheServerCameUpOpensOnlinePlay) {
    Testing::QuietDebugLog quiet;
    HeldPort held;
    ASSERT_NE(held.Port(), 0);
    ServerReachability reachability(held.Url());
    Platform::TemporaryDirectory folder;
    Platform::PreferenceStore store(folder.Path() / "preferences.json");
    // The profile is written before the screens start, because the first tap expects the title
    // screen to be there right after Start.
    ASSERT_TRUE((SavedProfile{"Guest", "2", "Ann"}.Write(store).IsOk()));
    App::StoredSoundSwitches sound(store);
    Platform::Scheduler scheduler;
    const Ui::ApproximateMetrics metrics;
    Ui::Stage stage(scheduler, metrics);
    Presentation::ScreenServices services;
    services.mPreferences = &store;
    services.mSound = &sound;
    // The screens ask this function whether online play is possible, so a tap leads straight into
    // the probe. The reference is good for as long as it is used, since the probe is declared
    // before the screens.
    services.mIsOnline = [&reachability] { return reachability.IsReachable(); };
    Presentation::UIManager screens(stage, VantoraConstants::Skins::Corvinel, services, {});
    screens.Start();
    const auto tapOnline = [&] {
        // The view is looked up anew for each tap, since the screens change between taps. An
        // ASSERT in here ends just the lambda; the screen check that follows each call shows
        // whether the tap had its effect.
        const Ui::View* online = screens.ScreenView(Presentation::ScreenID::Title)->Find("online");
        ASSERT_NE(online, nullptr);
        ASSERT_TRUE(Ui::IsTapReachable(stage, *online));
        ASSERT_TRUE(Ui::TapView(stage, *online));
    };

    tapOnline();
    // The port is held and refuses connections, so the tap must end on the offline screen and
    // leave the failed attempt behind it.
    EXPECT_EQ(screens.CurrentScreen(), Presentation::ScreenID::NoInternet);
    screens.Back();
    // The failed attempt is long over when the server comes up.
    usleep(300 * 1000);
    held.LetGo();
    for (int life = 0; life < 2; ++life) {
        SCOPED_TRACE(life);
        auto server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:" + std::to_string(held.Port())});
        ASSERT_TRUE(server->IsListening());
        tapOnline();
        // Checked directly after one tap, with no pumping or second try, so the probe has to find
        // the new server within the question itself.
        EXPECT_EQ(screens.CurrentScreen(), Presentation::ScreenID::VersusPlayer);
        screens.Back();
        ASSERT_EQ(screens.CurrentScreen(), Presentation::ScreenID::Title);
        // The server goes away while the title is shown; the link learns of it before the next tap.
        server.reset();
        usleep(300 * 1000);
    }
}

TEST(RoomClientTest, OfflineModeSendsEveryCallBackToThisDeviceAlone) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    Device device(UrlOf(server));
    ASSERT_TRUE(device.mClient.Connect().IsOk());
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.mClient.IsConnected(); }));
    device.mClient.SetOfflineMode();
    device.mClient.SendCall(WireCall{"OnEndTurn", {false, false}}, false);
    // Sent to the others, of whom there are none offline, so it reaches nobody. The count stays at
    // 1, for OnEndTurn, which was sent to everybody and comes back to this device.
    device.mClient.SendCall(WireCall{"SendShuffleLists", {std::vector<int>{1}, std::vector<int>{2}}}, true);
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.Count(Kind::CallReceived) == 1; }));
    EXPECT_TRUE(device.mClient.IsOffline());
    EXPECT_TRUE(device.mClient.IsMasterClient());
    EXPECT_EQ(device.mEvents.OfKind(Kind::CallReceived)[0].mCallName, "OnEndTurn");
    // Going offline gives up the server on purpose, and so, like Disconnect, it must not be
    // reported as a lost connection.
    EXPECT_EQ(device.Count(Kind::ConnectionLost), 0U);
}

TEST(RoomClientTest, TlsConnectionsWorkWithASelfSignedCertificate) {
    Platform::TemporaryDirectory folder;
    const std::string key = (folder.Path() / "key.pem").string();
    const std::string certificate = (folder.Path() / "cert.pem").string();
    const std::string command =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
        "-addext subjectAltName=IP:127.0.0.1 -keyout " +
        key + " -out " + certificate + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "openssl is needed to make the test certificate";
    ServerProcess server({"--tls-cert", certificate, "--tls-key", key});
    ASSERT_TRUE(server.IsListening());

    LinkSettings trusting;
    // The certificate is self-signed, so it serves as its own authority: named as the CA file, it
    // lets this one device verify the server.
    trusting.mCaFile = certificate;
    Device device(UrlOf(server, "wss"), trusting);
    ASSERT_TRUE(device.mClient.Connect().IsOk());
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.mClient.IsConnected(); }));
    Rooms::RoomOptions options;
    options.mMaxMembers = 2;
    device.mClient.CreateRoom(options);
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.mClient.IsInRoom(); }));
    device.mClient.SendCall(WireCall{"OnRollDice", {3, 4, false}}, false);
    ASSERT_TRUE(PumpUntil({&device}, [&] { return device.Count(Kind::CallReceived) == 1; }));

    // Without the certificate among its authorities the device refuses the server.
    Device doubting(UrlOf(server, "wss"));
    ASSERT_TRUE(doubting.mClient.Connect().IsOk());
    ASSERT_TRUE(PumpUntil({&doubting}, [&] { return doubting.Count(Kind::ConnectionLost) == 1; }));
    // The reason has to name TLS, so that a refused certificate can be told from a server that is
    // not there, which ends in the same kind of event.
    EXPECT_THAT(doubting.mEvents.OfKind(Kind::ConnectionLost)[0].mReason, HasSubstr("TLS"));
    EXPECT_FALSE(doubting.mClient.IsConnected());

    // A plain client on the TLS port never gets a room.
    Device plain(UrlOf(server));
    ASSERT_TRUE(plain.mClient.Connect().IsOk());
    ASSERT_TRUE(PumpUntil({&plain}, [&] { return plain.Count(Kind::ConnectionLost) == 1; }));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Services
