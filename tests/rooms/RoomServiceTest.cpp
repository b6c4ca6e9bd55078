/*
 * Checks the room service through its public calls: rooms and their limits, joining by name and at
 * random, the lobby list, properties, the master role, and the calls members send each other. Each
 * device pairs a client id with a listener that records its events. A request changes the
 * service's state and returns its status at once, but its events are only queued; Pump delivers
 * them, so tests read state directly and pump before they look at a listener. The last tests check
 * the delivery itself: one order for all members, and no event handled inside another.
 */
#include "rooms/RoomService.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rooms/RecordingListener.h"

namespace Qel::Kestrav::Vantora::Rooms {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Kind = RoomEvent::Kind;

// Clients meet only within one version, so this is the default for Connect and what Join relies
// on; tests that need strangers pass another string.
constexpr const char* kVersion = "Vantora_v1.3_RC";

class RoomServiceTest : public ::testing::Test {
protected:
    // Held by pointer in mDevices, so that the listener's address given to the service and the
    // references in tests survive growth of the vector.
    struct Device {
        RecordingListener mListener;
        ClientId mId = 0;
    };

    // Does not pump, so the JoinedLobby event of a new client is still queued on return. If the
    // connection fails the test is marked failed and mId stays 0.
    Device& Connect(const std::string& version = kVersion) {
        mDevices.push_back(std::make_unique<Device>());
        Device& device = *mDevices.back();
        auto id = mService.Connect(version, &device.mListener);
        EXPECT_TRUE(id.IsOk()) << id.Message();
        if (id.IsOk()) {
            device.mId = id.Value();
        }
        return device;
    }

    // Pumps before returning, so CreatedRoom and JoinedRoom are already recorded. The creator
    // stays in the room as actor 1, which takes one of its places.
    Device& Create(const RoomOptions& options, const std::string& version = kVersion) {
        Device& device = Connect(version);
        Platform::Status created = mService.CreateRoom(device.mId, options);
        EXPECT_TRUE(created.IsOk()) << created.Message();
        mService.Pump();
        return device;
    }

    // Rooms made from these options are open and visible unless a test changes that.
    static RoomOptions Named(const std::string& name, int maxMembers, PropertyTable properties = {}) {
        RoomOptions options;
        options.mName = name;
        options.mMaxMembers = maxMembers;
        options.mProperties = std::move(properties);
        return options;
    }

    // Connects a new device each time, under the default version, so it finds only rooms created
    // under that one.
    Device& Join(const std::string& name) {
        Device& device = Connect();
        Platform::Status joined = mService.JoinRoom(device.mId, name);
        EXPECT_TRUE(joined.IsOk()) << joined.Message();
        mService.Pump();
        return device;
    }

    // Gives 0 for a client without a room. Actor numbers start at 1, so 0 cannot be mistaken for a
    // member.
    int ActorOfId(ClientId id) {
        auto room = mService.GetRoom(id);
        return room.IsOk() ? room.Value().mLocalActor : 0;
    }
    int ActorOf(const Device& device) { return ActorOfId(device.mId); }

    RoomService mService;
    std::vector<std::unique_ptr<Device>> mDevices;
};

// Needs a clock of its own, so it builds a service instead of using the fixture's.
TEST(RoomServiceClockTest, EveryMemberGetsACallWithTheServicesClockInWholeMilliseconds) {
    double now = 12.3456;
    RoomService service(RoomLimits{}, [&now] { return now; });
    RecordingListener first;
    RecordingListener second;
    const ClientId a = service.Connect("Vantora_v1.3_RC", &first).Value();
    const ClientId b = service.Connect("Vantora_v1.3_RC", &second).Value();
    RoomOptions options;
    options.mName = "1357";
    options.mMaxMembers = 2;
    ASSERT_TRUE(service.CreateRoom(a, options).IsOk());
    ASSERT_TRUE(service.JoinRoom(b, "1357").IsOk());
    ASSERT_TRUE(service.SendCall(a, "OnEndTurn", {false, false}, CallTarget::All()).IsOk());
    // The clock moves before anything is delivered. If calls were stamped in Pump, both would read
    // 72500.
    now = 72.5;
    ASSERT_TRUE(service.SendCall(b, "OnTimeOut", {true, true, 0}, CallTarget::All()).IsOk());
    service.Pump();
    for (const RecordingListener* listener : {&first, &second}) {
        const std::vector<RoomEvent> calls = listener->OfKind(Kind::CallReceived);
        ASSERT_EQ(calls.size(), 2U);
        // 12.3456 seconds are 12345.6 milliseconds, and the fraction is cut off, not rounded up to
        // 12346.
        EXPECT_EQ(calls[0].mTimeMs, 12345);
        EXPECT_EQ(calls[1].mTimeMs, 72500);
    }
}

TEST_F(RoomServiceTest, ClientsOfDifferentVersionsNeverMeet) {
    // The room is open, visible, has three free places and matches the random filter used below,
    // so only the version can keep the other client out.
    Device& host = Create(Named("1234", 4, {{"playercount", 4}}));
    Device& other = Connect("Vantora_v1.2");

    Platform::Status byName = mService.JoinRoom(other.mId, "1234");
    EXPECT_FALSE(byName.IsOk());
    EXPECT_THAT(byName.Message(), HasSubstr("no such room"));
    EXPECT_FALSE(mService.JoinRandomRoom(other.mId, {{{"playercount", 4}}, 4}).IsOk());
    EXPECT_TRUE(mService.ListRooms(other.mId).Value().empty());
    // The other version has a room space of its own, so the same name is free there.
    EXPECT_TRUE(mService.CreateRoom(other.mId, Named("1234", 4)).IsOk());
    mService.Pump();

    EXPECT_EQ(mService.GetRoom(host.mId).Value().mMembers.size(), 1U);
    EXPECT_EQ(mService.GetRoom(other.mId).Value().mMembers.size(), 1U);
    EXPECT_TRUE(host.mListener.OfKind(Kind::MemberEntered).empty());
    // The refusals above were returned at once; the matching events reach the listener with the
    // pump.
    EXPECT_THAT(other.mListener.OfKind(Kind::JoinRoomFailed).at(0).mReason, HasSubstr("no such room"));
    EXPECT_EQ(other.mListener.OfKind(Kind::JoinRandomFailed).size(), 1U);
}

TEST_F(RoomServiceTest, CreateGivesCreatedThenJoinedWithTheCreatorAsActorOneAndMaster) {
    Device& host = Create(Named("4821", 3));
    std::vector<Kind> kinds;
    for (const RoomEvent& event : host.mListener.mEvents) {
        kinds.push_back(event.mKind);
    }
    // JoinedLobby comes from connecting. CreatedRoom must precede JoinedRoom, and the latter, as
    // the last event, carries the room snapshot checked next.
    EXPECT_THAT(kinds, ElementsAre(Kind::JoinedLobby, Kind::CreatedRoom, Kind::JoinedRoom));
    const RoomState& room = host.mListener.mEvents.back().mRoom;
    EXPECT_EQ(room.mName, "4821");
    EXPECT_EQ(room.mMaxMembers, 3);
    EXPECT_EQ(room.mLocalActor, 1);
    EXPECT_EQ(room.mMasterActor, 1);
    EXPECT_TRUE(mService.IsMasterClient(host.mId));
}

TEST_F(RoomServiceTest, UnnamedRoomsGetDistinctGeneratedNames) {
    // The name is left unset, which asks the service to make one. An empty name is a different
    // thing and is refused, as the next test shows.
    RoomOptions unnamed;
    unnamed.mMaxMembers = 2;
    Device& first = Create(unnamed);
    // The first room is still there, so the second must get another name.
    Device& second = Create(unnamed);
    std::string firstName = mService.GetRoom(first.mId).Value().mName;
    std::string secondName = mService.GetRoom(second.mId).Value().mName;
    EXPECT_FALSE(firstName.empty());
    EXPECT_NE(firstName, secondName);
    // A generated name is a real name: others can join by it.
    Device& guest = Join(firstName);
    EXPECT_EQ(ActorOf(guest), 2);
}

TEST_F(RoomServiceTest, CreateAndJoinByNameRefuseWithAReason) {
    Create(Named("taken", 4));
    // With a maximum of 1 the creator alone fills it.
    Create(Named("full", 1));
    RoomOptions closed = Named("closed", 4);
    closed.mOpen = false;
    Create(closed);
    RoomOptions invisible = Named("hidden", 4);
    invisible.mVisible = false;
    Create(invisible);
    // One character over the limit of 64; used both for creating and for joining.
    const std::string tooLong(65, 'x');

    // A case with mCreate set tries to create that room; one without it tries to join mJoin.
    struct Case {
        const char* mLabel;
        std::optional<RoomOptions> mCreate;
        std::string mJoin;
        const char* mReason;
    };
    // "fresh" is not taken, so these two can fail only for the maximum of 0 and for the 5000-byte
    // value, which is over the 4096 allowed.
    RoomOptions badMax = Named("fresh", 0);
    RoomOptions oversizeValue = Named("fresh", 2, {{"k", std::string(5000, 'v')}});
    const std::vector<Case> cases = {
        {"taken name", Named("taken", 2), "", "taken"},
        {"long name", Named(tooLong, 2), "", "at most 64"},
        {"empty name", Named("", 2), "", "empty"},
        {"no maximum", badMax, "", "maximum of members"},
        {"oversize property", oversizeValue, "", "at most 4096"},
        {"absent", std::nullopt, "nowhere", "no such room"},
        {"full", std::nullopt, "full", "full"},
        {"closed", std::nullopt, "closed", "closed"},
        {"long name join", std::nullopt, tooLong, "at most 64"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        Device& device = Connect();
        Platform::Status status =
            c.mCreate ? mService.CreateRoom(device.mId, *c.mCreate) : mService.JoinRoom(device.mId, c.mJoin);
        mService.Pump();
        EXPECT_FALSE(status.IsOk());
        EXPECT_THAT(status.Message(), HasSubstr(c.mReason));
        EXPECT_FALSE(mService.IsInRoom(device.mId));
        // The first event is JoinedLobby from connecting, so exactly one failure event follows,
        // with the same text as the returned status.
        ASSERT_EQ(device.mListener.mEvents.size(), 2U);
        EXPECT_EQ(device.mListener.mEvents[1].mKind,
                  c.mCreate ? Kind::CreateRoomFailed : Kind::JoinRoomFailed);
        EXPECT_EQ(device.mListener.mEvents[1].mReason, status.Message());
    }
    // Invisible rooms stay joinable by name: that is how a hidden room is shared.
    EXPECT_EQ(ActorOf(Join("hidden")), 2);
}

TEST_F(RoomServiceTest, RoomsBeyondTheMaximumAreRefusedUntilOneCloses) {
    RoomLimits limits;
    limits.mMaxRooms = 2;
    RoomService service(limits);
    RecordingListener first;
    RecordingListener second;
    RecordingListener third;
    const ClientId a = service.Connect(kVersion, &first).Value();
    // The second client has another version, yet its room counts towards the same maximum of 2.
    const ClientId b = service.Connect("another version", &second).Value();
    const ClientId c = service.Connect(kVersion, &third).Value();
    EXPECT_TRUE(service.CreateRoom(a, Named("one", 2)).IsOk());
    EXPECT_TRUE(service.CreateRoom(b, Named("two", 2)).IsOk());
    Platform::Status refused = service.CreateRoom(c, Named("three", 2));
    EXPECT_THAT(refused.Message(), HasSubstr("maximum of 2 rooms"));
    EXPECT_EQ(service.RoomCount(), 2U);
    // The creator was the only member, so its leaving closes the room and brings the count down to
    // 1, which makes space for "three".
    EXPECT_TRUE(service.LeaveRoom(a).IsOk());
    EXPECT_TRUE(service.CreateRoom(c, Named("three", 2)).IsOk());
    service.Pump();
    // Nothing was pumped before, so the third listener now holds both the refused attempt and the
    // later success.
    EXPECT_EQ(third.OfKind(Kind::CreateRoomFailed).size(), 1U);
    EXPECT_EQ(third.OfKind(Kind::CreatedRoom).size(), 1U);
}

TEST_F(RoomServiceTest, RandomJoinMatchesPropertiesAndMaximumOfVisibleOpenRoomsWithSpace) {
    // Created oldest first; the random join prefers the oldest match.
    Create(Named("private", 3));
    Create(Named("full", 1, {{"playercount", 3}}));
    RoomOptions closed = Named("closed", 3, {{"playercount", 3}});
    closed.mOpen = false;
    Create(closed);
    RoomOptions hidden = Named("hidden", 3, {{"playercount", 3}});
    hidden.mVisible = false;
    // "closed" and "hidden" are older than "three" and share its property and maximum. As the
    // oldest match wins, either would be chosen in its place if it were not passed over.
    Create(hidden);
    // The property holds the text "3" and not the number 3, so a filter finds it only with a value
    // of the same type.
    Create(Named("text", 3, {{"playercount", std::string("3")}}));
    Create(Named("two", 2, {{"playercount", 2}}));
    Create(Named("three", 3, {{"playercount", 3}}));

    struct Case {
        const char* mLabel;
        RandomJoinFilter mFilter;
        const char* mRoom;  // nullptr: no room matches
    };
    // A maximum of 0 in a filter accepts any size, and an empty property table demands no
    // property. With both a property and a maximum given, both must match: 3 players with a
    // maximum of 4 finds nothing.
    const std::vector<Case> cases = {
        {"property and maximum", {{{"playercount", 3}}, 3}, "three"},
        {"property only", {{{"playercount", 2}}, 0}, "two"},
        {"value type matters", {{{"playercount", std::string("3")}}, 3}, "text"},
        {"maximum differs", {{{"playercount", 3}}, 4}, nullptr},
        {"no such value", {{{"playercount", 5}}, 0}, nullptr},
        {"maximum only picks the oldest", {{}, 3}, "private"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLabel);
        Device& device = Connect();
        Platform::Status status = mService.JoinRandomRoom(device.mId, c.mFilter);
        mService.Pump();
        if (c.mRoom == nullptr) {
            EXPECT_FALSE(status.IsOk());
            EXPECT_FALSE(mService.IsInRoom(device.mId));
            EXPECT_EQ(device.mListener.OfKind(Kind::JoinRandomFailed).size(), 1U);
        } else {
            ASSERT_TRUE(status.IsOk()) << status.Message();
            EXPECT_EQ(mService.GetRoom(device.mId).Value().mName, c.mRoom);
            EXPECT_EQ(device.mListener.OfKind(Kind::JoinedRoom).at(0).mRoomName, c.mRoom);
            // Leave again so that the room's space is there for the next case.
            ASSERT_TRUE(mService.LeaveRoom(device.mId).IsOk());
        }
    }
}

TEST_F(RoomServiceTest, RandomJoinFillsARoomAndThenFails) {
    Create(Named("pair", 2, {{"playercount", 2}}));
    Device& second = Connect();
    // The creator and this client fill the two places, so the same filter fails for the third. The
    // checks use the returned status, so no pump is needed.
    EXPECT_TRUE(mService.JoinRandomRoom(second.mId, {{{"playercount", 2}}, 2}).IsOk());
    Device& third = Connect();
    EXPECT_FALSE(mService.JoinRandomRoom(third.mId, {{{"playercount", 2}}, 2}).IsOk());
}

TEST_F(RoomServiceTest, LobbyListsVisibleRoomsWithTheirListedPropertiesOnly) {
    RoomOptions listed = Named("listed", 4, {{"playercount", 4}, {"secret", 7}});
    // Only properties named here go into the lobby list; "secret" must stay out of it.
    listed.mLobbyProperties = {"playercount"};
    Create(listed);
    RoomOptions hidden = Named("hidden", 4);
    hidden.mVisible = false;
    Create(hidden);
    Device& viewer = Connect();
    auto rooms = mService.ListRooms(viewer.mId);
    ASSERT_TRUE(rooms.IsOk());
    ASSERT_EQ(rooms.Value().size(), 1U);
    EXPECT_EQ(rooms.Value()[0].mName, "listed");
    EXPECT_EQ(rooms.Value()[0].mMemberCount, 1);
    // Compares the whole table, so an extra entry would fail as well as a missing one.
    EXPECT_EQ(rooms.Value()[0].mLobbyProperties, (PropertyTable{{"playercount", 4}}));
}

TEST_F(RoomServiceTest, ActorNumbersAreNeverReusedAndTheMasterRoleMoves) {
    Device& a = Create(Named("r", 6));
    Device& b = Join("r");
    Device& c = Join("r");
    Device& d = Join("r");
    EXPECT_EQ(ActorOf(b), 2);
    EXPECT_EQ(ActorOf(c), 3);
    EXPECT_EQ(ActorOf(d), 4);
    ASSERT_TRUE(mService.LeaveRoom(b.mId).IsOk());
    Device& e = Join("r");
    // Number 2 became free, but the newcomer gets 5: a number stands for one member for as long as
    // the room exists.
    EXPECT_EQ(ActorOf(e), 5);

    // Actor 3 is not the master and may not even appoint itself.
    Platform::Status notMaster = mService.SetMasterClient(c.mId, 3);
    EXPECT_THAT(notMaster.Message(), HasSubstr("only the master client"));
    // Actor 2 has left, and its number does not pass to anyone, so it is no valid target.
    EXPECT_THAT(mService.SetMasterClient(a.mId, 2).Message(), HasSubstr("no actor 2"));
    ASSERT_TRUE(mService.SetMasterClient(a.mId, 3).IsOk());
    EXPECT_FALSE(mService.IsMasterClient(a.mId));
    EXPECT_TRUE(mService.IsMasterClient(c.mId));

    ASSERT_TRUE(mService.LeaveRoom(c.mId).IsOk());
    // Actors 1, 4 and 5 remain and the role goes to the lowest number. When actor 1 disconnects, 4
    // gets it before 5.
    EXPECT_TRUE(mService.IsMasterClient(a.mId));
    ASSERT_TRUE(mService.Disconnect(a.mId).IsOk());
    EXPECT_TRUE(mService.IsMasterClient(d.mId));
    mService.Pump();

    std::vector<int> switches;
    for (const RoomEvent& event : e.mListener.OfKind(Kind::MasterClientSwitched)) {
        switches.push_back(event.mActor);
    }
    // One handover by request and two by departure, all sent after this device had joined, so it
    // must have heard each of them in order.
    EXPECT_THAT(switches, ElementsAre(3, 1, 4));
    EXPECT_EQ(e.mListener.OfKind(Kind::MemberLeft).back().mActor, 1);
}

TEST_F(RoomServiceTest, PropertiesAndRoomOptionsAreSeenByEveryMember) {
    Device& a = Create(Named("r", 3));
    Device& b = Join("r");
    PropertyTable profile = {{"Name", std::string("Bea")}, {"PlayerID", 1}, {"Mode", std::string("Guest")}};
    ASSERT_TRUE(mService.SetMemberProperties(b.mId, profile).IsOk());
    // Changes one key and leaves the others: "Name" and "Mode" from the first table have to
    // survive, as the expected table below says.
    ASSERT_TRUE(mService.SetMemberProperties(b.mId, {{"PlayerID", 0}}).IsOk());
    ASSERT_TRUE(mService.SetNickname(b.mId, "Player2").IsOk());
    ASSERT_TRUE(mService.SetRoomProperties(a.mId, {{"seats", std::vector<int>{0, 1}}}).IsOk());
    mService.Pump();

    for (Device* device : {&a, &b}) {
        const RoomState room = mService.GetRoom(device->mId).Value();
        EXPECT_EQ(room.mMembers[1].mNickname, "Player2");
        PropertyTable expected = profile;
        expected["PlayerID"] = 0;
        EXPECT_EQ(room.mMembers[1].mProperties, expected);
        // The stored value compares equal as a list of numbers, so type and content both came
        // through.
        EXPECT_EQ(room.mProperties.at("seats"), Value(std::vector<int>{0, 1}));
        auto changes = device->mListener.OfKind(Kind::MemberPropertiesChanged);
        ASSERT_EQ(changes.size(), 2U);
        EXPECT_EQ(changes[0].mActor, 2);
        // The event shows the table as it was sent. "PlayerID" is still 1 here, although the
        // second change had already set it to 0 before the pump.
        EXPECT_EQ(changes[0].mProperties, profile);
        EXPECT_EQ(device->mListener.OfKind(Kind::NicknameChanged).at(0).mMember.mNickname, "Player2");
        EXPECT_EQ(device->mListener.OfKind(Kind::RoomPropertiesChanged).at(0).mActor, 1);
    }
    // A newcomer learns the others' nicknames and properties from its JoinedRoom snapshot.
    Device& c = Join("r");
    // The earlier changes were sent before this device joined, so it can know them only from the
    // snapshot.
    const RoomState seen = c.mListener.OfKind(Kind::JoinedRoom).at(0).mRoom;
    ASSERT_EQ(seen.mMembers.size(), 3U);
    EXPECT_EQ(seen.mMembers[1].mNickname, "Player2");
    EXPECT_EQ(seen.mMembers[1].mProperties.at("Name"), Value(std::string("Bea")));
    EXPECT_EQ(seen.mProperties.at("seats"), Value(std::vector<int>{0, 1}));

    ASSERT_TRUE(mService.SetRoomOpen(a.mId, false).IsOk());
    ASSERT_TRUE(mService.SetRoomVisible(a.mId, false).IsOk());
    mService.Pump();
    // Each option was set by its own call, but the event carries both flags as they stand, so the
    // last one shows both as false.
    RoomEvent last = c.mListener.mEvents.back();
    EXPECT_EQ(last.mKind, Kind::RoomOptionsChanged);
    EXPECT_FALSE(last.mOpen);
    EXPECT_FALSE(last.mVisible);
    ASSERT_TRUE(mService.LeaveRoom(c.mId).IsOk());
    // The room still exists with its two other members; a former member is refused like anyone
    // else once it is closed.
    EXPECT_THAT(mService.JoinRoom(c.mId, "r").Message(), HasSubstr("closed"));
    EXPECT_TRUE(mService.ListRooms(c.mId).Value().empty());
}

TEST_F(RoomServiceTest, CallsReachTheirTargetsWithTheSenderActor) {
    Device& a = Create(Named("r", 3));
    Device& b = Join("r");
    Device& c = Join("r");
    std::vector<Device*> members = {&a, &b, &c};
    // Number, flag, text and list, to show that each kind of value arrives unchanged and in its
    // place.
    const std::vector<Value> arguments = {7, true, std::string("OnBuySite"), std::vector<int>{3, 1, 4}};

    struct Case {
        const char* mLabel;
        CallTarget mTarget;
        std::vector<bool> mReceives;  // by member a, b, c
    };
    const std::vector<Case> cases = {
        {"all", CallTarget::All(), {true, true, true}},
        {"others", CallTarget::Others(), {true, false, true}},
        {"one", CallTarget::ToActor(3), {false, false, true}},
        {"itself", CallTarget::ToActor(2), {false, true, false}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.mLabel);
        for (Device* member : members) {
            // Leaves only the events of the current case, which the counts below depend on.
            member->mListener.mEvents.clear();
        }
        ASSERT_TRUE(mService.SendCall(b.mId, "Probe", arguments, each.mTarget).IsOk());
        // Pump returns how many events it delivered, so this also catches one sent to a wrong
        // device: 3 for all, 2 for the others, 1 for a single target, be it the sender itself or
        // not.
        EXPECT_EQ(mService.Pump(),
                  static_cast<std::size_t>(std::count(each.mReceives.begin(), each.mReceives.end(), true)));
        for (std::size_t i = 0; i < members.size(); ++i) {
            auto calls = members[i]->mListener.OfKind(Kind::CallReceived);
            ASSERT_EQ(calls.size(), each.mReceives[i] ? 1U : 0U) << "member " << i;
            if (!calls.empty()) {
                EXPECT_EQ(calls[0].mActor, 2);
                EXPECT_EQ(calls[0].mCallName, "Probe");
                EXPECT_EQ(calls[0].mArguments, arguments);
            }
        }
    }
}

TEST_F(RoomServiceTest, BadCallsAndUnknownClientsFailWithoutEffect) {
    Device& a = Create(Named("r", 2));
    Device& outsider = Connect();
    const ClientId unknown = 999;
    // Delivers the lobby event of the outsider. The queue is then empty, so the check for pending
    // events at the end can show that the refused requests queued nothing.
    mService.Pump();

    EXPECT_THAT(mService.SendCall(a.mId, "X", {}, CallTarget::ToActor(9)).Message(), HasSubstr("no actor 9"));
    EXPECT_THAT(mService.SendCall(a.mId, "", {}, CallTarget::All()).Message(), HasSubstr("empty"));
    EXPECT_THAT(mService.SendCall(a.mId, std::string(65, 'n'), {}, CallTarget::All()).Message(),
                HasSubstr("at most 64"));
    EXPECT_THAT(mService.SendCall(a.mId, "X", std::vector<Value>(33, 1), CallTarget::All()).Message(),
                HasSubstr("33 arguments"));
    // One element over the limit of 1024 for a list.
    EXPECT_THAT(mService.SendCall(a.mId, "X", {std::vector<int>(1025, 0)}, CallTarget::All()).Message(),
                HasSubstr("at most 1024"));
    EXPECT_THAT(mService.SendCall(outsider.mId, "X", {}, CallTarget::All()).Message(),
                HasSubstr("not in a room"));
    EXPECT_THAT(mService.SetMemberProperties(a.mId, {{"", 1}}).Message(), HasSubstr("empty"));
    EXPECT_THAT(mService.SetNickname(a.mId, std::string(65, 'n')).Message(), HasSubstr("at most 64"));
    // Limits count bytes: 33 two-byte letters are 66 bytes, and the refusal says so.
    std::string accented;
    for (int k = 0; k < 33; ++k) {
        accented += "\xc3\xa9";
    }
    EXPECT_THAT(mService.SetNickname(a.mId, accented).Message(), HasSubstr("is 66 bytes long; at most 64"));
    EXPECT_FALSE(mService.LeaveRoom(outsider.mId).IsOk());
    EXPECT_FALSE(mService.SetRoomOpen(outsider.mId, false).IsOk());

    // An id the service never gave out is refused by each of these requests, not just by those
    // that need a room.
    EXPECT_THAT(mService.SendCall(unknown, "X", {}, CallTarget::All()).Message(), HasSubstr("not connected"));
    EXPECT_FALSE(mService.CreateRoom(unknown, Named("u", 2)).IsOk());
    EXPECT_FALSE(mService.JoinRoom(unknown, "r").IsOk());
    EXPECT_FALSE(mService.JoinRandomRoom(unknown, {}).IsOk());
    EXPECT_FALSE(mService.Disconnect(unknown).IsOk());
    EXPECT_FALSE(mService.GetRoom(unknown).IsOk());
    EXPECT_FALSE(mService.ListRooms(unknown).IsOk());
    // A connection needs a listener and a version of 1 to 64 bytes.
    EXPECT_FALSE(mService.Connect(kVersion, nullptr).IsOk());
    RecordingListener listener;
    EXPECT_FALSE(mService.Connect("", &listener).IsOk());
    EXPECT_FALSE(mService.Connect(std::string(65, 'v'), &listener).IsOk());

    EXPECT_EQ(mService.PendingEvents(), 0U);
    // The change with the empty key was refused as a whole and left no property behind.
    EXPECT_TRUE(mService.GetRoom(a.mId).Value().mMembers[0].mProperties.empty());
}

TEST_F(RoomServiceTest, DisconnectAndLostConnectionLeaveTheRoom) {
    Device& a = Create(Named("r", 3));
    Device& b = Join("r");
    Device& c = Join("r");
    ASSERT_TRUE(mService.Disconnect(b.mId).IsOk());
    // No match has begun here, so a lost connection gives up the seat at once, like a disconnect
    // on request. The two differ in the last event the device gets, and only the lost one brings a
    // reason.
    ASSERT_TRUE(mService.DropConnection(c.mId, "socket closed").IsOk());
    mService.Pump();

    EXPECT_EQ(b.mListener.mEvents.back().mKind, Kind::Disconnected);
    EXPECT_EQ(c.mListener.mEvents.back().mKind, Kind::ConnectionLost);
    EXPECT_EQ(c.mListener.mEvents.back().mReason, "socket closed");
    EXPECT_FALSE(mService.IsConnected(b.mId));
    EXPECT_EQ(mService.GetRoom(a.mId).Value().mMembers.size(), 1U);
    auto left = a.mListener.OfKind(Kind::MemberLeft);
    // Both departures look alike to the member who stays, and arrive in the order in which they
    // happened.
    ASSERT_EQ(left.size(), 2U);
    EXPECT_EQ(left[0].mActor, 2);
    EXPECT_EQ(left[1].mActor, 3);
    // The last member leaving frees the room's name.
    ASSERT_TRUE(mService.LeaveRoom(a.mId).IsOk());
    EXPECT_TRUE(mService.CreateRoom(a.mId, Named("r", 2)).IsOk());
}

// Several members send interleaved calls, also from inside their handlers, while properties change, the
// master switches and a member leaves: every member must see the same stream.
TEST_F(RoomServiceTest, EveryMemberReceivesTheSameOrderedStream) {
    Device& a = Create(Named("r", 5));
    Device& b = Join("r");
    Device& c = Join("r");
    Device& d = Join("r");
    // The first place after the last member joined. Earlier events did not reach all four, so
    // streams can be compared only from here on.
    const std::uint64_t start = d.mListener.OfKind(Kind::JoinedRoom).at(0).mSequence + 1;
    std::vector<Device*> members = {&a, &b, &c, &d};
    for (Device* member : members) {
        // Copied for the lambda, which runs long after this pass of the loop is over.
        ClientId id = member->mId;
        member->mListener.mReaction = [this, id](const RoomEvent& event) {
            // A member that has left still receives what was sent before it left, but answers nothing.
            if (event.mKind == Kind::CallReceived && event.mCallName == "Ping" && mService.IsInRoom(id) &&
                event.mActor != ActorOfId(id)) {
                // Sent from inside a delivery, so it is queued and delivered later by the same
                // outer Pump. Only pings from others are answered and pongs never are, so the
                // exchange comes to an end.
                const Platform::Status pong =
                    mService.SendCall(id, "Pong", {event.mArguments.at(0)}, CallTarget::All());
                EXPECT_TRUE(pong.IsOk()) << pong.Message();
            }
        };
    }
    ASSERT_TRUE(mService.SendCall(a.mId, "Ping", {1}, CallTarget::All()).IsOk());
    // Sent before any pump, so two pings are waiting when the first answers are queued behind
    // them.
    ASSERT_TRUE(mService.SendCall(c.mId, "Ping", {2}, CallTarget::All()).IsOk());
    ASSERT_TRUE(mService.SetMemberProperties(b.mId, {{"PlayerID", 1}}).IsOk());
    mService.Pump();
    ASSERT_TRUE(mService.SendCall(d.mId, "Ping", {3}, CallTarget::All()).IsOk());
    ASSERT_TRUE(mService.SetRoomProperties(c.mId, {{"round", 2}}).IsOk());
    ASSERT_TRUE(mService.SetMasterClient(a.mId, 2).IsOk());
    // Actor 4 leaves before its own ping is delivered. The other three still answer that ping,
    // since the sender's presence does not matter.
    ASSERT_TRUE(mService.LeaveRoom(d.mId).IsOk());
    // With actor 4 gone, only actors 1 and 3 answer this one, which gives the 2 in the sum below.
    ASSERT_TRUE(mService.SendCall(b.mId, "Ping", {4}, CallTarget::All()).IsOk());
    mService.Pump();

    const std::vector<std::string> reference = a.mListener.Stream(start);
    // 4 pings, a pong from every other member present (3 + 3 + 3 + 2), 2 property changes, a switch, a leave.
    EXPECT_EQ(reference.size(), 19U);
    for (Device* member : {&b, &c}) {
        EXPECT_EQ(member->mListener.Stream(start), reference);
    }
    // The leaver saw the stream up to its own leaving, in the same order.
    std::vector<std::string> leaver = d.mListener.Stream(start);
    // Must hold before the next two checks: the comparison reads as many entries from the
    // reference as the leaver has, and at() needs one more behind them.
    ASSERT_LT(leaver.size(), reference.size());
    EXPECT_TRUE(std::equal(leaver.begin(), leaver.end(), reference.begin()));
    // The first event the leaver did not get is its own departure.
    EXPECT_THAT(reference.at(leaver.size()), HasSubstr("actor 4"));
    for (Device* member : members) {
        std::vector<std::uint64_t> positions;
        for (const RoomEvent& event : member->mListener.mEvents) {
            // Events numbered 0 have no place in the stream and are left out of the order check.
            if (event.mSequence != 0) {
                positions.push_back(event.mSequence);
            }
        }
        EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
        EXPECT_EQ(member->mListener.mMaxDepth, 1);
    }
}

TEST_F(RoomServiceTest, DeliveryIsNeverReentrant) {
    Device& a = Create(Named("r", 2));
    Device& b = Join("r");
    std::vector<std::string> trace;
    // Starts at 1, so that the 0 expected later can only come from the nested call.
    std::size_t nestedPump = 1;
    b.mListener.mReaction = [&](const RoomEvent& event) {
        if (event.mKind != Kind::CallReceived) {
            return;
        }
        trace.push_back("begin " + event.mCallName);
        if (event.mCallName == "Ping") {
            EXPECT_TRUE(mService.SendCall(b.mId, "Pong", {}, CallTarget::All()).IsOk());
            // A Pump inside a handler returns at once with 0. If it delivered, "begin Pong" would
            // appear before "end Ping".
            nestedPump = mService.Pump();
        }
        trace.push_back("end " + event.mCallName);
    };
    ASSERT_TRUE(mService.SendCall(a.mId, "Ping", {}, CallTarget::All()).IsOk());
    // Sending alone runs no handler; that waits for the pump.
    EXPECT_TRUE(trace.empty());
    mService.Pump();
    EXPECT_EQ(nestedPump, 0U);
    EXPECT_THAT(trace, ElementsAre("begin Ping", "end Ping", "begin Pong", "end Pong"));
    // One ping and one pong: a call to all goes back to its sender too, and the single outer pump
    // delivered both.
    EXPECT_EQ(a.mListener.OfKind(Kind::CallReceived).size(), 2U);
    EXPECT_EQ(b.mListener.mMaxDepth, 1);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Rooms
