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

}  // namespace

RoomService::RoomService(RoomLimits limits, Clock clock) : mLimits(limits), mClock(std::move(clock)) {
    if (!mClock) {
        mClock = [start = std::chrono::steady_clock::now()] {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
}

RoomService::Client* RoomService::FindClient(ClientId client) {
    auto found = mClients.find(client);
    return found == mClients.end() ? nullptr : &found->second;
}

const RoomService::Client* RoomService::FindClient(ClientId client) const {
    auto found = mClients.find(client);
    return found == mClients.end() ? nullptr : &found->second;
}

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
    return found;
}

Status RoomService::CheckName(const std::string& what, const std::string& name, std::size_t maxLength) const {
    if (name.empty()) {
        return Status::Error(what + " is empty");
    }
    if (name.size() > maxLength) {
        return Status::Error(what + " is " + std::to_string(name.size()) + " characters long; at most " +
                             std::to_string(maxLength) + " are allowed");
    }
    return Status::Ok();
}

Status RoomService::CheckValue(const std::string& what, const Value& value) const {
    if (const auto* text = std::get_if<std::string>(&value);
        text != nullptr && text->size() > mLimits.mMaxStringLength) {
        return Status::Error(what + " is a text of " + std::to_string(text->size()) +
                             " characters; at most " + std::to_string(mLimits.mMaxStringLength) +
                             " are allowed");
    }
    if (const auto* array = std::get_if<std::vector<int>>(&value);
        array != nullptr && array->size() > mLimits.mMaxArrayLength) {
        return Status::Error(what + " is an array of " + std::to_string(array->size()) +
                             " numbers; at most " + std::to_string(mLimits.mMaxArrayLength) + " are allowed");
    }
    return Status::Ok();
}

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

void RoomService::Queue(const Client& client, RoomEvent event) {
    mQueue.push_back(Delivery{client.mListener, std::move(event)});
}

Status RoomService::FailWith(Client& client, RoomEvent::Kind kind, std::string reason) {
    RoomEvent event;
    event.mKind = kind;
    event.mReason = reason;
    Queue(client, std::move(event));
    return Status::Error(std::move(reason));
}

void RoomService::Broadcast(Room& room, RoomEvent event) {
    event.mRoomName = room.mName;
    event.mSequence = room.mNextSequence++;
    for (const MemberRecord& record : room.mMembers) {
        Queue(mClients.at(record.mClient), event);
    }
}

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
    return state;
}

std::string RoomService::GenerateName(const std::string& version) {
    std::string name;
    do {
        name = "room-" + std::to_string(mNextGeneratedName++);
    } while (mRooms.count({version, name}) != 0);
    return name;
}

Result<ClientId> RoomService::Connect(const std::string& gameVersion, RoomListener* listener) {
    if (listener == nullptr) {
        return Result<ClientId>::Error("cannot connect without a listener");
    }
    if (Status versionOk = CheckName("the game version", gameVersion, mLimits.mMaxVersionLength);
        !versionOk) {
        return Result<ClientId>::Error("cannot connect: " + versionOk.Message());
    }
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

Status RoomService::Disconnect(ClientId client) {
    RoomEvent event;
    event.mKind = RoomEvent::Kind::Disconnected;
    return EndConnection(client, std::move(event));
}

Status RoomService::DropConnection(ClientId client, const std::string& reason) {
    RoomEvent event;
    event.mKind = RoomEvent::Kind::ConnectionLost;
    event.mReason = reason.empty() ? "the connection was lost" : reason;
    return EndConnection(client, std::move(event));
}

Status RoomService::SetNickname(ClientId clientId, const std::string& nickname) {
    Client* client = FindClient(clientId);
    if (client == nullptr) {
        return Status::Error("cannot set a nickname: client " + std::to_string(clientId) +
                             " is not connected");
    }
    if (nickname.size() > mLimits.mMaxNicknameLength) {
        return Status::Error("the nickname is " + std::to_string(nickname.size()) +
                             " characters long; at most " + std::to_string(mLimits.mMaxNicknameLength) +
                             " are allowed");
    }
    client->mNickname = nickname;
    if (client->mRoom != nullptr) {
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

void RoomService::AddMember(Room& room, ClientId clientId, Client& client) {
    MemberRecord record;
    record.mClient = clientId;
    record.mMember.mActor = room.mNextActor++;
    record.mMember.mNickname = client.mNickname;
    client.mRoom = &room;
    client.mActor = record.mMember.mActor;
    if (room.mMasterActor == 0) {
        room.mMasterActor = client.mActor;
    }

    // The others learn of the newcomer in the same stream position in which the newcomer's view begins.
    std::uint64_t sequence = room.mNextSequence++;
    for (const MemberRecord& other : room.mMembers) {
        RoomEvent entered;
        entered.mKind = RoomEvent::Kind::MemberEntered;
        entered.mRoomName = room.mName;
        entered.mSequence = sequence;
        entered.mActor = record.mMember.mActor;
        entered.mMember = record.mMember;
        Queue(mClients.at(other.mClient), std::move(entered));
    }
    room.mMembers.push_back(std::move(record));

    RoomEvent joined;
    joined.mKind = RoomEvent::Kind::JoinedRoom;
    joined.mRoomName = room.mName;
    joined.mSequence = sequence;
    joined.mActor = client.mActor;
    joined.mRoom = StateFor(room, client.mActor);
    Queue(client, std::move(joined));
}

void RoomService::RemoveMember(ClientId clientId, Client& client) {
    Room& room = *client.mRoom;
    auto found = std::find_if(room.mMembers.begin(), room.mMembers.end(),
                              [clientId](const MemberRecord& record) { return record.mClient == clientId; });
    Member departed = found->mMember;
    room.mMembers.erase(found);
    client.mRoom = nullptr;
    client.mActor = 0;

    RoomEvent left;
    left.mKind = RoomEvent::Kind::LeftRoom;
    left.mRoomName = room.mName;
    left.mActor = departed.mActor;
    Queue(client, std::move(left));

    if (room.mMembers.empty()) {
        mRooms.erase({room.mVersion, room.mName});
        return;
    }
    RoomEvent memberLeft;
    memberLeft.mKind = RoomEvent::Kind::MemberLeft;
    memberLeft.mActor = departed.mActor;
    memberLeft.mMember = departed;
    Broadcast(room, std::move(memberLeft));
    if (room.mMasterActor == departed.mActor) {
        room.mMasterActor = room.mMembers.front().mMember.mActor;
        RoomEvent switched;
        switched.mKind = RoomEvent::Kind::MasterClientSwitched;
        switched.mActor = room.mMasterActor;
        Broadcast(room, std::move(switched));
    }
}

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

    if (mRooms.size() >= mLimits.mMaxRooms) {
        return fail("the service already holds its maximum of " + std::to_string(mLimits.mMaxRooms) +
                    " rooms");
    }

    std::string name = options.mName.has_value() ? *options.mName : GenerateName(client->mVersion);
    Room& room = mRooms[{client->mVersion, name}];
    room.mVersion = client->mVersion;
    room.mName = name;
    room.mCreationOrder = mNextCreationOrder++;
    room.mMaxMembers = options.mMaxMembers;
    room.mVisible = options.mVisible;
    room.mOpen = options.mOpen;
    room.mProperties = options.mProperties;
    room.mLobbyProperties = options.mLobbyProperties;

    RoomEvent created;
    created.mKind = RoomEvent::Kind::CreatedRoom;
    created.mRoomName = name;
    created.mRoom = StateFor(room, 0);
    Queue(*client, std::move(created));
    AddMember(room, clientId, *client);
    return Status::Ok();
}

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

bool RoomService::HasFreeSeat(const Room& room) const {
    const int members = static_cast<int>(room.mMembers.size());
    if (members >= room.mMaxMembers) {
        return false;
    }
    return !mSeatCheck || mSeatCheck(room.mVersion, room.mName, members, room.mMaxMembers);
}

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

bool RoomService::HasRandomRoom(const std::string& version, const RandomJoinFilter& filter) {
    return BestRandomRoom(version, filter) != nullptr;
}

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

Status RoomService::LeaveRoom(ClientId clientId) {
    auto client = ClientInRoom(clientId, "leave the room");
    if (!client) {
        return client.ToStatus();
    }
    RemoveMember(clientId, *client.Value());
    return Status::Ok();
}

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
    bool isMember =
        std::any_of(room.mMembers.begin(), room.mMembers.end(),
                    [actor](const MemberRecord& record) { return record.mMember.mActor == actor; });
    if (!isMember) {
        return Status::Error("cannot set the master client: " + RoomLabel(room.mName) + " has no actor " +
                             std::to_string(actor));
    }
    room.mMasterActor = actor;
    RoomEvent event;
    event.mKind = RoomEvent::Kind::MasterClientSwitched;
    event.mActor = actor;
    Broadcast(room, std::move(event));
    return Status::Ok();
}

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
        bool isMember =
            std::any_of(room.mMembers.begin(), room.mMembers.end(),
                        [&target](const MemberRecord& r) { return r.mMember.mActor == target.mActor; });
        if (!isMember) {
            return Status::Error("cannot send " + Quoted(callName) + ": " + RoomLabel(room.mName) +
                                 " has no actor " + std::to_string(target.mActor));
        }
    }

    RoomEvent event;
    event.mKind = RoomEvent::Kind::CallReceived;
    event.mRoomName = room.mName;
    event.mSequence = room.mNextSequence++;
    event.mActor = sender;
    event.mCallName = callName;
    event.mArguments = arguments;
    event.mTimeMs = static_cast<std::int64_t>(std::floor(mClock() * 1000.0));
    for (const MemberRecord& record : room.mMembers) {
        const int actor = record.mMember.mActor;
        const bool receives = target.mKind == CallTarget::Kind::All ||
                              (target.mKind == CallTarget::Kind::Others && actor != sender) ||
                              (target.mKind == CallTarget::Kind::Actor && actor == target.mActor);
        if (receives) {
            Queue(mClients.at(record.mClient), event);
        }
    }
    return Status::Ok();
}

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
        RoomInfo info;
        info.mName = room->mName;
        info.mMemberCount = static_cast<int>(room->mMembers.size());
        info.mMaxMembers = room->mMaxMembers;
        info.mOpen = room->mOpen;
        for (const std::string& key : room->mLobbyProperties) {
            if (auto property = room->mProperties.find(key); property != room->mProperties.end()) {
                info.mLobbyProperties.insert(*property);
            }
        }
        listing.push_back(std::move(info));
    }
    return listing;
}

bool RoomService::IsConnected(ClientId client) const {
    return FindClient(client) != nullptr;
}

bool RoomService::IsInRoom(ClientId client) const {
    const Client* found = FindClient(client);
    return found != nullptr && found->mRoom != nullptr;
}

bool RoomService::IsMasterClient(ClientId client) const {
    const Client* found = FindClient(client);
    return found != nullptr && found->mRoom != nullptr && found->mRoom->mMasterActor == found->mActor;
}

bool RoomService::DeliverNext() {
    if (mDelivering || mQueue.empty()) {
        return false;
    }
    Delivery delivery = std::move(mQueue.front());
    mQueue.pop_front();
    mDelivering = true;
    delivery.mListener->OnRoomEvent(delivery.mEvent);
    mDelivering = false;
    return true;
}

std::size_t RoomService::Pump() {
    std::size_t delivered = 0;
    while (DeliverNext()) {
        ++delivered;
    }
    return delivered;
}

}  // namespace Qel::Kestrav::Vantora::Rooms
