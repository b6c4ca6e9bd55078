/*
 * Checks what the room service does with a seat whose connection is lost during a match, and with
 * spectators who follow one. A fixture drives the service in process, on a clock that moves only
 * when a test moves it. Requests return a status at once, but the events they cause wait until
 * Pump hands them to the recording listeners, so a pump has to come before a look at a listener. A
 * typical test notes the last sequence number a device saw, drops its connection, lets the others
 * act, then rejoins with the seat's token and compares the replay with what was missed.
 */
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rooms/RecordingListener.h"
#include "rooms/RoomService.h"

namespace Qel::Kestrav::Vantora::Rooms {
namespace {

using ::testing::ElementsAre;
using Kind = RoomEvent::Kind;
using Refusal = RoomEvent::Refusal;

// LoggedEvents finds a room by version and name, so the log test has to pass the same string the
// devices connected with.
constexpr const char* kVersion = "Vantora_v1.3_RC";

// Numbered tokens, and a digest that differs from the token, so that a test shows the service never needs
// the token back from what it keeps.
RoomService::TokenSource CountingTokens() {
    // Shared, so that copies of the closure go on counting together instead of each starting over.
    // The count is raised before use: the first token is "token-1", and "token-0" is never issued,
    // which the forged token case relies on.
    auto next = std::make_shared<int>(0);
    RoomService::TokenSource source;
    source.mNewToken = [next]() -> std::optional<std::string> { return "token-" + std::to_string(++*next); };
    source.mDigest = [](std::string_view token) { return "digest(" + std::string(token) + ")"; };
    return source;
}

// A running match of three on a virtual clock: actor 1 (the master), 2 and 3, in room "4821".
class RejoinTest : public ::testing::Test {
protected:
    // One player's machine. The listener and the token outlive a lost connection, while mId is
    // replaced by each Reconnect.
    struct Device {
        RecordingListener mListener;
        ClientId mId = 0;
        std::string mToken;
    };

    // The clock reads mNow through this, so a test moves the service's time by adding to mNow.
    // mNow is declared before mService and therefore has its value before the service can ask for
    // it.
    explicit RejoinTest(RoomLimits limits = {}) : mService(limits, [this] { return mNow; }) {
        mService.SetTokenSource(CountingTokens());
    }

    // Devices are held by pointer because the service keeps using the listener's address and tests
    // keep references: both stay good when the vector grows. An empty nickname sets none.
    Device& Connect(const std::string& nickname = {}) {
        mDevices.push_back(std::make_unique<Device>());
        Device& device = *mDevices.back();
        device.mId = mService.Connect(kVersion, &device.mListener).Value();
        if (!nickname.empty()) {
            EXPECT_TRUE(mService.SetNickname(device.mId, nickname).IsOk());
        }
        return device;
    }

    // The maximum of 3 is just what Room fills. The grace time is in seconds, the unit of mNow.
    static RoomOptions Options(const std::string& name, double grace, bool spectators = true,
                               bool visible = true) {
        RoomOptions options;
        options.mName = name;
        options.mMaxMembers = 3;
        options.mGraceSeconds = grace;
        options.mSpectators = spectators;
        options.mVisible = visible;
        return options;
    }

    // Three members; the match begins with the master's start call when `begin` holds.
    std::vector<Device*> Room(const RoomOptions& options, bool begin = true) {
        std::vector<Device*> members;
        // The first device creates the room and the other two join it by name, so options must
        // carry a name. Index k ends up holding actor k + 1: room[1] in the tests is actor 2.
        for (int k = 0; k < 3; ++k) {
            Device& device = Connect("player" + std::to_string(k + 1));
            const Platform::Status entered = k == 0 ? mService.CreateRoom(device.mId, options)
                                                    : mService.JoinRoom(device.mId, *options.mName);
            EXPECT_TRUE(entered.IsOk()) << entered.Message();
            mService.Pump();
            // The token arrives in the JoinedRoom event, which is there only after the pump above;
            // at(0) throws if it did not come.
            device.mToken = device.mListener.OfKind(Kind::JoinedRoom).at(0).mToken;
            members.push_back(&device);
        }
        // The start call precedes BeginMatch, so it is part of what a spectator is later expected
        // to see. Without begin neither is sent, and a drop then gives no away seat.
        if (begin) {
            Call(*members[0], "StartMatch");
            EXPECT_TRUE(mService.BeginMatch(members[0]->mId).IsOk());
        }
        return members;
    }

    // The arguments are fixed because these tests compare calls by name. The pump at the end means
    // that the call, and whatever was queued before it, has been delivered on return.
    void Call(Device& device, const std::string& name, CallTarget target = CallTarget::All()) {
        const Platform::Status sent = mService.SendCall(device.mId, name, {1, 2}, target);
        EXPECT_TRUE(sent.IsOk()) << sent.Message();
        mService.Pump();
    }

    // A new connection of the device that lost its own; its old events stay for comparison.
    ClientId Reconnect(Device& device) {
        // Gives the device a fresh id on the same listener, but no seat: that takes a Rejoin with
        // the token it kept.
        device.mId = mService.Connect(kVersion, &device.mListener).Value();
        return device.mId;
    }

    // The number in after is the last one the device has seen, and the replay holds what lies
    // beyond it; 0 claims nothing. The pump runs on refusal too, so that RejoinFailed can be
    // checked next to the returned status.
    Platform::Status Rejoin(Device& device, const std::string& token, std::uint64_t after,
                            const std::string& room = "4821") {
        Platform::Status status = mService.Rejoin(device.mId, room, token, after);
        mService.Pump();
        return status;
    }

    // Every device leaves, so that a loop of cases starts each one with a new room of the same name.
    void Reset() {
        for (const auto& device : mDevices) {
            (void)mService.Disconnect(device->mId);
        }
        // Has to run before the devices are cleared: events still queued are meant for listeners
        // that the devices own. References to devices taken before a Reset are dead afterwards.
        mService.Pump();
        mDevices.clear();
    }

    // Takes the highest number rather than the last event's, so that an event numbered 0 does not
    // lower the result. Without any events the result is 0.
    static std::uint64_t LastSequence(const Device& device) {
        std::uint64_t last = 0;
        for (const RoomEvent& event : device.mListener.mEvents) {
            last = std::max(last, event.mSequence);
        }
        return last;
    }

    // Keeps delivery order and repeated names, so comparing two results also compares order and
    // count.
    static std::vector<std::string> CallNames(const std::vector<RoomEvent>& events) {
        std::vector<std::string> names;
        for (const RoomEvent& event : events) {
            if (event.mKind == Kind::CallReceived) {
                names.push_back(event.mCallName);
            }
        }
        return names;
    }

    // A listener keeps its events from before the drop, so the replay is told apart by its flag
    // and not by its position.
    static std::vector<RoomEvent> Replayed(const Device& device) {
        std::vector<RoomEvent> replayed;
        for (const RoomEvent& event : device.mListener.mEvents) {
            if (event.mReplayed) {
                replayed.push_back(event);
            }
        }
        return replayed;
    }

    // In seconds. The tests only add to it, and grace times count from the drop, not from this
    // start value.
    double mNow = 100.0;
    RoomService mService;
    std::vector<std::unique_ptr<Device>> mDevices;
};

TEST_F(RejoinTest, ARejoinWithinTheGraceTimeResumesTheSeatWithExactlyTheMissedEvents) {
    std::vector<Device*> room = Room(Options("4821", 30.0));
    Device& host = *room[0];
    Device& away = *room[1];
    Device& third = *room[2];
    Call(host, "Roll");
    // Taken after "Roll" was delivered, so a replay that contained "Roll" again would be a repeat
    // and fail the list below.
    const std::uint64_t confirmed = LastSequence(away);

    ASSERT_TRUE(mService.DropConnection(away.mId, "tunnel").IsOk());
    mService.Pump();
    const std::vector<RoomEvent> awayEvents = third.mListener.OfKind(Kind::MemberAway);
    ASSERT_EQ(awayEvents.size(), 1U);
    // The drop is announced as an away seat, not as a departure: actor 2 stays in the member list
    // at index 1 with its flag set, and no MemberLeft is sent.
    EXPECT_EQ(awayEvents[0].mActor, 2);
    EXPECT_TRUE(mService.GetRoom(host.mId).Value().mMembers.at(1).mAway);
    EXPECT_TRUE(third.mListener.OfKind(Kind::MemberLeft).empty());

    // Four calls while actor 2 is away. It is owed "Move" (to all), "ForTwo" (to itself) and
    // "Shuffle" (to all but its sender, actor 3), but not "ForThree".
    Call(host, "Move");
    Call(host, "ForThree", CallTarget::ToActor(3));
    Call(host, "ForTwo", CallTarget::ToActor(2));
    Call(third, "Shuffle", CallTarget::Others());
    // One second short of the 30 allowed, so the upkeep must find nothing to expire. At exactly 30
    // the seat is lost, as a later test shows.
    mNow += 29.0;
    EXPECT_TRUE(mService.ExpireAwaySeats().empty());

    Reconnect(away);
    ASSERT_TRUE(Rejoin(away, away.mToken, confirmed).IsOk());

    const std::vector<RoomEvent> replayed = Replayed(away);
    EXPECT_THAT(CallNames(replayed), ElementsAre("Move", "ForTwo", "Shuffle"));
    ASSERT_FALSE(replayed.empty());
    // The seat's own drop comes first, since it entered the stream right after the last number the
    // device confirmed.
    EXPECT_EQ(replayed.front().mKind, Kind::MemberAway);
    EXPECT_TRUE(replayed.back().mToOthers) << "the others' call is marked as one its sender never received";
    std::uint64_t previous = confirmed;
    for (const RoomEvent& event : replayed) {
        // Strictly rising numbers rule out repeats and swapped events. Gaps are allowed here.
        EXPECT_GT(event.mSequence, previous) << Describe(event);
        previous = event.mSequence;
    }
    const std::vector<RoomEvent> rejoined = away.mListener.OfKind(Kind::Rejoined);
    ASSERT_EQ(rejoined.size(), 1U);
    EXPECT_EQ(rejoined[0].mActor, 2);
    EXPECT_FALSE(rejoined[0].mRoom.mMembers.at(1).mAway);
    EXPECT_THAT(rejoined[0].mRoom.mMatchActors, ElementsAre(1, 2, 3));
    const std::vector<RoomEvent> caughtUp = away.mListener.OfKind(Kind::CaughtUp);
    ASSERT_EQ(caughtUp.size(), 1U);
    // CaughtUp repeats the number of the last replayed event, which marks where the replay ends.
    EXPECT_EQ(caughtUp[0].mSequence, replayed.back().mSequence);

    // Back: everyone hears it at one place of the stream, and the seat sends and receives again.
    for (const Device* member : room) {
        const std::vector<RoomEvent> back = member->mListener.OfKind(Kind::MemberBack);
        ASSERT_EQ(back.size(), 1U);
        EXPECT_EQ(back[0].mActor, 2);
        // If the replay ended at n, MemberBack stands at n + 1 for all three, the returning device
        // included, so live events join the replay without a gap.
        EXPECT_EQ(back[0].mSequence, caughtUp[0].mSequence + 1);
    }
    Call(away, "EndTurn");
    EXPECT_EQ(CallNames(host.mListener.mEvents).back(), "EndTurn");
    EXPECT_EQ(CallNames(away.mListener.mEvents).back(), "EndTurn");
    EXPECT_EQ(mService.GetRoom(away.mId).Value().mLocalActor, 2);
}

TEST_F(RejoinTest, TheMasterRolePassesAtTheDropAndAReturningMasterIsAMember) {
    std::vector<Device*> room = Room(Options("4821", 30.0));
    Device& master = *room[0];
    const std::uint64_t confirmed = LastSequence(master);
    ASSERT_TRUE(mService.DropConnection(master.mId, "lift").IsOk());
    mService.Pump();
    // The role moves when the connection drops, not when the grace time ends, so the match has a
    // master while actor 1 is away.
    EXPECT_TRUE(mService.IsMasterClient(room[1]->mId));
    EXPECT_EQ(room[2]->mListener.OfKind(Kind::MasterClientSwitched).at(0).mActor, 2);

    Reconnect(master);
    ASSERT_TRUE(Rejoin(master, master.mToken, confirmed).IsOk());
    EXPECT_FALSE(mService.IsMasterClient(master.mId));
    EXPECT_TRUE(mService.IsMasterClient(room[1]->mId));
    std::vector<Kind> kinds;
    for (const RoomEvent& event : Replayed(master)) {
        kinds.push_back(event.mKind);
    }
    // The replay tells the returning device that it lost the role: first its own absence, then the
    // switch to actor 2.
    EXPECT_THAT(kinds, ElementsAre(Kind::MemberAway, Kind::MasterClientSwitched));
}

TEST_F(RejoinTest, EveryAwaySeatComesBackAndTheFirstBackIsMaster) {
    std::vector<Device*> room = Room(Options("4821", 30.0));
    std::vector<std::uint64_t> confirmed;
    for (Device* member : room) {
        // Nothing is pumped until all three are dropped, so no device has yet been told of
        // another's drop when its number is noted.
        confirmed.push_back(LastSequence(*member));
        ASSERT_TRUE(mService.DropConnection(member->mId, "server side reset").IsOk());
    }
    mService.Pump();
    EXPECT_EQ(mService.RoomCount(), 1U) << "a room of away seats waits for them";
    // Actor 3 returns before actor 1. The role goes to the first one back, not to the lowest
    // number, and actor 1 does not take it over on its return.
    for (std::size_t k : {2U, 0U}) {
        Reconnect(*room[k]);
        ASSERT_TRUE(Rejoin(*room[k], room[k]->mToken, confirmed[k]).IsOk());
    }
    EXPECT_TRUE(mService.IsMasterClient(room[2]->mId));
    EXPECT_FALSE(mService.IsMasterClient(room[0]->mId));
}

TEST_F(RejoinTest, ASeatNotBackWithinTheGraceTimeDepartsAsWithoutAMatch) {
    struct Case {
        const char* mName;
        bool mTickFirst;  // the host's upkeep runs before the late rejoin arrives
    };
    // The seat must be lost with the same outcome whether the upkeep or the rejoin itself notices
    // that the time is up.
    for (const Case& test : {Case{"expired by the upkeep", true}, Case{"expired at the rejoin", false}}) {
        SCOPED_TRACE(test.mName);
        Reset();
        std::vector<Device*> room = Room(Options("4821", 30.0));
        Device& late = *room[1];
        const std::uint64_t confirmed = LastSequence(late);
        ASSERT_TRUE(mService.DropConnection(late.mId, "tunnel").IsOk());
        mService.Pump();
        // Exactly the grace time: a seat dropped at 100 is expired at 130, so the limit itself
        // already counts as too late.
        mNow += 30.0;
        if (test.mTickFirst) {
            EXPECT_EQ(mService.ExpireAwaySeats().size(), 1U);
            mService.Pump();
        }
        Reconnect(late);
        EXPECT_FALSE(Rejoin(late, late.mToken, confirmed).IsOk());
        const std::vector<RoomEvent> failed = late.mListener.OfKind(Kind::RejoinFailed);
        ASSERT_EQ(failed.size(), 1U);
        EXPECT_EQ(failed[0].mRefusal, Refusal::Expired) << failed[0].mReason;
        // The others hear of one departure in both cases, so a late rejoin must also release the
        // seat and not just refuse the device.
        const std::vector<RoomEvent> left = room[0]->mListener.OfKind(Kind::MemberLeft);
        ASSERT_EQ(left.size(), 1U);
        EXPECT_EQ(left[0].mActor, 2);
        EXPECT_EQ(mService.GetRoom(room[0]->mId).Value().mMembers.size(), 2U);
        EXPECT_FALSE(mService.IsInRoom(late.mId));
    }
}

TEST_F(RejoinTest, ADropWithoutARunningMatchOrWithoutGraceLeavesAtOnceAsToday) {
    struct Case {
        const char* mName;
        double mGrace;
        bool mBegin;
    };
    // Each case lacks one of the two conditions for an away seat: the first has a running match
    // but no grace time, the second has 60 seconds but no match.
    for (const Case& test : {Case{"grace time 0", 0.0, true}, Case{"match not begun", 60.0, false}}) {
        SCOPED_TRACE(test.mName);
        Reset();
        std::vector<Device*> room = Room(Options("4821", test.mGrace), test.mBegin);
        ASSERT_TRUE(mService.DropConnection(room[0]->mId, "socket closed").IsOk());
        mService.Pump();
        std::vector<Kind> kinds;
        for (const RoomEvent& event : room[1]->mListener.mEvents) {
            if (event.mKind == Kind::MemberAway || event.mKind == Kind::MemberLeft ||
                event.mKind == Kind::MasterClientSwitched) {
                kinds.push_back(event.mKind);
            }
        }
        // No MemberAway appears, and the departure comes before the switch of the master role that
        // it causes.
        EXPECT_THAT(kinds, ElementsAre(Kind::MemberLeft, Kind::MasterClientSwitched));
        EXPECT_EQ(room[0]->mListener.mEvents.back().mKind, Kind::ConnectionLost);
        Reconnect(*room[0]);
        EXPECT_FALSE(Rejoin(*room[0], room[0]->mToken, 0).IsOk());
        // Expired although the clock has not moved: the seat went with the drop, so its token
        // leads nowhere.
        EXPECT_EQ(room[0]->mListener.OfKind(Kind::RejoinFailed).at(0).mRefusal, Refusal::Expired);
    }
}

TEST_F(RejoinTest, ForgedReplayedOtherRoomsAndSpentTokensAreRefusedAndTheSeatStillWaits) {
    std::vector<Device*> room = Room(Options("4821", 30.0));
    Device& other = Connect();
    ASSERT_TRUE(mService.CreateRoom(other.mId, Options("9999", 30.0)).IsOk());
    mService.Pump();
    const std::string otherRoomsToken = other.mListener.OfKind(Kind::JoinedRoom).at(0).mToken;
    ASSERT_FALSE(otherRoomsToken.empty());
    Device& away = *room[1];
    ASSERT_TRUE(mService.DropConnection(away.mId, "tunnel").IsOk());
    // Actor 3 leaves on purpose: its token is spent.
    const std::string spentToken = room[2]->mToken;
    ASSERT_TRUE(mService.LeaveRoom(room[2]->mId).IsOk());
    mService.Pump();

    struct Case {
        const char* mName;
        std::string mToken;
        Refusal mRefusal;
    };
    // The service tells these refusals apart, so each case names its own. "token-0" counts as
    // forged because the source starts at "token-1".
    const std::vector<Case> cases = {
        {"forged", "token-0", Refusal::UnknownToken},
        {"empty", "", Refusal::UnknownToken},
        {"held by a live connection", room[0]->mToken, Refusal::TokenInUse},
        {"of another room", otherRoomsToken, Refusal::OtherRoom},
        {"of a seat that left", spentToken, Refusal::Expired},
    };
    Device& intruder = Connect();
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mName);
        // The same device tries each token, so its old events are cleared to leave just the one
        // refusal of the current case.
        intruder.mListener.mEvents.clear();
        EXPECT_FALSE(Rejoin(intruder, test.mToken, 0).IsOk());
        const std::vector<RoomEvent> failed = intruder.mListener.OfKind(Kind::RejoinFailed);
        ASSERT_EQ(failed.size(), 1U);
        EXPECT_EQ(failed[0].mRefusal, test.mRefusal) << failed[0].mReason;
        EXPECT_FALSE(mService.IsInRoom(intruder.mId));
    }
    EXPECT_TRUE(mService.IsInRoom(room[0]->mId)) << "a replayed token takes no live seat";

    Reconnect(away);
    // None of the refused attempts used up or released the waiting seat.
    EXPECT_TRUE(Rejoin(away, away.mToken, 0).IsOk());
    // Once back, its token is in use: a copy of it cannot take the seat from the live connection.
    EXPECT_FALSE(Rejoin(intruder, away.mToken, 0).IsOk());
    // Looks at the last refusal, because the one from the final case of the loop is still in the
    // listener.
    EXPECT_EQ(intruder.mListener.OfKind(Kind::RejoinFailed).back().mRefusal, Refusal::TokenInUse);
    EXPECT_EQ(mService.GetRoom(away.mId).Value().mLocalActor, 2);
}

TEST_F(RejoinTest, ASpectatorGetsTheWholeLogAtAnyPointThenLiveCallsAndCannotAct) {
    constexpr int kCalls = 10;
    // With joinAt 5, "Act0" to "Act4" must come out of the log and "Act5" to "Act9" live. 0 and 9
    // test the ends, with none and with all but one of the ten calls already made.
    for (int joinAt : {0, kCalls / 2, kCalls - 1}) {
        SCOPED_TRACE("joins after call " + std::to_string(joinAt));
        Reset();
        std::vector<Device*> room = Room(Options("4821", 30.0));
        Device& spectator = Connect("onlooker");
        for (int k = 0; k < kCalls; ++k) {
            if (k == joinAt) {
                ASSERT_TRUE(mService.Watch(spectator.mId, "4821").IsOk());
                mService.Pump();
                EXPECT_EQ(spectator.mListener.OfKind(Kind::CaughtUp).size(), 1U);
            }
            Call(*room[k % 3], "Act" + std::to_string(k));
        }
        // Actor 3 does not get this call, and as its calls are the measure for the spectator's,
        // the spectator must not get it either.
        Call(*room[0], "OnlyForTwo", CallTarget::ToActor(2));
        Call(*room[0], "Last");

        // What a seat's device saw, call for call: the set-up and start included, a call to one seat not.
        std::vector<std::string> seen = CallNames(room[2]->mListener.mEvents);
        EXPECT_EQ(CallNames(spectator.mListener.mEvents), seen);
        const std::vector<RoomEvent> watching = spectator.mListener.OfKind(Kind::Watching);
        ASSERT_EQ(watching.size(), 1U);
        // Actor numbers start at 1, so 0 says that the spectator holds no seat.
        EXPECT_EQ(watching[0].mRoom.mLocalActor, 0);
        EXPECT_THAT(watching[0].mRoom.mMatchActors, ElementsAre(1, 2, 3));
        std::vector<Kind> entered;
        for (const RoomEvent& event : Replayed(spectator)) {
            if (event.mKind == Kind::MemberEntered) {
                entered.push_back(event.mKind);
            }
        }
        EXPECT_EQ(entered.size(), 3U) << "the seats' arrivals are part of the log";

        EXPECT_FALSE(mService.SendCall(spectator.mId, "Cheat", {}, CallTarget::All()).IsOk());
        EXPECT_FALSE(mService.SetRoomProperties(spectator.mId, {{"turn", 1}}).IsOk());
        EXPECT_FALSE(mService.BeginMatch(spectator.mId).IsOk());
        EXPECT_FALSE(mService.IsMasterClient(spectator.mId));
        mService.Pump();
        // Had "Cheat" been accepted, the pump above would have made it the last call here.
        EXPECT_EQ(CallNames(room[0]->mListener.mEvents).back(), "Last");
        // Spectators take no place among the members; they are listed separately, by nickname.
        EXPECT_EQ(mService.GetRoom(room[0]->mId).Value().mMembers.size(), 3U);
        EXPECT_THAT(mService.ListSpectators(room[1]->mId).Value(), ElementsAre("onlooker"));
        // The room closes with its last seat, and its spectators are told they left it.
        for (Device* member : room) {
            ASSERT_TRUE(mService.LeaveRoom(member->mId).IsOk());
        }
        mService.Pump();
        EXPECT_EQ(spectator.mListener.mEvents.back().mKind, Kind::LeftRoom);
        EXPECT_FALSE(mService.IsInRoom(spectator.mId));
        EXPECT_EQ(mService.RoomCount(), 0U);
    }
}

TEST_F(RejoinTest, OnlyRunningMatchesThatAllowSpectatorsCanBeWatchedAndListed) {
    // Only the first room meets all the conditions for the list. The others differ from it in one
    // point each: no spectators allowed, match not begun, not visible.
    Room(Options("4821", 30.0));
    Room(Options("1000", 30.0, false));
    Room(Options("2000", 30.0), false);
    Room(Options("3000", 30.0, true, false));
    Device& spectator = Connect();
    std::vector<std::string> listed;
    const std::vector<RoomInfo> matches = mService.ListMatches(spectator.mId).Value();
    for (const RoomInfo& info : matches) {
        listed.push_back(info.mName);
    }
    EXPECT_THAT(listed, ElementsAre("4821"));

    struct Case {
        const char* mRoom;
        bool mWatchable;
    };
    // Order matters: "3000" is hidden from the list but can be watched by name, and once that
    // succeeds the spectator is placed, so "4821" is refused though it would otherwise qualify.
    for (const Case& test : {Case{"1000", false}, Case{"2000", false}, Case{"nowhere", false},
                             Case{"3000", true}, Case{"4821", false}}) {
        SCOPED_TRACE(test.mRoom);
        EXPECT_EQ(mService.Watch(spectator.mId, test.mRoom).IsOk(), test.mWatchable);
    }
    mService.Pump();
    EXPECT_EQ(spectator.mListener.OfKind(Kind::WatchFailed).size(), 4U)
        << "the last one: a spectator is in a room already";
}

class RejoinLogBoundTest : public RejoinTest {
protected:
    // Static because it is called for the base class's argument, before any part of the fixture
    // exists.
    static RoomLimits SmallLog() {
        RoomLimits limits;
        limits.mMaxLoggedEvents = 12;
        return limits;
    }
    RejoinLogBoundTest() : RejoinTest(SmallLog()) {}
};

TEST_F(RejoinLogBoundTest, AMatchPastTheLogBoundCanNoLongerBeRejoinedOrWatchedAndSaysSoOnce) {
    std::vector<std::string> closed;
    mService.SetLogClosedHandler(
        [&closed](const std::string&, const std::string& name) { closed.push_back(name); });
    std::vector<Device*> room = Room(Options("4821", 30.0));
    Device& away = *room[2];
    ASSERT_TRUE(mService.DropConnection(away.mId, "tunnel").IsOk());
    mService.Pump();
    // Calls go on until the count falls to 0, which is how a closed log shows itself. How many are
    // needed depends on what the set-up already logged towards the 12.
    while (mService.LoggedEvents(kVersion, "4821") != 0) {
        Call(*room[0], "Roll");
    }
    // One call more after the closing, to show that the handler is not run again.
    Call(*room[0], "Roll");
    EXPECT_THAT(closed, ElementsAre("4821"));

    Reconnect(away);
    EXPECT_FALSE(Rejoin(away, away.mToken, 0).IsOk());
    // The clock has not moved, so the grace time is not over: the refusal is due to the log alone.
    EXPECT_EQ(away.mListener.OfKind(Kind::RejoinFailed).at(0).mRefusal, Refusal::LogClosed);
    // The waiting seat departs at the next upkeep, a later drop at once.
    EXPECT_EQ(mService.ExpireAwaySeats().size(), 1U);
    mService.Pump();
    EXPECT_EQ(room[0]->mListener.OfKind(Kind::MemberLeft).size(), 1U);
    ASSERT_TRUE(mService.DropConnection(room[1]->mId, "tunnel").IsOk());
    mService.Pump();
    // No upkeep ran between this drop and the check, so the count rises from 1 to 2 by the drop
    // itself.
    EXPECT_EQ(room[0]->mListener.OfKind(Kind::MemberLeft).size(), 2U);

    Device& spectator = Connect();
    EXPECT_FALSE(mService.Watch(spectator.mId, "4821").IsOk());
    EXPECT_TRUE(mService.ListMatches(spectator.mId).Value().empty());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Rooms
