/*
 * Runs the one-device room through joining, calls, property changes and leaving. Requests take
 * effect at once and return a status, while the matching events wait in a queue until Pump hands
 * them to the listener. The tests therefore check state right after a request, and events after
 * pumping.
 */
#include "rooms/LocalRoom.h"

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

// Reduces events to their kinds, so that a whole sequence can be compared in order.
std::vector<Kind> KindsOf(const std::vector<RoomEvent>& events) {
    std::vector<Kind> kinds;
    for (const RoomEvent& event : events) {
        kinds.push_back(event.mKind);
    }
    return kinds;
}

TEST(LocalRoomTest, TheDeviceIsTheOnlyMemberAndTheMaster) {
    RecordingListener listener;
    LocalRoom local(listener);
    EXPECT_FALSE(local.IsInRoom());
    EXPECT_THAT(local.SendCall("X", {}, CallTarget::All()).Message(), HasSubstr("not in a room"));
    ASSERT_TRUE(local.Join({{"playercount", 4}}).IsOk());
    EXPECT_TRUE(listener.mEvents.empty());
    local.Pump();
    EXPECT_THAT(KindsOf(listener.mEvents),
                ElementsAre(Kind::JoinedLobby, Kind::CreatedRoom, Kind::JoinedRoom));
    const RoomState room = listener.mEvents.back().mRoom;
    EXPECT_EQ(room.mLocalActor, 1);
    EXPECT_EQ(room.mMasterActor, 1);
    EXPECT_EQ(room.mProperties.at("playercount"), Value(4));
    EXPECT_TRUE(local.IsMasterClient());
    // A second Join while still in the room is refused.
    EXPECT_FALSE(local.Join().IsOk());
    EXPECT_THAT(local.SetMasterClient(2).Message(), HasSubstr("no actor 2"));
}

TEST(LocalRoomTest, CallsComeBackToTheDeviceAlone) {
    RecordingListener listener;
    LocalRoom local(listener);
    ASSERT_TRUE(local.Join().IsOk());
    local.Pump();
    // Dropping the join events lets the checks below index from the first call.
    listener.mEvents.clear();

    ASSERT_TRUE(local.SendCall("OnRollDice", {3, 4, false}, CallTarget::All()).IsOk());
    // This succeeds although nobody else is there to receive it, which is why four accepted
    // requests give only three events.
    ASSERT_TRUE(local.SendCall("Chat", {std::string("hi")}, CallTarget::Others()).IsOk());
    ASSERT_TRUE(local.SendCall("OnEndTurn", {false, false}, CallTarget::ToActor(1)).IsOk());
    EXPECT_THAT(local.SendCall("X", {}, CallTarget::ToActor(2)).Message(), HasSubstr("no actor 2"));
    ASSERT_TRUE(local.SetMemberProperties({{"PlayerID", 0}}).IsOk());
    EXPECT_TRUE(listener.mEvents.empty());
    local.Pump();

    ASSERT_EQ(listener.mEvents.size(), 3U);
    EXPECT_EQ(listener.mEvents[0].mCallName, "OnRollDice");
    EXPECT_EQ(listener.mEvents[0].mArguments, (std::vector<Value>{3, 4, false}));
    EXPECT_EQ(listener.mEvents[0].mActor, 1);
    EXPECT_EQ(listener.mEvents[1].mCallName, "OnEndTurn");
    EXPECT_EQ(listener.mEvents[2].mKind, Kind::MemberPropertiesChanged);
    // Sequence numbers grow in sending order; the skipped call to others lies between these two.
    EXPECT_LT(listener.mEvents[0].mSequence, listener.mEvents[1].mSequence);
}

TEST(LocalRoomTest, LeavingAndJoiningAgainStartsAFreshRoom) {
    RecordingListener listener;
    LocalRoom local(listener);
    ASSERT_TRUE(local.Join().IsOk());
    ASSERT_TRUE(local.SetRoomProperties({{"round", 3}}).IsOk());
    // Leaving and joining again before any Pump leaves the events of both rooms queued together,
    // and the single Pump below delivers them. The new room must show neither the old "round"
    // property nor a higher actor number.
    ASSERT_TRUE(local.Leave().IsOk());
    EXPECT_FALSE(local.IsInRoom());
    ASSERT_TRUE(local.Join().IsOk());
    local.Pump();
    const RoomState room = local.GetRoom().Value();
    EXPECT_EQ(room.mLocalActor, 1);
    EXPECT_TRUE(room.mProperties.empty());
    EXPECT_EQ(listener.OfKind(Kind::LeftRoom).size(), 1U);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Rooms
