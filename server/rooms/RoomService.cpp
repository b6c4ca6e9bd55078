/*
 * Keeps connected clients and the rooms they play in or watch, and turns each operation into
 * events for the listeners concerned. An operation checks its input, changes the state and then
 * queues events; listeners hear of them only when DeliverNext() or Pump() runs. Publish() numbers
 * a room's events, queues them for present members and spectators and appends them to the room's
 * log, from which Rejoin() and Watch() replay what a client missed. A member whose connection
 * drops during a match may keep its seat until ExpireAwaySeats() or a late rejoin ends it. A room
 * lives as long as it has members, and clients point into it, so the functions that remove it
 * first detach whoever remains.
 */
#include "rooms/RoomService.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <utility>

namespace Qel::Kestrav::Vantora::Rooms {

using Platform::Result;
using Platform::Status;

namespace {

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

std::string RoomLabel(const std::string& name) {
    return "room " + Quoted(name);
}

// Publish() also asks with receiver 0 on behalf of the spectators. With sender 2, All and Others
// both reach receiver 0, while a call to actor 3 does not, so spectators never see live calls
// meant for one member.
bool Receives(CallTarget target, int sender, int receiver) {
    switch (target.mKind) {
        case CallTarget::Kind::All:
            return true;
        case CallTarget::Kind::Others:
            return receiver != sender;
        case CallTarget::Kind::Actor:
            return receiver == target.mActor;
    }
    return false;
}

// In time independent of where the digests differ, so that a guess learns nothing from the answer's speed.
bool SameDigest(const std::string& a, const std::string& b) {
    // A seat that was given no token has an empty digest. Without this test two empty digests
    // would compare as equal, and such a seat would match.
    if (a.empty() || a.size() != b.size()) {
        return false;
    }
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Differing bits are collected over the full length instead of returning at the first
        // mismatch: 'a' ^ 'a' adds nothing, 'a' ^ 'b' sets 3, and no later byte can clear it
        // again.
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace

// The clock yields seconds and drives both the grace deadlines and the time stamps of calls. The
// default counts from construction on the steady clock, so a change of the system time neither
// shortens nor extends a grace period.
RoomService::RoomService(RoomLimits limits, Clock clock) : mLimits(limits), mClock(std::move(clock)) {
    if (!mClock) {
        mClock = [start = std::chrono::steady_clock::now()] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
}

// The pointer leads into mClients, or is null for an unknown id. It is dead as soon as
// EndConnection() or DropConnection() erases that client.
RoomService::Client* RoomService::FindClient(ClientId client) {
    auto found = mClients.find(client);
    return found == mClients.end() ? nullptr : &found->second;
}

const RoomService::Client* RoomService::FindClient(ClientId client) const {
    auto found = mClients.find(client);
    return found == mClients.end() ? nullptr : &found->second;
}

// The gate for operations that need a seat. After success mRoom is set and mActor numbers a seat
// in it, so callers look up their member record without a further test. A spectator has mRoom set
// as well, which is why it needs its own check. A refusal here is only returned as an error; no
// event is queued.
Result<RoomService::Client*> RoomService::ClientInRoom(ClientId client, const char* action) {
    Client* found = FindClient(client);
    if (found == nullptr) {
        return Result<Client*>::Error(std::string("cannot ") + action + ": client " + std::to_string(client) +
                                      " is not connected");
    }
    if (found->mRoom == nullptr) {
        return Result<Client*>::Error(std::string("cannot ") + action + ": client " + std::to_string(client) +
                                      " is not in a room");
    }
    if (found->mSpectating) {
        return Result<Client*>::Error(std::string("cannot ") + action + ": a spectator has no seat");
    }
    return found;
}

// Lengths count bytes, not characters, and the limit itself is allowed: with a maximum of 64, 64
// bytes pass and 65 are refused. The message names only the fault; callers put their own "cannot
// ..." in front.
Status RoomService::CheckName(const std::string& what, const std::string& name, std::size_t maxLength) const {
    if (name.empty()) {
        return Status::Error(what + " is empty");
    }
    if (name.size() > maxLength) {
        return Status::Error(what + " is " + std::to_string(name.size()) + " bytes long; at most " +
                             std::to_string(maxLength) + " are allowed");
    }
    return Status::Ok();
}

// Only texts and integer arrays are measured; values of another kind pass. The limits are
// inclusive, so with the default an array of 1024 numbers passes and one of 1025 does not.
Status RoomService::CheckValue(const std::string& what, const Value& value) const {
    if (const auto* text = std::get_if<std::string>(&value);
        text != nullptr && text->size() > mLimits.mMaxStringLength) {
        return Status::Error(what + " is a text of " + std::to_string(text->size()) + " bytes; at most " +
                             std::to_string(mLimits.mMaxStringLength) + " are allowed");
    }
    if (const auto* array = std::get_if<std::vector<int>>(&value);
        array != nullptr && array->size() > mLimits.mMaxArrayLength) {
        return Status::Error(what + " is an array of " + std::to_string(array->size()) +
                             " numbers; at most " + std::to_string(mLimits.mMaxArrayLength) + " are allowed");
    }
    return Status::Ok();
}

// Only keys that are new to the table count towards the maximum, since the setters overwrite
// existing ones. With 63 properties and a limit of 64, changing one key and adding one gives 63 +
// 1 = 64 and passes; adding two gives 65 and fails. Everything is checked before a caller writes
// anything, so a refused change leaves the table as it was.
Status RoomService::CheckProperties(const PropertyTable& current, const PropertyTable& changes) const {
    std::size_t added = 0;
    for (const auto& [key, value] : changes) {
        if (Status keyOk = CheckName("a property key", key, mLimits.mMaxPropertyKeyLength); !keyOk) {
            return keyOk;
        }
        if (Status valueOk = CheckValue("property " + Quoted(key), value); !valueOk) {
            return valueOk;
        }
        if (current.find(key) == current.end()) {
            ++added;
        }
    }
    if (current.size() + added > mLimits.mMaxProperties) {
        return Status::Error("too many properties: at most " + std::to_string(mLimits.mMaxProperties) +
                             " are allowed");
    }
    return Status::Ok();
}

// The delivery holds the listener and not the client, so an event still arrives after its client
// has been erased; the last event of a connection depends on that. The listener must therefore
// outlive its queued events, not just its connection.
void RoomService::Queue(const Client& client, RoomEvent event) {
    mQueue.push_back(Delivery{client.mListener, std::move(event)});
}

// Reports one failure twice: as an event for the listener and as the returned status, with the
// same text. The event takes a copy, because the reason is moved away only in the return.
Status RoomService::FailWith(Client& client, RoomEvent::Kind kind, std::string reason) {
    RoomEvent event;
    event.mKind = kind;
    event.mReason = reason;
    Queue(client, std::move(event));
    return Status::Error(std::move(reason));
}

// Each event uses up a sequence number whether or not anyone receives it. A member therefore sees
// rising numbers with gaps: if number 7 is a call to actor 2, actor 1 gets 6 and then 8. The log
// entry is made for every target, so that an away member can be served later.
std::uint64_t RoomService::Publish(Room& room, RoomEvent event, CallTarget target) {
    event.mRoomName = room.mName;
    event.mSequence = room.mNextSequence++;
    const int sender = event.mActor;
    for (const MemberRecord& record : room.mMembers) {
        // An mClient of 0 marks a seat whose member is away. It has no client to look up and gets
        // nothing live; the log holds the event for its rejoin.
        if (record.mClient != 0 && Receives(target, sender, record.mMember.mActor)) {
            Queue(mClients.at(record.mClient), event);
        }
    }
    if (Receives(target, sender, 0)) {
        for (const SpectatorRecord& spectator : room.mSpectators) {
            Queue(mClients.at(spectator.mClient), event);
        }
    }
    AppendToLog(room, event, target);
    return event.mSequence;
}

// Stores an event for later replay until the log is full. With a limit of 6000 the first 6000
// events are kept; number 6001 is not stored but closes the log for good. A log with a missing
// piece would be of no use to a rejoin or a spectator, so the whole of it goes.
void RoomService::AppendToLog(Room& room, const RoomEvent& event, CallTarget target) {
    if (room.mLogClosed) {
        return;
    }
    if (room.mLog.size() >= mLimits.mMaxLoggedEvents) {
        // Away seats depart at the next expiry; from now on a dropped member leaves at once.
        room.mLogClosed = true;
        // Swapping with an empty temporary gives the memory back at once, while clear() may keep
        // some of it for reuse.
        std::deque<LogEntry>().swap(room.mLog);
        // Runs at most once for a room, because mLogClosed is set first and ends later calls
        // early. It is called in the middle of Publish(), whose callers still hold references to
        // the room, so the hook must not remove rooms or members.
        if (mOnLogClosed) {
            mOnLogClosed(room.mVersion, room.mName);
        }
        return;
    }
    // Calls are stored as a small record without the room name, which Replay() puts back. Other
    // events are kept whole behind a pointer, so that the size of a full RoomEvent does not swell
    // every entry of the log. Both forms keep the target, which decides who may see the entry
    // again.
    if (event.mKind == RoomEvent::Kind::CallReceived) {
        room.mLog.emplace_back(LoggedCall{event.mSequence, event.mTimeMs.value_or(0), event.mActor, target,
                                          event.mCallName, event.mArguments});
    } else {
        room.mLog.emplace_back(std::make_unique<const LoggedEvent>(LoggedEvent{event, target}));
    }
}

// Queues for one client the logged events after afterSequence, in their old order, and then
// CaughtUp. With afterSequence 5 the entries 1 to 5 are skipped and delivery starts at 6; 0 brings
// the whole log. An actor of 0 stands for a spectator.
void RoomService::Replay(const Room& room, const Client& client, int actor, std::uint64_t afterSequence) {
    for (const LogEntry& entry : room.mLog) {
        RoomEvent event;
        CallTarget target;
        if (const auto* call = std::get_if<LoggedCall>(&entry)) {
            if (call->mSequence <= afterSequence) {
                continue;
            }
            event.mKind = RoomEvent::Kind::CallReceived;
            event.mRoomName = room.mName;
            event.mSequence = call->mSequence;
            event.mActor = call->mSender;
            event.mCallName = call->mName;
            event.mArguments = call->mArguments;
            event.mTimeMs = call->mTimeMs;
            target = call->mTarget;
        } else {
            const LoggedEvent& logged = *std::get<std::unique_ptr<const LoggedEvent>>(entry);
            if (logged.mEvent.mSequence <= afterSequence) {
                continue;
            }
            event = logged.mEvent;
            target = logged.mTarget;
        }
        // A call to one member is replayed to that member alone. A call to the others is replayed
        // even to the one who sent it, and mToOthers below lets that client tell that it did not
        // receive the call the first time.
        if (target.mKind == CallTarget::Kind::Actor && target.mActor != actor) {
            continue;
        }
        event.mReplayed = true;
        event.mToOthers =
            event.mKind == RoomEvent::Kind::CallReceived && target.mKind == CallTarget::Kind::Others;
        Queue(client, std::move(event));
    }
    RoomEvent caughtUp;
    caughtUp.mKind = RoomEvent::Kind::CaughtUp;
    caughtUp.mRoomName = room.mName;
    // mNextSequence is the number still to be given, so the last one used is one less: 8 gives 7.
    // This holds even when event 7 was left out above as a call to somebody else, and tells the
    // client how far it is up to date.
    caughtUp.mSequence = room.mNextSequence - 1;
    Queue(client, std::move(caughtUp));
}

// Builds a snapshot as seen by one client. Callers pass 0 as localActor where there is no seat:
// for CreatedRoom before the creator has joined, for spectators and for FindRoom(). Members who
// are away are included, marked by their mAway.
RoomState RoomService::StateFor(const Room& room, int localActor) const {
    RoomState state;
    state.mName = room.mName;
    state.mMaxMembers = room.mMaxMembers;
    state.mVisible = room.mVisible;
    state.mOpen = room.mOpen;
    state.mProperties = room.mProperties;
    state.mLobbyProperties = room.mLobbyProperties;
    for (const MemberRecord& record : room.mMembers) {
        state.mMembers.push_back(record.mMember);
    }
    state.mMasterActor = room.mMasterActor;
    state.mLocalActor = localActor;
    state.mGraceSeconds = room.mGraceSeconds;
    state.mSpectators = room.mAllowsSpectators;
    state.mMatchRunning = room.mMatchRunning;
    state.mMatchActors = room.mMatchActors;
    return state;
}

// The counter is shared by all game versions and only goes up. The loop steps over names that
// clients chose themselves: if "room-7" is taken for this version, the next try is "room-8".
std::string RoomService::GenerateName(const std::string& version) {
    std::string name;
    do {
        name = "room-" + std::to_string(mNextGeneratedName++);
    } while (mRooms.count({version, name}) != 0);
    return name;
}

// A client starts in the lobby, without a room or a nickname. Refusals come back only as an error,
// since no client exists yet for which an event could be queued.
Result<ClientId> RoomService::Connect(const std::string& gameVersion, RoomListener* listener) {
    if (listener == nullptr) {
        return Result<ClientId>::Error("cannot connect without a listener");
    }
    if (Status versionOk = CheckName("the game version", gameVersion, mLimits.mMaxVersionLength);
        !versionOk) {
        return Result<ClientId>::Error("cannot connect: " + versionOk.Message());
    }
    // Tested before the increment so that the counter cannot overflow. Ids are not handed out
    // twice, so an old id cannot come to mean another client.
    if (mNextClient == std::numeric_limits<ClientId>::max()) {
        return Result<ClientId>::Error("cannot connect: no client ids are left");
    }
    ClientId id = mNextClient++;
    Client& client = mClients[id];
    client.mVersion = gameVersion;
    client.mListener = listener;
    RoomEvent event;
    event.mKind = RoomEvent::Kind::JoinedLobby;
    Queue(client, std::move(event));
    return id;
}

// The order matters: RemoveMember() queues LeftRoom, then comes the closing event, and only then
// is the client erased, because both steps before still use it. The listener thus hears LeftRoom
// before Disconnected or ConnectionLost.
Status RoomService::EndConnection(ClientId clientId, RoomEvent event) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("client " + std::to_string(clientId) + " is not connected");
    }
    if (client->mRoom != nullptr) {
        RemoveMember(clientId, *client);
    }
    Queue(*client, std::move(event));
    mClients.erase(clientId);
    return Status::Ok();
}

// Tries to keep the seat of a dropped member. It returns false and changes nothing when the match
// is not running, the room has no grace time, the log is closed or the seat has no token, as then
// nobody could come back to it. The client must have a seat, since its record is used without a
// test for absence.
bool RoomService::MakeAway(ClientId clientId, Client& client) {
    Room& room = *client.mRoom;
    auto record = std::find_if(room.mMembers.begin(), room.mMembers.end(),
                               [clientId](const MemberRecord& member) { return member.mClient == clientId; });
    if (!room.mMatchRunning || room.mGraceSeconds <= 0.0 || room.mLogClosed || record->mTokenDigest.empty()) {
        return false;
    }
    const int actor = record->mMember.mActor;
    // Cleared before the broadcast, so that MemberAway is not queued for the client that just
    // dropped and PassMasterRole() does not choose it again.
    record->mClient = 0;
    record->mMember.mAway = true;
    // An absolute time on the service's clock: with the clock at 100.0 and 60 seconds of grace the
    // seat is due from 160.0 on.
    record->mAwayUntil = mClock() + room.mGraceSeconds;
    // No LeftRoom: the client is told only that its connection was lost, and keeps its token.
    client.mRoom = nullptr;
    client.mActor = 0;

    RoomEvent away;
    away.mKind = RoomEvent::Kind::MemberAway;
    away.mActor = actor;
    Broadcast(room, std::move(away));
    if (room.mMasterActor == actor) {
        PassMasterRole(room);
    }
    return true;
}

// Gives the role to the first present member in mMembers. Newcomers are appended and a rejoin
// keeps its place, so that is the one seated longest: with actors 1 and 2 away and 3 and 4
// present, it is 3.
void RoomService::PassMasterRole(Room& room) {
    const auto present = std::find_if(room.mMembers.begin(), room.mMembers.end(),
                                      [](const MemberRecord& record) { return record.mClient != 0; });
    // With every seat away nobody is master; the first to come back takes the role.
    room.mMasterActor = present != room.mMembers.end() ? present->mMember.mActor : 0;
    if (room.mMasterActor != 0) {
        RoomEvent switched;
        switched.mKind = RoomEvent::Kind::MasterClientSwitched;
        switched.mActor = room.mMasterActor;
        Broadcast(room, std::move(switched));
    }
}

// Gives up a seat for good. The actor must have a seat in the room. The room may be empty
// afterwards and is left in mRooms, because ExpireAwaySeats() calls this while it walks over that
// map; every caller must follow up with CloseIfEmpty().
void RoomService::DepartSeat(Room& room, int actor) {
    auto record =
        std::find_if(room.mMembers.begin(), room.mMembers.end(),
                     [actor](const MemberRecord& member) { return member.mMember.mActor == actor; });
    Member departed = record->mMember;
    departed.mAway = false;
    if (!record->mTokenDigest.empty()) {
        // Remembered so that a later rejoin with this token is told that the seat has expired and
        // not that the token is unknown.
        room.mDepartedDigests.push_back(record->mTokenDigest);
    }
    // The member was copied above because erasing ends the record. It goes before the events below
    // are sent, so the departed member is neither addressed nor chosen as the next master. When
    // nobody is left there is no MemberLeft; spectators get LeftRoom from CloseIfEmpty().
    room.mMembers.erase(record);
    if (room.mMembers.empty()) {
        return;
    }
    RoomEvent memberLeft;
    memberLeft.mKind = RoomEvent::Kind::MemberLeft;
    memberLeft.mActor = actor;
    memberLeft.mMember = departed;
    Broadcast(room, std::move(memberLeft));
    if (room.mMasterActor == actor) {
        PassMasterRole(room);
    }
}

// Removes the room once its last member is gone, away members counting as members. Spectators do
// not keep it alive: their pointers to the room are cleared and LeftRoom is queued first. By now
// each seat has departed, so mDepartedDigests holds all tokens of the room and mTokenRooms keeps
// none of them. After this call the reference to the room may be dead.
void RoomService::CloseIfEmpty(Room& room) {
    if (!room.mMembers.empty()) {
        return;
    }
    for (const SpectatorRecord& spectator : room.mSpectators) {
        Client& client = mClients.at(spectator.mClient);
        client.mRoom = nullptr;
        client.mSpectating = false;
        RoomEvent left;
        left.mKind = RoomEvent::Kind::LeftRoom;
        left.mRoomName = room.mName;
        Queue(client, std::move(left));
    }
    for (const std::string& digest : room.mDepartedDigests) {
        mTokenRooms.erase(digest);
    }
    mRooms.erase({room.mVersion, room.mName});
}

// Ends the seats whose grace time is over, and all away seats of a room whose log has closed. It
// has to be called regularly, as no timer in here does it. The result names the rooms that lost a
// seat, including those that were closed because of it.
std::vector<std::pair<std::string, std::string>> RoomService::ExpireAwaySeats() {
    const double now = mClock();
    std::vector<RoomKey> changed;
    for (auto& [key, room] : mRooms) {
        // Actor numbers are collected first, because DepartSeat() erases from the very list this
        // loop reads.
        std::vector<int> due;
        for (const MemberRecord& record : room.mMembers) {
            if (record.mClient == 0 && (room.mLogClosed || now >= record.mAwayUntil)) {
                due.push_back(record.mMember.mActor);
            }
        }
        for (int actor : due) {
            DepartSeat(room, actor);
        }
        if (!due.empty()) {
            changed.push_back(key);
        }
    }
    // Done in a second pass, since closing a room erases it from mRooms and would break the loop
    // above.
    for (const RoomKey& key : changed) {
        CloseIfEmpty(mRooms.at(key));
    }
    return changed;
}

// A client that disconnects on purpose gives up its seat even while a match is running; only
// DropConnection() tries to keep one.
Status RoomService::Disconnect(ClientId client) {
    RoomEvent event;
    event.mKind = RoomEvent::Kind::Disconnected;
    return EndConnection(client, std::move(event));
}

Status RoomService::DropConnection(ClientId client, const std::string& reason) {
    RoomEvent event;
    event.mKind = RoomEvent::Kind::ConnectionLost;
    event.mReason = reason.empty() ? "the connection was lost" : reason;
    Client* found = FindClient(client);
    // Spectators are ruled out before MakeAway(), which expects a member record. When it succeeds
    // it has already detached the client from the room, so the client can be erased directly;
    // going through EndConnection() is for clients whose seat is not kept.
    if (found != nullptr && found->mRoom != nullptr && !found->mSpectating && MakeAway(client, *found)) {
        Queue(*found, std::move(event));
        mClients.erase(client);
        return Status::Ok();
    }
    return EndConnection(client, std::move(event));
}

// An empty nickname is allowed here. Outside a room the name is only stored and copied into the
// record at the next join or watch; inside one, that copy must be changed too. A spectator's new
// name causes no event and shows up in ListSpectators().
Status RoomService::SetNickname(ClientId clientId, const std::string& nickname) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot set a nickname: client " + std::to_string(clientId) +
                             " is not connected");
    }
    if (nickname.size() > mLimits.mMaxNicknameLength) {
        return Status::Error("the nickname is " + std::to_string(nickname.size()) + " bytes long; at most " +
                             std::to_string(mLimits.mMaxNicknameLength) + " are allowed");
    }
    client->mNickname = nickname;
    if (client->mSpectating) {
        for (SpectatorRecord& spectator : client->mRoom->mSpectators) {
            if (spectator.mClient == clientId) {
                spectator.mNickname = nickname;
            }
        }
    } else if (client->mRoom != nullptr) {
        Room& room = *client->mRoom;
        for (MemberRecord& record : room.mMembers) {
            if (record.mClient == clientId) {
                record.mMember.mNickname = nickname;
                RoomEvent event;
                event.mKind = RoomEvent::Kind::NicknameChanged;
                event.mActor = client->mActor;
                event.mMember = record.mMember;
                Broadcast(room, std::move(event));
                break;
            }
        }
    }
    return Status::Ok();
}

// Seats the client and tells it and the others. The caller must have made sure that the client is
// in no room and that a seat is free. Actor numbers go up and are not given out again within a
// room, so a number from the log still means the same member.
void RoomService::AddMember(Room& room, ClientId clientId, Client& client) {
    MemberRecord record;
    record.mClient = clientId;
    record.mMember.mActor = room.mNextActor++;
    record.mMember.mNickname = client.mNickname;
    client.mRoom = &room;
    client.mActor = record.mMember.mActor;
    // There is no master in a new room, or in one whose members are all away; the newcomer then
    // takes the role, and its JoinedRoom snapshot shows it.
    if (room.mMasterActor == 0) {
        room.mMasterActor = client.mActor;
    }

    RoomEvent joined;
    // The seat keeps only the digest, while the token itself goes out in this client's JoinedRoom
    // event. Without token functions, or when no token could be made, the digest stays empty and
    // MakeAway() will not hold the seat.
    if (mTokens.mNewToken && mTokens.mDigest) {
        if (std::optional<std::string> token = mTokens.mNewToken()) {
            record.mTokenDigest = mTokens.mDigest(*token);
            mTokenRooms[record.mTokenDigest] = {room.mVersion, room.mName};
            joined.mToken = std::move(*token);
        }
    }
    RoomEvent entered;
    entered.mKind = RoomEvent::Kind::MemberEntered;
    entered.mActor = record.mMember.mActor;
    entered.mMember = record.mMember;
    // Appended before publishing, so that the snapshot in JoinedRoom contains the newcomer. The
    // target Others keeps its own MemberEntered from reaching it.
    room.mMembers.push_back(std::move(record));

    // The others learn of the newcomer in the same stream position in which the newcomer's view begins.
    joined.mKind = RoomEvent::Kind::JoinedRoom;
    joined.mRoomName = room.mName;
    joined.mSequence = Publish(room, std::move(entered), CallTarget::Others());
    joined.mActor = client.mActor;
    joined.mRoom = StateFor(room, client.mActor);
    Queue(client, std::move(joined));
}

// Takes a client out of its room by its own wish or because its connection ended. LeftRoom is
// queued before the seat departs, as CloseIfEmpty() may destroy the room. A spectator holds no
// seat, so it is just struck from the list, without an event for the members.
void RoomService::RemoveMember(ClientId clientId, Client& client) {
    Room& room = *client.mRoom;
    client.mRoom = nullptr;
    const int actor = client.mActor;
    client.mActor = 0;
    RoomEvent left;
    left.mKind = RoomEvent::Kind::LeftRoom;
    left.mRoomName = room.mName;
    if (client.mSpectating) {
        client.mSpectating = false;
        std::erase_if(room.mSpectators,
                      [clientId](const SpectatorRecord& spectator) { return spectator.mClient == clientId; });
        Queue(client, std::move(left));
        return;
    }
    left.mActor = actor;
    Queue(client, std::move(left));
    DepartSeat(room, actor);
    CloseIfEmpty(room);
}

// Every check comes before the room is made, so a refusal leaves nothing behind but a
// CreateRoomFailed event. Success queues CreatedRoom and then JoinedRoom. For an unknown client
// there is no listener, and only the status tells of it.
Status RoomService::CreateRoom(ClientId clientId, const RoomOptions& options) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot create a room: client " + std::to_string(clientId) +
                             " is not connected");
    }
    const auto fail = [&](const std::string& reason) {
        return FailWith(*client, RoomEvent::Kind::CreateRoomFailed, "cannot create a room: " + reason);
    };
    if (client->mRoom != nullptr) {
        return fail("the client is already in " + RoomLabel(client->mRoom->mName));
    }
    if (options.mName.has_value()) {
        if (Status nameOk = CheckName("the room name", *options.mName, mLimits.mMaxRoomNameLength); !nameOk) {
            return fail(nameOk.Message());
        }
        if (mRooms.count({client->mVersion, *options.mName}) != 0) {
            return fail("the name " + Quoted(*options.mName) + " is taken");
        }
    }
    if (options.mMaxMembers < 1 || options.mMaxMembers > mLimits.mMaxMembers) {
        return fail("the maximum of members must be between 1 and " + std::to_string(mLimits.mMaxMembers) +
                    ", not " + std::to_string(options.mMaxMembers));
    }
    if (Status propertiesOk = CheckProperties({}, options.mProperties); !propertiesOk) {
        return fail(propertiesOk.Message());
    }
    if (options.mLobbyProperties.size() > mLimits.mMaxProperties) {
        return fail("too many lobby properties: at most " + std::to_string(mLimits.mMaxProperties) +
                    " are allowed");
    }
    for (const std::string& key : options.mLobbyProperties) {
        if (Status keyOk = CheckName("a lobby property key", key, mLimits.mMaxPropertyKeyLength); !keyOk) {
            return fail(keyOk.Message());
        }
    }

    // Written as the negation of a valid range so that NaN is refused as well: every comparison
    // with NaN is false, and a test for "below 0 or above the maximum" would let it pass.
    if (!(options.mGraceSeconds >= 0.0 && options.mGraceSeconds <= mLimits.mMaxGraceSeconds)) {
        return fail("the grace time must be between 0 and " +
                    std::to_string(static_cast<int>(mLimits.mMaxGraceSeconds)) + " seconds");
    }

    if (mRooms.size() >= mLimits.mMaxRooms) {
        return fail("the service already holds its maximum of " + std::to_string(mLimits.mMaxRooms) +
                    " rooms");
    }

    std::string name = options.mName.has_value() ? *options.mName : GenerateName(client->mVersion);
    // The name is free at this point, either checked above or generated, so this always creates a
    // new entry and never reopens a room in use.
    Room& room = mRooms[{client->mVersion, name}];
    room.mVersion = client->mVersion;
    room.mName = name;
    room.mCreationOrder = mNextCreationOrder++;
    room.mMaxMembers = options.mMaxMembers;
    room.mVisible = options.mVisible;
    room.mOpen = options.mOpen;
    room.mProperties = options.mProperties;
    room.mLobbyProperties = options.mLobbyProperties;
    room.mGraceSeconds = options.mGraceSeconds;
    room.mAllowsSpectators = options.mSpectators;
    // Kept apart from mVisible, which members can change later. ListMatches() goes by this value,
    // so a room that was created visible and then hidden is still listed as a match.
    room.mCreatedVisible = options.mVisible;

    RoomEvent created;
    created.mKind = RoomEvent::Kind::CreatedRoom;
    created.mRoomName = name;
    // Taken before AddMember(), so this snapshot has no members and no master yet; the one in
    // JoinedRoom has both.
    created.mRoom = StateFor(room, 0);
    Queue(*client, std::move(created));
    AddMember(room, clientId, *client);
    return Status::Ok();
}

// Looks only among rooms of the client's own game version. Visibility is not asked about, so a
// hidden room can be joined by anyone who knows its name. Away members still count as occupying
// their seats.
Status RoomService::JoinRoom(ClientId clientId, const std::string& roomName) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot join a room: client " + std::to_string(clientId) + " is not connected");
    }
    const auto fail = [&](const std::string& reason) {
        return FailWith(*client, RoomEvent::Kind::JoinRoomFailed, "cannot join " + reason);
    };
    if (client->mRoom != nullptr) {
        return fail("a room: the client is already in " + RoomLabel(client->mRoom->mName));
    }
    if (Status nameOk = CheckName("the room name", roomName, mLimits.mMaxRoomNameLength); !nameOk) {
        return fail("a room: " + nameOk.Message());
    }
    auto found = mRooms.find({client->mVersion, roomName});
    if (found == mRooms.end()) {
        return fail(RoomLabel(roomName) + ": there is no such room for game version " +
                    Quoted(client->mVersion));
    }
    Room& room = found->second;
    if (!room.mOpen) {
        return fail(RoomLabel(roomName) + ": the room is closed");
    }
    // HasFreeSeat() makes the same comparison, but testing it here first allows a separate
    // message. When the next check fails, it can only be because seats are held.
    if (static_cast<int>(room.mMembers.size()) >= room.mMaxMembers) {
        return fail(RoomLabel(roomName) + ": the room is full (" + std::to_string(room.mMaxMembers) +
                    " members)");
    }
    if (!HasFreeSeat(room)) {
        return fail(RoomLabel(roomName) + ": its last seats are held for players on their way");
    }
    AddMember(room, clientId, *client);
    return Status::Ok();
}

// The optional seat check can only take seats away: it is not asked once the room is full, so it
// cannot push a room past its maximum. Without one the member count alone decides.
bool RoomService::HasFreeSeat(const Room& room) const {
    const int members = static_cast<int>(room.mMembers.size());
    if (members >= room.mMaxMembers) {
        return false;
    }
    return !mSeatCheck || mSeatCheck(room.mVersion, room.mName, members, room.mMaxMembers);
}

// Picks the room for a random join, or returns null when none fits. Cheap tests narrow the list
// first; then HasFreeSeat() is asked in order of creation until one agrees, so of fitting rooms
// created as numbers 9, 3 and 5 it asks 3 first.
RoomService::Room* RoomService::BestRandomRoom(const std::string& version, const RandomJoinFilter& filter) {
    std::vector<Room*> candidates;
    for (auto& entry : mRooms) {
        // A named reference rather than a structured binding: the lambda below captures it.
        Room& room = entry.second;
        if (entry.first.first != version || !room.mVisible || !room.mOpen ||
            static_cast<int>(room.mMembers.size()) >= room.mMaxMembers) {
            continue;
        }
        if (filter.mMaxMembers != 0 && room.mMaxMembers != filter.mMaxMembers) {
            continue;
        }
        // An expected key must be present and its value equal in both kind and content. Without
        // expected properties this is true for every room.
        bool matches =
            std::all_of(filter.mExpectedProperties.begin(), filter.mExpectedProperties.end(),
                        [&room](const auto& expected) {
                            auto property = room.mProperties.find(expected.first);
                            return property != room.mProperties.end() && property->second == expected.second;
                        });
        if (matches) {
            candidates.push_back(&room);
        }
    }
    // The oldest first; seats held elsewhere are asked about only as far as needed.
    std::sort(candidates.begin(), candidates.end(),
              [](const Room* a, const Room* b) { return a->mCreationOrder < b->mCreationOrder; });
    const auto free = std::find_if(candidates.begin(), candidates.end(),
                                   [this](const Room* room) { return HasFreeSeat(*room); });
    return free != candidates.end() ? *free : nullptr;
}

// Makes the same search as JoinRandomRoom() without needing a client. The answer holds only until
// the rooms or the held seats change.
bool RoomService::HasRandomRoom(const std::string& version, const RandomJoinFilter& filter) {
    return BestRandomRoom(version, filter) != nullptr;
}

// Gives a copy of the room's state to a caller without a client; hidden and closed rooms are found
// as well.
std::optional<RoomState> RoomService::FindRoom(const std::string& version, const std::string& name) const {
    auto found = mRooms.find({version, name});
    if (found == mRooms.end()) {
        return std::nullopt;
    }
    return StateFor(found->second, 0);
}

Status RoomService::JoinRandomRoom(ClientId clientId, const RandomJoinFilter& filter) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot join a random room: client " + std::to_string(clientId) +
                             " is not connected");
    }
    if (client->mRoom != nullptr) {
        return FailWith(
            *client, RoomEvent::Kind::JoinRandomFailed,
            "cannot join a random room: the client is already in " + RoomLabel(client->mRoom->mName));
    }
    Room* best = BestRandomRoom(client->mVersion, filter);
    if (best == nullptr) {
        return FailWith(*client, RoomEvent::Kind::JoinRandomFailed,
                        "cannot join a random room: no open room with space matches");
    }
    AddMember(*best, clientId, *client);
    return Status::Ok();
}

// Serves spectators too, which is why it does not go through ClientInRoom(). A member who leaves
// gives up its seat at once, even in a running match, and its token is spent.
Status RoomService::LeaveRoom(ClientId clientId) {
    Client* client = FindClient(clientId);
    if (client == nullptr || client->mRoom == nullptr) {
        return Status::Error("cannot leave the room: client " + std::to_string(clientId) +
                             (client == nullptr ? " is not connected" : " is not in a room"));
    }
    RemoveMember(clientId, *client);
    return Status::Ok();
}

void RoomService::FailRejoin(Client& client, RoomEvent::Refusal refusal, const std::string& reason) {
    RoomEvent event;
    event.mKind = RoomEvent::Kind::RejoinFailed;
    event.mRefusal = refusal;
    event.mReason = "cannot rejoin: " + reason;
    Queue(client, std::move(event));
}

// Explains why no seat matched. Departed seats are looked at first, because their digests also
// stay in mTokenRooms until the room closes.
RoomEvent::Refusal RoomService::RefusalFor(const Room& room, const std::string& digest) const {
    bool departed = false;
    for (const std::string& spent : room.mDepartedDigests) {
        // The comparison stands on the left so that it runs for every entry; with the operands
        // swapped the || would skip it after the first match.
        departed = SameDigest(spent, digest) || departed;
    }
    if (departed) {
        return RoomEvent::Refusal::Expired;
    }
    auto owner = mTokenRooms.find(digest);
    if (owner != mTokenRooms.end() && owner->second != RoomKey{room.mVersion, room.mName}) {
        return RoomEvent::Refusal::OtherRoom;
    }
    return RoomEvent::Refusal::UnknownToken;
}

// Returns a client to the seat its token belongs to. Each refusal after the connection check also
// queues RejoinFailed with a code, so the client can tell a lost seat from one that is merely
// still in use. On success the client gets Rejoined, the missed events after afterSequence and
// CaughtUp, before the room is told that the member is back.
Status RoomService::Rejoin(ClientId clientId, const std::string& roomName, const std::string& token,
                           std::uint64_t afterSequence) {
    using Refusal = RoomEvent::Refusal;
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot rejoin: client " + std::to_string(clientId) + " is not connected");
    }
    const auto fail = [&](Refusal refusal, const std::string& reason) {
        FailRejoin(*client, refusal, reason);
        return Status::Error("cannot rejoin: " + reason);
    };
    if (client->mRoom != nullptr) {
        return fail(Refusal::None, "the client is already in " + RoomLabel(client->mRoom->mName));
    }
    auto found = mRooms.find({client->mVersion, roomName});
    if (found == mRooms.end()) {
        return fail(Refusal::Expired, RoomLabel(roomName) + " is gone");
    }
    Room& room = found->second;
    if (token.empty() || !mTokens.mDigest) {
        return fail(Refusal::UnknownToken, "no seat of " + RoomLabel(roomName) + " has this token");
    }
    const std::string digest = mTokens.mDigest(token);
    MemberRecord* seat = nullptr;
    for (MemberRecord& record : room.mMembers) {
        if (SameDigest(record.mTokenDigest, digest)) {
            seat = &record;
        }
    }
    if (seat == nullptr) {
        const Refusal refusal = RefusalFor(room, digest);
        const char* why = refusal == Refusal::Expired     ? " departed"
                          : refusal == Refusal::OtherRoom ? " has no seat for a token of another room"
                                                          : " has no seat with this token";
        return fail(refusal, refusal == Refusal::Expired ? "the seat in " + RoomLabel(roomName) + why
                                                         : RoomLabel(roomName) + why);
    }
    // Copied now, because DepartSeat() below erases the record that seat points to, and the
    // message after it still needs the number.
    const int actor = seat->mMember.mActor;
    // Without the log the missed events cannot be delivered, so the seat is refused even though it
    // may still be there until the next expiry.
    if (room.mLogClosed) {
        return fail(Refusal::LogClosed,
                    "the match in " + RoomLabel(roomName) + " is past the longest log kept");
    }
    if (seat->mClient != 0) {
        return fail(Refusal::TokenInUse,
                    "the seat of actor " + std::to_string(actor) + " is held by a live connection");
    }
    // Seats are cleared only when ExpireAwaySeats() runs, so the deadline is enforced here as
    // well: a seat held until 160.0 can be taken back at 159.9 but not at 160.0. The room may be
    // gone after CloseIfEmpty() and must not be touched again on this path.
    if (mClock() >= seat->mAwayUntil) {
        DepartSeat(room, actor);
        CloseIfEmpty(room);
        return fail(Refusal::Expired, "the grace time of actor " + std::to_string(actor) + " is over");
    }
    seat->mClient = clientId;
    seat->mMember.mAway = false;
    seat->mAwayUntil = 0.0;
    client->mRoom = &room;
    client->mActor = actor;

    RoomEvent rejoined;
    rejoined.mKind = RoomEvent::Kind::Rejoined;
    rejoined.mRoomName = room.mName;
    rejoined.mActor = actor;
    // Taken after the seat was marked present, so the client sees itself as back. The snapshot
    // shows the room as it is now, not as it was at afterSequence.
    rejoined.mRoom = StateFor(room, actor);
    Queue(*client, std::move(rejoined));
    Replay(room, *client, actor, afterSequence);

    RoomEvent back;
    back.mKind = RoomEvent::Kind::MemberBack;
    back.mActor = actor;
    Broadcast(room, std::move(back));
    // No master means that every member was away, so the first to return takes the role.
    if (room.mMasterActor == 0) {
        room.mMasterActor = actor;
        RoomEvent switched;
        switched.mKind = RoomEvent::Kind::MasterClientSwitched;
        switched.mActor = actor;
        Broadcast(room, std::move(switched));
    }
    return Status::Ok();
}

// Adds a viewer to a running match. It takes no seat, counts against its own maximum and is not
// announced to the members. mSpectating must be set together with mRoom, as it is what keeps the
// client out of the operations reserved for seats.
Status RoomService::Watch(ClientId clientId, const std::string& roomName) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot watch: client " + std::to_string(clientId) + " is not connected");
    }
    const auto fail = [&](const std::string& reason) {
        return FailWith(*client, RoomEvent::Kind::WatchFailed, "cannot watch " + reason);
    };
    if (client->mRoom != nullptr) {
        return fail("a match: the client is already in " + RoomLabel(client->mRoom->mName));
    }
    auto found = mRooms.find({client->mVersion, roomName});
    if (found == mRooms.end()) {
        return fail(RoomLabel(roomName) + ": there is no such room for game version " +
                    Quoted(client->mVersion));
    }
    Room& room = found->second;
    if (!room.mAllowsSpectators) {
        return fail(RoomLabel(roomName) + ": the room allows no spectators");
    }
    if (!room.mMatchRunning) {
        return fail(RoomLabel(roomName) + ": its match has not begun");
    }
    if (room.mLogClosed) {
        return fail(RoomLabel(roomName) + ": its match is past the longest log kept");
    }
    if (room.mSpectators.size() >= mLimits.mMaxSpectators) {
        return fail(RoomLabel(roomName) + ": it has its maximum of " +
                    std::to_string(mLimits.mMaxSpectators) + " spectators");
    }
    room.mSpectators.push_back({clientId, client->mNickname});
    client->mRoom = &room;
    client->mActor = 0;
    client->mSpectating = true;
    RoomEvent watching;
    watching.mKind = RoomEvent::Kind::Watching;
    watching.mRoomName = room.mName;
    watching.mRoom = StateFor(room, 0);
    Queue(*client, std::move(watching));
    // Actor 0 and sequence 0 ask for the log from the room's first event, leaving out calls that
    // were addressed to a single member.
    Replay(room, *client, 0, 0);
    return Status::Ok();
}

// From here on dropped members may keep their seats and spectators may watch. Nothing in here sets
// the flag back, so a room runs one match. No seat can be away before this point, so mMatchActors
// records the members present at the start, and it stays unchanged when they leave later. No event
// is queued.
Status RoomService::BeginMatch(ClientId clientId) {
    auto client = ClientInRoom(clientId, "begin the match");
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    if (room.mMasterActor != client.Value()->mActor) {
        return Status::Error("cannot begin the match: only the master client (actor " +
                             std::to_string(room.mMasterActor) + ") may");
    }
    if (room.mMatchRunning) {
        return Status::Error("cannot begin the match: it has begun already");
    }
    room.mMatchRunning = true;
    for (const MemberRecord& record : room.mMembers) {
        room.mMatchActors.push_back(record.mMember.mActor);
    }
    return Status::Ok();
}

// Sets the given keys of the caller's own record and leaves the others alone. The event carries
// just the changes, so receivers must merge them and not replace the table.
Status RoomService::SetMemberProperties(ClientId clientId, const PropertyTable& changes) {
    auto client = ClientInRoom(clientId, "set member properties");
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    auto record = std::find_if(room.mMembers.begin(), room.mMembers.end(),
                               [clientId](const MemberRecord& member) { return member.mClient == clientId; });
    if (Status ok = CheckProperties(record->mMember.mProperties, changes); !ok) {
        return Status::Error("cannot set member properties: " + ok.Message());
    }
    for (const auto& [key, value] : changes) {
        record->mMember.mProperties[key] = value;
    }
    RoomEvent event;
    event.mKind = RoomEvent::Kind::MemberPropertiesChanged;
    event.mActor = record->mMember.mActor;
    event.mProperties = changes;
    Broadcast(room, std::move(event));
    return Status::Ok();
}

// Open to every seated member, not only to the master. When two members set the same key, the
// later call wins, and the order of the events shows which that was.
Status RoomService::SetRoomProperties(ClientId clientId, const PropertyTable& changes) {
    auto client = ClientInRoom(clientId, "set room properties");
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    if (Status ok = CheckProperties(room.mProperties, changes); !ok) {
        return Status::Error("cannot set room properties: " + ok.Message());
    }
    for (const auto& [key, value] : changes) {
        room.mProperties[key] = value;
    }
    RoomEvent event;
    event.mKind = RoomEvent::Kind::RoomPropertiesChanged;
    event.mActor = client.Value()->mActor;
    event.mProperties = changes;
    Broadcast(room, std::move(event));
    return Status::Ok();
}

// Shared by the two setters below: it applies the change and then reports visibility and openness
// together, even if the values stayed the same. Any seated member may do this.
Status RoomService::ChangeRoomOptions(ClientId clientId, const char* action,
                                      const std::function<void(Room&)>& change) {
    auto client = ClientInRoom(clientId, action);
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    change(room);
    RoomEvent event;
    event.mKind = RoomEvent::Kind::RoomOptionsChanged;
    event.mActor = client.Value()->mActor;
    event.mVisible = room.mVisible;
    event.mOpen = room.mOpen;
    Broadcast(room, std::move(event));
    return Status::Ok();
}

Status RoomService::SetRoomVisible(ClientId clientId, bool visible) {
    return ChangeRoomOptions(clientId, "change the room's visibility",
                             [visible](Room& room) { room.mVisible = visible; });
}

Status RoomService::SetRoomOpen(ClientId clientId, bool open) {
    return ChangeRoomOptions(clientId, "open or close the room", [open](Room& room) { room.mOpen = open; });
}

// Only the current master can hand the role on, and only to a member who is present. Naming itself
// is accepted and still sends the event.
Status RoomService::SetMasterClient(ClientId clientId, int actor) {
    auto client = ClientInRoom(clientId, "set the master client");
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    if (room.mMasterActor != client.Value()->mActor) {
        return Status::Error("cannot set the master client: only the master client (actor " +
                             std::to_string(room.mMasterActor) + ") may hand the role on");
    }
    const auto record =
        std::find_if(room.mMembers.begin(), room.mMembers.end(),
                     [actor](const MemberRecord& member) { return member.mMember.mActor == actor; });
    if (record == room.mMembers.end()) {
        return Status::Error("cannot set the master client: " + RoomLabel(room.mName) + " has no actor " +
                             std::to_string(actor));
    }
    if (record->mClient == 0) {
        return Status::Error("cannot set the master client: actor " + std::to_string(actor) + " is away");
    }
    room.mMasterActor = actor;
    RoomEvent event;
    event.mKind = RoomEvent::Kind::MasterClientSwitched;
    event.mActor = actor;
    Broadcast(room, std::move(event));
    return Status::Ok();
}

// Checks a call completely before it is published, since the log would otherwise keep a faulty one
// for every replay. Refusals go back as a status and queue no event.
Status RoomService::SendCall(ClientId clientId, const std::string& callName,
                             const std::vector<Value>& arguments, CallTarget target) {
    auto client = ClientInRoom(clientId, "send a call");
    if (!client) {
        return client.ToStatus();
    }
    Room& room = *client.Value()->mRoom;
    const int sender = client.Value()->mActor;
    if (Status nameOk = CheckName("the call name", callName, mLimits.mMaxCallNameLength); !nameOk) {
        return Status::Error("cannot send a call: " + nameOk.Message());
    }
    if (arguments.size() > mLimits.mMaxArguments) {
        return Status::Error("cannot send " + Quoted(callName) + ": " + std::to_string(arguments.size()) +
                             " arguments; at most " + std::to_string(mLimits.mMaxArguments) + " are allowed");
    }
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (Status valueOk = CheckValue("argument " + std::to_string(i + 1), arguments[i]); !valueOk) {
            return Status::Error("cannot send " + Quoted(callName) + ": " + valueOk.Message());
        }
    }
    if (target.mKind == CallTarget::Kind::Actor) {
        // Members who are away count here. The check also turns down actor 0, the number under
        // which Receives() asks for spectators.
        bool isMember =
            std::any_of(room.mMembers.begin(), room.mMembers.end(),
                        [&target](const MemberRecord& r) { return r.mMember.mActor == target.mActor; });
        if (!isMember) {
            return Status::Error("cannot send " + Quoted(callName) + ": " + RoomLabel(room.mName) +
                                 " has no actor " + std::to_string(target.mActor));
        }
    }

    // A call to an away member waits in the log for its rejoin.
    RoomEvent event;
    event.mKind = RoomEvent::Kind::CallReceived;
    event.mActor = sender;
    event.mCallName = callName;
    event.mArguments = arguments;
    // Read once before publishing, so all receivers and the log share one stamp. Rounded down to
    // whole milliseconds: 12.3456 seconds become 12345.
    event.mTimeMs = static_cast<std::int64_t>(std::floor(mClock() * 1000.0));
    (void)Publish(room, std::move(event), target);
    return Status::Ok();
}

// Works for spectators as well, whose snapshot has a local actor of 0.
Result<RoomState> RoomService::GetRoom(ClientId clientId) const {
    const Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Result<RoomState>::Error("client " + std::to_string(clientId) + " is not connected");
    }
    if (client->mRoom == nullptr) {
        return Result<RoomState>::Error("client " + std::to_string(clientId) + " is not in a room");
    }
    return StateFor(*client->mRoom, client->mActor);
}

// Lists the visible rooms of the client's own version, oldest first. Closed and full rooms are
// included, so a listed room may still refuse a join.
Result<std::vector<RoomInfo>> RoomService::ListRooms(ClientId clientId) const {
    const Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Result<std::vector<RoomInfo>>::Error("client " + std::to_string(clientId) +
                                                    " is not connected");
    }
    std::vector<const Room*> rooms;
    for (const auto& [key, room] : mRooms) {
        if (key.first == client->mVersion && room.mVisible) {
            rooms.push_back(&room);
        }
    }
    std::sort(rooms.begin(), rooms.end(),
              [](const Room* a, const Room* b) { return a->mCreationOrder < b->mCreationOrder; });
    std::vector<RoomInfo> listing;
    for (const Room* room : rooms) {
        listing.push_back(InfoOf(*room));
    }
    return listing;
}

// A lobby key without a matching property is left out and appears once the property is set. The
// member count includes those who are away, since their seats are not free.
RoomInfo RoomService::InfoOf(const Room& room) {
    RoomInfo info;
    info.mName = room.mName;
    info.mMemberCount = static_cast<int>(room.mMembers.size());
    info.mMaxMembers = room.mMaxMembers;
    info.mOpen = room.mOpen;
    for (const std::string& key : room.mLobbyProperties) {
        if (auto property = room.mProperties.find(key); property != room.mProperties.end()) {
            info.mLobbyProperties.insert(*property);
        }
    }
    info.mSpectatorCount = static_cast<int>(room.mSpectators.size());
    return info;
}

// Uses the same conditions as Watch(), so a listed match refuses a viewer only when its spectators
// are at their maximum or things have changed since.
Result<std::vector<RoomInfo>> RoomService::ListMatches(ClientId clientId) const {
    const Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Result<std::vector<RoomInfo>>::Error("client " + std::to_string(clientId) +
                                                    " is not connected");
    }
    std::vector<const Room*> rooms;
    for (const auto& [key, room] : mRooms) {
        if (key.first == client->mVersion && room.mCreatedVisible && room.mAllowsSpectators &&
            room.mMatchRunning && !room.mLogClosed) {
            rooms.push_back(&room);
        }
    }
    std::sort(rooms.begin(), rooms.end(),
              [](const Room* a, const Room* b) { return a->mCreationOrder < b->mCreationOrder; });
    std::vector<RoomInfo> listing;
    for (const Room* room : rooms) {
        listing.push_back(InfoOf(*room));
    }
    return listing;
}

// Both members and spectators of the room may ask. Names come in the order in which the spectators
// arrived.
Result<std::vector<std::string>> RoomService::ListSpectators(ClientId clientId) const {
    const Client* client = FindClient(clientId);
    if (client == nullptr || client->mRoom == nullptr) {
        return Result<std::vector<std::string>>::Error("cannot list the spectators: client " +
                                                       std::to_string(clientId) + " is not in a room");
    }
    std::vector<std::string> nicknames;
    for (const SpectatorRecord& spectator : client->mRoom->mSpectators) {
        nicknames.push_back(spectator.mNickname);
    }
    return nicknames;
}

bool RoomService::IsSpectator(ClientId client) const {
    const Client* found = FindClient(client);
    return found != nullptr && found->mSpectating;
}

// A result of 0 can mean an unknown room or one whose log was closed and freed.
std::size_t RoomService::LoggedEvents(const std::string& version, const std::string& name) const {
    auto found = mRooms.find({version, name});
    return found == mRooms.end() ? 0 : found->second.mLog.size();
}

bool RoomService::IsConnected(ClientId client) const {
    return FindClient(client) != nullptr;
}

bool RoomService::IsInRoom(ClientId client) const {
    const Client* found = FindClient(client);
    return found != nullptr && found->mRoom != nullptr;
}

// The spectator test is needed because a spectator's actor is 0 and so is mMasterActor while all
// members are away; comparing the two would make the spectator master.
bool RoomService::IsMasterClient(ClientId client) const {
    const Client* found = FindClient(client);
    return found != nullptr && found->mRoom != nullptr && !found->mSpectating &&
           found->mRoom->mMasterActor == found->mActor;
}

// Delivers the oldest queued event. While a listener is running, mDelivering makes a nested call
// return false, so events are handled one after another and what a listener causes waits behind
// those already queued.
bool RoomService::DeliverNext() {
    if (mDelivering || mQueue.empty()) {
        return false;
    }
    // Taken out of the queue before the listener is called, because the listener may start
    // operations that add to the queue.
    Delivery delivery = std::move(mQueue.front());
    mQueue.pop_front();
    mDelivering = true;
    delivery.mListener->OnRoomEvent(delivery.mEvent);
    mDelivering = false;
    return true;
}

// Runs until the queue is empty, including events that listeners cause on the way; a listener that
// answers each event with a new one keeps it going. Called from inside a listener it delivers
// nothing and returns 0.
std::size_t RoomService::Pump() {
    std::size_t delivered = 0;
    while (DeliverNext()) {
        ++delivered;
    }
    return delivered;
}

}  // namespace Qel::Kestrav::Vantora::Rooms
