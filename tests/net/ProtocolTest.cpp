/*
 * Round-trip tests for the JSON protocol: each builds messages, turns them into text with an
 * Encode function, reads the text back with the matching Decode function and compares the fields.
 * Events are compared through one flat string made by Full, requests field by field, and the
 * remaining server replies by the fields that matter to each. The sample rooms and members at the
 * top feed the event test. No socket or server takes part, so a failure here points at the
 * encoding or the decoding.
 */
#include "protocol/Protocol.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "rooms/RecordingListener.h"

namespace Qel::Kestrav::Vantora::Protocol {
namespace {

using Kind = Rooms::RoomEvent::Kind;
using Op = Request::Op;

// The actor number 3 and the PlayerID 2 differ on purpose, so one written in place of the other
// shows up. The two properties also cover a string and an integer value.
Rooms::Member SampleMember() {
    return Rooms::Member{3, "Player3", {{"Name", std::string("Cy")}, {"PlayerID", 2}}};
}

// The master is actor 3 and the local actor is 1, both of them members of the room, so swapping
// the two fields in the JSON cannot go unnoticed. Visible and open differ for the same reason.
Rooms::RoomState SampleRoom() {
    Rooms::RoomState room;
    room.mName = "1234";
    room.mMaxMembers = 4;
    room.mVisible = false;
    room.mOpen = true;
    room.mProperties = {{"playercount", 4}, {"flags", std::vector<int>{1, 2}}};
    room.mLobbyProperties = {"playercount"};
    room.mMembers = {Rooms::Member{1, "Player1", {}}, SampleMember()};
    room.mMasterActor = 3;
    room.mLocalActor = 1;
    // A fraction with an exact binary form, so it prints the same before and after the trip, while
    // a decoder that cut it to an integer would be caught.
    room.mGraceSeconds = 2.5;
    room.mSpectators = true;
    return room;
}

// A room whose match runs, one of its seats away.
Rooms::RoomState RunningRoom() {
    Rooms::RoomState room = SampleRoom();
    // Index 1 is SampleMember, actor 3. That actor stays in mMatchActors below: a seat that is
    // away still belongs to the running match.
    room.mMembers[1].mAway = true;
    room.mMatchRunning = true;
    room.mMatchActors = {1, 3};
    return room;
}

// Everything a client could act on, so that a field lost on either side shows as a difference.
std::string Full(const Rooms::RoomEvent& event) {
    // Flags and the refusal are printed as numbers, for instance replayed=1, so a changed flag
    // shows in the failure text. A field added to RoomEvent has to be added here too unless
    // Describe already prints it; otherwise its loss goes unseen.
    std::string text =
        Rooms::Describe(event) + " room=" + event.mRoomName + " reason=" + event.mReason +
        " nick=" + event.mMember.mNickname + " memberActor=" + std::to_string(event.mMember.mActor) +
        " token=" + event.mToken + " refusal=" + std::to_string(static_cast<int>(event.mRefusal)) +
        " replayed=" + std::to_string(event.mReplayed) + " toOthers=" + std::to_string(event.mToOthers);
    for (const auto& [key, value] : event.mMember.mProperties) {
        text += " m." + key + "=" + Rooms::Describe(value);
    }
    const Rooms::RoomState& room = event.mRoom;
    // For RunningRoom this gives
    // state=1234/4/01/master3/local1/grace2.500000/spectators1/running1, where 01 is visible
    // followed by open. The grace time is printed with six decimals, so a smaller difference would
    // not show.
    text += " state=" + room.mName + "/" + std::to_string(room.mMaxMembers) + "/" +
            std::to_string(room.mVisible) + std::to_string(room.mOpen) + "/master" +
            std::to_string(room.mMasterActor) + "/local" + std::to_string(room.mLocalActor) + "/grace" +
            std::to_string(room.mGraceSeconds) + "/spectators" + std::to_string(room.mSpectators) +
            "/running" + std::to_string(room.mMatchRunning);
    for (int actor : room.mMatchActors) {
        text += " seat." + std::to_string(actor);
    }
    for (const auto& [key, value] : room.mProperties) {
        text += " r." + key + "=" + Rooms::Describe(value);
    }
    for (const std::string& key : room.mLobbyProperties) {
        text += " lobby." + key;
    }
    for (const Rooms::Member& member : room.mMembers) {
        // Members of the room enter with the number of their properties, not the values: the
        // second member of RunningRoom reads member3=Player3/2/away.
        text += " member" + std::to_string(member.mActor) + "=" + member.mNickname + "/" +
                std::to_string(member.mProperties.size()) + (member.mAway ? "/away" : "");
    }
    return text;
}

TEST(ProtocolTest, EveryEventComesBackFromItsJsonAsItWasSent) {
    std::vector<Rooms::RoomEvent> events;
    // The reference points into the vector, and the next add may move the elements. Finish filling
    // in one event before adding another.
    const auto add = [&events](Kind kind) -> Rooms::RoomEvent& {
        Rooms::RoomEvent event;
        event.mKind = kind;
        events.push_back(event);
        return events.back();
    };
    add(Kind::JoinedLobby);
    add(Kind::CreatedRoom).mRoom = SampleRoom();
    add(Kind::CreateRoomFailed).mReason = "cannot create a room: the name '1234' is taken";
    {
        Rooms::RoomEvent& joined = add(Kind::JoinedRoom);
        joined.mRoom = SampleRoom();
        // The same actor as mLocalActor in the sample room: the event tells the client which
        // member it is.
        joined.mActor = 1;
        joined.mSequence = 1;
        joined.mToken = std::string(64, 'a');
    }
    for (Kind kind : {Kind::MemberAway, Kind::MemberBack}) {
        Rooms::RoomEvent& event = add(kind);
        event.mActor = 3;
        event.mSequence = 20;
    }
    {
        Rooms::RoomEvent& rejoined = add(Kind::Rejoined);
        rejoined.mRoom = RunningRoom();
        rejoined.mActor = 3;
        Rooms::RoomEvent& watching = add(Kind::Watching);
        watching.mRoom = RunningRoom();
        // 0 is the number of no member here, since the members are actors 1 and 3: a spectator
        // watches without being one of them.
        watching.mRoom.mLocalActor = 0;
        add(Kind::CaughtUp).mSequence = 21;
        add(Kind::WatchFailed).mReason = "the room allows no spectators";
    }
    // The reason text is the same for each refusal, so only mRefusal tells these events apart. A
    // code that was dropped or mapped to another one cannot hide behind the message.
    for (Rooms::RoomEvent::Refusal refusal :
         {Rooms::RoomEvent::Refusal::None, Rooms::RoomEvent::Refusal::UnknownToken,
          Rooms::RoomEvent::Refusal::TokenInUse, Rooms::RoomEvent::Refusal::OtherRoom,
          Rooms::RoomEvent::Refusal::Expired, Rooms::RoomEvent::Refusal::LogClosed}) {
        Rooms::RoomEvent& failed = add(Kind::RejoinFailed);
        failed.mRefusal = refusal;
        failed.mReason = "cannot rejoin";
    }
    add(Kind::JoinRoomFailed).mReason = "full";
    add(Kind::JoinRandomFailed).mReason = "no open room with space matches";
    add(Kind::LeftRoom).mActor = 2;
    for (Kind kind : {Kind::MemberEntered, Kind::MemberLeft, Kind::NicknameChanged}) {
        Rooms::RoomEvent& event = add(kind);
        event.mActor = 3;
        event.mMember = SampleMember();
        event.mSequence = 9;
    }
    add(Kind::MasterClientSwitched).mActor = 3;
    for (Kind kind : {Kind::MemberPropertiesChanged, Kind::RoomPropertiesChanged}) {
        Rooms::RoomEvent& event = add(kind);
        event.mActor = 1;
        // The comma must not be taken for a separator, and the empty list has no element from
        // which its type could be read.
        event.mProperties = {{"Name", std::string("Ann, with a comma")}, {"empty", std::vector<int>{}}};
    }
    {
        Rooms::RoomEvent& options = add(Kind::RoomOptionsChanged);
        options.mVisible = false;
        options.mOpen = false;
    }
    {
        Rooms::RoomEvent& call = add(Kind::CallReceived);
        call.mActor = 2;
        call.mSequence = 12;
        call.mCallName = "OnLoadTrade";
        // Zero, an empty string, a negative number, a flag and a list in one call: values that are
        // easily dropped or turned into another type, in an order that has to survive.
        call.mArguments = {0, std::string(""), -50, true, std::vector<int>{12, 14}};
        // Taken by value because the add below may reallocate the vector and leave the reference
        // call dangling.
        const Rooms::RoomEvent live = call;
        Rooms::RoomEvent& replayed = add(Kind::CallReceived);
        replayed = live;
        replayed.mReplayed = true;
        replayed.mToOthers = true;
        Rooms::RoomEvent& replayedLeave = add(Kind::MemberLeft);
        replayedLeave.mActor = 3;
        replayedLeave.mMember = SampleMember();
        replayedLeave.mSequence = 4;
        replayedLeave.mReplayed = true;
    }
    add(Kind::Disconnected);
    add(Kind::ConnectionLost).mReason = "the client stopped answering";

    for (Rooms::RoomEvent& event : events) {
        // An event carries the room's name if it has a sequence number or is one of these three
        // kinds. MemberAway with sequence 20 gets "1234", and LeftRoom gets it without a number.
        // The name is set before encoding because Full compares it as well.
        const bool ofRoom = event.mSequence != 0 || event.mKind == Kind::LeftRoom ||
                            event.mKind == Kind::Rejoined || event.mKind == Kind::Watching;
        event.mRoomName = ofRoom ? "1234" : "";
        SCOPED_TRACE(EncodeEvent(event));
        const std::optional<ServerMessage> decoded = DecodeServerMessage(EncodeEvent(event));
        // An assertion rather than an expectation, since the lines below dereference the optional.
        // The trace above adds the JSON of the event to a failure.
        ASSERT_TRUE(decoded.has_value());
        ASSERT_EQ(decoded->mKind, ServerMessage::Kind::Event);
        EXPECT_EQ(Full(decoded->mEvent), Full(event));
    }
}

TEST(ProtocolTest, EveryRequestComesBackFromItsJsonAsItWasSent) {
    std::vector<Request> requests;
    const auto add = [&requests](Op op) -> Request& {
        Request request;
        request.mOp = op;
        // Read before the push, so the ids run 0, 1, 2 and so on in the order of the calls. As in
        // the event test, the returned reference holds only until the next add.
        request.mId = static_cast<std::int64_t>(requests.size());
        requests.push_back(request);
        return requests.back();
    };
    Request& connect = add(Op::Connect);
    connect.mVersion = "Vantora_v1.3_RC";
    connect.mNickname = "Player1";
    add(Op::SetNickname).mNickname = "Player2";
    Request& create = add(Op::CreateRoom);
    create.mOptions.mMaxMembers = 3;
    create.mOptions.mVisible = false;
    create.mOptions.mProperties = {{"playercount", 3}};
    create.mOptions.mLobbyProperties = {"playercount"};
    add(Op::CreateRoom).mOptions.mName = "4321";
    Request& watchable = add(Op::CreateRoom);
    // Exact in binary, which lets the comparison below use plain equality.
    watchable.mOptions.mGraceSeconds = 0.25;
    watchable.mOptions.mSpectators = true;
    Request& rejoin = add(Op::Rejoin);
    rejoin.mRoomName = "4321";
    rejoin.mToken = std::string(64, 'f');
    // Larger than 32 bits can hold (4294967295 is the limit), so a sequence number narrowed on the
    // way would come back different.
    rejoin.mAfterSequence = 1234567890123ULL;
    add(Op::Watch).mRoomName = "4321";
    add(Op::ListMatches);
    add(Op::ListSpectators);
    add(Op::JoinRoom).mRoomName = "4321";
    Request& random = add(Op::JoinRandomRoom);
    random.mFilter.mExpectedProperties = {{"playercount", 3}};
    random.mFilter.mMaxMembers = 3;
    add(Op::LeaveRoom);
    add(Op::SetMemberProperties).mProperties = {{"PictureID", std::string("7")}};
    add(Op::SetRoomProperties).mProperties = {{"started", true}};
    add(Op::SetRoomVisible).mFlag = false;
    add(Op::SetRoomOpen).mFlag = false;
    add(Op::SetMasterClient).mActor = 4;
    // ToActor(2) is the target that needs a number beside its kind, so both mKind and mActor are
    // compared below.
    for (Rooms::CallTarget target :
         {Rooms::CallTarget::All(), Rooms::CallTarget::Others(), Rooms::CallTarget::ToActor(2)}) {
        Request& call = add(Op::Call);
        call.mCallName = "SendShuffleLists";
        call.mArguments = {std::vector<int>{3, 0, 15}, std::vector<int>{}};
        call.mTarget = target;
    }
    Request& start = add(Op::Call);
    start.mCallName = "StartMatch";
    // The flag travels as a field of its own beside the call name and is compared separately.
    start.mBeginsMatch = true;
    add(Op::ListRooms);
    add(Op::Ping);
    add(Op::Disconnect);
    add(Op::ReportDesync).mCallCount = 30;

    for (const Request& request : requests) {
        const std::string text = EncodeRequest(request);
        SCOPED_TRACE(text);
        const DecodedRequest decoded = DecodeRequest(text);
        ASSERT_TRUE(decoded.mRequest.has_value()) << decoded.mFailure.mMessage;
        const Request& back = *decoded.mRequest;
        EXPECT_EQ(back.mOp, request.mOp);
        EXPECT_EQ(back.mId, request.mId);
        EXPECT_EQ(back.mVersion, request.mVersion);
        EXPECT_EQ(back.mNickname, request.mNickname);
        EXPECT_EQ(back.mRoomName, request.mRoomName);
        EXPECT_EQ(back.mOptions.mName, request.mOptions.mName);
        EXPECT_EQ(back.mOptions.mVisible, request.mOptions.mVisible);
        EXPECT_EQ(back.mOptions.mProperties, request.mOptions.mProperties);
        EXPECT_EQ(back.mOptions.mLobbyProperties, request.mOptions.mLobbyProperties);
        EXPECT_EQ(back.mFilter.mExpectedProperties, request.mFilter.mExpectedProperties);
        EXPECT_EQ(back.mFilter.mMaxMembers, request.mFilter.mMaxMembers);
        EXPECT_EQ(back.mProperties, request.mProperties);
        EXPECT_EQ(back.mActor, request.mActor);
        EXPECT_EQ(back.mCallCount, request.mCallCount);
        EXPECT_EQ(back.mCallName, request.mCallName);
        EXPECT_EQ(back.mArguments, request.mArguments);
        EXPECT_EQ(back.mTarget.mKind, request.mTarget.mKind);
        EXPECT_EQ(back.mTarget.mActor, request.mTarget.mActor);
        EXPECT_EQ(back.mBeginsMatch, request.mBeginsMatch);
        EXPECT_EQ(back.mToken, request.mToken);
        EXPECT_EQ(back.mAfterSequence, request.mAfterSequence);
        EXPECT_EQ(back.mOptions.mGraceSeconds, request.mOptions.mGraceSeconds);
        EXPECT_EQ(back.mOptions.mSpectators, request.mOptions.mSpectators);
        // mFlag is compared just for the two operations that set it here, and mMaxMembers of the
        // options, below, just for CreateRoom. JoinRandomRoom has its own limit in mFilter, which
        // is checked above.
        if (request.mOp == Op::SetRoomVisible || request.mOp == Op::SetRoomOpen) {
            EXPECT_EQ(back.mFlag, request.mFlag);
        }
        if (request.mOp == Op::CreateRoom) {
            EXPECT_EQ(back.mOptions.mMaxMembers, request.mOptions.mMaxMembers);
        }
    }
}

TEST(ProtocolTest, RepliesOtherThanEventsComeBackWithTheirFields) {
    const std::optional<ServerMessage> error =
        DecodeServerMessage(EncodeError(ErrorCode::RateLimited, "slow down", "call", 42));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->mKind, ServerMessage::Kind::Error);
    EXPECT_EQ(error->mCode, ErrorCode::RateLimited);
    EXPECT_EQ(error->mMessage, "slow down");
    EXPECT_EQ(error->mOp, "call");
    EXPECT_EQ(error->mId, 42);

    Rooms::RoomInfo info{"1234", 2, 4, true, {{"playercount", 4}}};
    const std::optional<ServerMessage> list = DecodeServerMessage(EncodeRoomList({info}));
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->mRooms.size(), 1U);
    EXPECT_EQ(list->mRooms[0].mName, "1234");
    EXPECT_EQ(list->mRooms[0].mMemberCount, 2);
    EXPECT_EQ(list->mRooms[0].mLobbyProperties, info.mLobbyProperties);

    // Match lists and room lists both arrive in mRooms, so mKind is what tells a client which one
    // it received.
    Rooms::RoomInfo watched = info;
    watched.mSpectatorCount = 3;
    const std::optional<ServerMessage> matches = DecodeServerMessage(EncodeMatchList({watched}));
    ASSERT_TRUE(matches.has_value());
    EXPECT_EQ(matches->mKind, ServerMessage::Kind::MatchList);
    ASSERT_EQ(matches->mRooms.size(), 1U);
    EXPECT_EQ(matches->mRooms[0].mSpectatorCount, 3);
    const std::optional<ServerMessage> spectators = DecodeServerMessage(EncodeSpectatorList({"Ann", "Bo"}));
    ASSERT_TRUE(spectators.has_value());
    EXPECT_EQ(spectators->mKind, ServerMessage::Kind::SpectatorList);
    EXPECT_THAT(spectators->mSpectators, ::testing::ElementsAre("Ann", "Bo"));
    // A rejoin or watch goes to the room's node without a reservation.
    const std::optional<ServerMessage> redirect =
        DecodeServerMessage(EncodeRedirect({"ws://10.0.0.2:7770/", "1234", {}}));
    ASSERT_TRUE(redirect.has_value());
    EXPECT_EQ(redirect->mRedirect.mRoomName, "1234");
    EXPECT_TRUE(redirect->mRedirect.mReservation.empty());
    EXPECT_EQ(DecodeServerMessage(EncodeError(ErrorCode::Spectating, "no seat"))->mCode,
              ErrorCode::Spectating);

    EXPECT_EQ(DecodeServerMessage(EncodeClosing("bye"))->mMessage, "bye");
    EXPECT_EQ(DecodeServerMessage(EncodePong(5))->mId, 5);
    // In turn: no JSON at all, JSON that is not an object, an unknown event name, and a known
    // event whose arguments are not a list. Each must give an empty result; an exception escaping
    // the decoder would fail the test too.
    for (const char* junk : {"", "[]", R"({"event": "teleported"})", R"({"event": "call", "args": 3})"}) {
        EXPECT_FALSE(DecodeServerMessage(junk).has_value()) << junk;
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Protocol
