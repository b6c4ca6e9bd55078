#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/Result.h"
#include "rooms/CallTarget.h"
#include "rooms/RoomEvent.h"
#include "rooms/RoomLimits.h"
#include "rooms/RoomListener.h"
#include "rooms/RoomOptions.h"
#include "rooms/RoomState.h"
#include "rooms/Value.h"

namespace Qel::Kestrav::Vantora::Rooms {

using ClientId = std::uint32_t;

// The room relay's logic without I/O or threads. Clients of one game version share a lobby and its rooms;
// other versions never see them. Each room has one ordered stream (joins, leaves, calls, property and
// master changes) and every member receives its part of that stream in the stream's order.
//
// Delivery: operations only queue events, in one FIFO queue for the whole service; the host calls Pump()
// to hand them to the listeners. Events queued by a listener while being called wait their turn in the
// same Pump(). A Pump() from inside a listener does nothing, so no listener is ever entered re-entrantly.
//
// Failures are returned as a Status naming the reason; a refused create or join is also delivered as a
// failure event so that an event-driven client learns of it the same way it learns of success.
// A listener must stay valid until its client's Disconnected or ConnectionLost event has been delivered.
class RoomService {
public:
    // Whether a room of `members` has a seat for one more, the seats held for clients on their way to it
    // (sent by another node with a reservation) counted as taken. A yes keeps the seat for the join that
    // follows at once, so that no reservation made meanwhile elsewhere counts on it.
    using SeatCheck =
        std::function<bool(const std::string& version, const std::string& name, int members, int maxMembers)>;

    // Monotonic seconds; calls are stamped with it. Without one the service reads the steady clock.
    using Clock = std::function<double()>;

    // Where rejoin tokens come from and the digest the service keeps of them instead. Without one no token is
    // issued and no seat waits for a rejoin.
    struct TokenSource {
        // Nothing when the random source failed: that member then gets no token.
        std::function<std::optional<std::string>()> mNewToken;
        std::function<std::string(std::string_view token)> mDigest;
    };

    // The room's log passed its bound; said once per room.
    using LogClosedHandler = std::function<void(const std::string& version, const std::string& name)>;

    explicit RoomService(RoomLimits limits = {}, Clock clock = {});
    RoomService(const RoomService&) = delete;
    RoomService& operator=(const RoomService&) = delete;

    // Queues JoinedLobby for the new client.
    Platform::Result<ClientId> Connect(const std::string& gameVersion, RoomListener* listener);
    // Leaves the room (if any) and queues Disconnected; the client id is no longer valid afterwards.
    Platform::Status Disconnect(ClientId client);
    // The transport lost the client: as Disconnect, but the client is told ConnectionLost with the reason.
    Platform::Status DropConnection(ClientId client, const std::string& reason);

    // The nickname is kept across rooms; inside a room a change is announced to every member.
    Platform::Status SetNickname(ClientId client, const std::string& nickname);

    // The creator becomes actor 1 and master client; it receives CreatedRoom then JoinedRoom.
    Platform::Status CreateRoom(ClientId client, const RoomOptions& options);
    Platform::Status JoinRoom(ClientId client, const std::string& roomName);
    Platform::Status JoinRandomRoom(ClientId client, const RandomJoinFilter& filter);
    Platform::Status LeaveRoom(ClientId client);

    // Back at the seat the token was issued for, within the room's grace time: Rejoined, then every logged
    // event after `afterSequence` this seat would have received (its own calls to the others among them,
    // marked), then CaughtUp; the others get MemberBack. Refused: RejoinFailed with the reason.
    Platform::Status Rejoin(ClientId client, const std::string& roomName, const std::string& token,
                            std::uint64_t afterSequence);
    // Watches the room's running match: Watching, the whole log (without calls addressed to one member),
    // CaughtUp, then the room's events as they come. Refused: WatchFailed.
    Platform::Status Watch(ClientId client, const std::string& roomName);
    // The master begins the match (right after relaying its start call): from now on a dropped member is
    // away for the grace time and spectators may watch. The seats are the members' actors now.
    Platform::Status BeginMatch(ClientId client);
    // Departs the away seats whose grace time is over; returns the rooms (version, name) that changed.
    std::vector<std::pair<std::string, std::string>> ExpireAwaySeats();

    // Adds or replaces the given keys of the client's own member properties.
    Platform::Status SetMemberProperties(ClientId client, const PropertyTable& changes);
    // Adds or replaces the given keys of the room's properties; any member may.
    Platform::Status SetRoomProperties(ClientId client, const PropertyTable& changes);
    Platform::Status SetRoomVisible(ClientId client, bool visible);
    Platform::Status SetRoomOpen(ClientId client, bool open);
    // Only the master client may hand the role on, and only to a member of the room.
    Platform::Status SetMasterClient(ClientId client, int actor);

    Platform::Status SendCall(ClientId client, const std::string& callName,
                              const std::vector<Value>& arguments, CallTarget target);

    // The client's room as it is now (not as far as the client's events have been delivered).
    Platform::Result<RoomState> GetRoom(ClientId client) const;
    // The visible rooms of the client's game version, oldest first.
    Platform::Result<std::vector<RoomInfo>> ListRooms(ClientId client) const;
    // The running matches that may be watched: rooms created visible that allow spectators, oldest first.
    Platform::Result<std::vector<RoomInfo>> ListMatches(ClientId client) const;
    // The nicknames of the spectators of the client's room, in the order they came.
    Platform::Result<std::vector<std::string>> ListSpectators(ClientId client) const;
    void SetTokenSource(TokenSource source) { mTokens = std::move(source); }
    void SetLogClosedHandler(LogClosedHandler handler) { mOnLogClosed = std::move(handler); }
    // Without one no seat is ever held.
    void SetSeatCheck(SeatCheck check) { mSeatCheck = std::move(check); }
    // Whether JoinRandomRoom would find a room now, without joining or telling anyone (a seat check may keep
    // the seat it finds for the join that follows).
    bool HasRandomRoom(const std::string& version, const RandomJoinFilter& filter);
    // A room by its key, as a client outside it would see it; nothing when there is none.
    std::optional<RoomState> FindRoom(const std::string& version, const std::string& name) const;
    bool IsConnected(ClientId client) const;
    bool IsInRoom(ClientId client) const;
    bool IsMasterClient(ClientId client) const;
    bool IsSpectator(ClientId client) const;
    // The events a room's log holds now; 0 when there is no such room or its log was closed.
    std::size_t LoggedEvents(const std::string& version, const std::string& name) const;

    // Delivers queued events until none is left; returns how many were delivered (0 when called
    // re-entrantly).
    std::size_t Pump();
    // Delivers the oldest queued event; false when nothing was queued or when called re-entrantly.
    bool DeliverNext();
    std::size_t PendingEvents() const { return mQueue.size(); }
    std::size_t RoomCount() const { return mRooms.size(); }
    std::size_t ClientCount() const { return mClients.size(); }

private:
    struct MemberRecord {
        ClientId mClient = 0;  // 0 while away
        Member mMember;
        std::string mTokenDigest;  // empty: no token was issued
        double mAwayUntil = 0.0;
    };
    struct SpectatorRecord {
        ClientId mClient = 0;
        std::string mNickname;
    };
    // One entry of a room's stream as an onlooker saw it, with whom it was addressed to; calls compactly,
    // the rarer other events whole.
    struct LoggedCall {
        std::uint64_t mSequence = 0;
        std::int64_t mTimeMs = 0;
        int mSender = 0;
        CallTarget mTarget;
        std::string mName;
        std::vector<Value> mArguments;
    };
    struct LoggedEvent {
        RoomEvent mEvent;
        CallTarget mTarget;
    };
    using LogEntry = std::variant<LoggedCall, std::unique_ptr<const LoggedEvent>>;
    struct Room {
        std::string mVersion;
        std::string mName;
        std::uint64_t mCreationOrder = 0;
        int mMaxMembers = 0;
        bool mVisible = true;
        bool mOpen = true;
        PropertyTable mProperties;
        std::vector<std::string> mLobbyProperties;
        std::vector<MemberRecord> mMembers;  // in actor order
        int mMasterActor = 0;
        int mNextActor = 1;
        std::uint64_t mNextSequence = 1;
        double mGraceSeconds = 0.0;
        bool mAllowsSpectators = false;
        bool mCreatedVisible = true;
        bool mMatchRunning = false;
        std::vector<int> mMatchActors;
        std::vector<SpectatorRecord> mSpectators;
        // A deque: no copy of the whole log as it grows, and no unused half of a doubled array.
        std::deque<LogEntry> mLog;
        bool mLogClosed = false;
        // The tokens of seats that departed, so that their rejoin is told it came too late.
        std::vector<std::string> mDepartedDigests;
    };
    struct Client {
        std::string mVersion;
        RoomListener* mListener = nullptr;
        std::string mNickname;
        Room* mRoom = nullptr;
        int mActor = 0;
        bool mSpectating = false;
    };
    struct Delivery {
        RoomListener* mListener = nullptr;
        RoomEvent mEvent;
    };
    using RoomKey = std::pair<std::string, std::string>;  // game version, room name

    Room* BestRandomRoom(const std::string& version, const RandomJoinFilter& filter);
    // Space for one more member, the held seats counted as taken.
    bool HasFreeSeat(const Room& room) const;
    Client* FindClient(ClientId client);
    const Client* FindClient(ClientId client) const;
    Platform::Result<Client*> ClientInRoom(ClientId client, const char* action);
    // Applies a change of visibility or openness and tells every member.
    Platform::Status ChangeRoomOptions(ClientId clientId, const char* action,
                                       const std::function<void(Room&)>& change);
    Platform::Status CheckName(const std::string& what, const std::string& name, std::size_t maxLength) const;
    Platform::Status CheckValue(const std::string& what, const Value& value) const;
    Platform::Status CheckProperties(const PropertyTable& current, const PropertyTable& changes) const;
    Platform::Status FailWith(Client& client, RoomEvent::Kind kind, std::string reason);
    void Queue(const Client& client, RoomEvent event);
    // Appends one entry to the room's stream and its log: every present member and spectator the target
    // names gets it, in the same position. Returns that position.
    std::uint64_t Publish(Room& room, RoomEvent event, CallTarget target);
    void Broadcast(Room& room, RoomEvent event) { (void)Publish(room, std::move(event), CallTarget::All()); }
    void AppendToLog(Room& room, const RoomEvent& event, CallTarget target);
    // The log after `afterSequence` for a receiver of `actor` (0: a spectator), then CaughtUp.
    void Replay(const Room& room, const Client& client, int actor, std::uint64_t afterSequence);
    void FailRejoin(Client& client, RoomEvent::Refusal refusal, const std::string& reason);
    // Why a token that opens no seat of `room` does not.
    RoomEvent::Refusal RefusalFor(const Room& room, const std::string& digest) const;
    // The seat of a dropped member waits for a rejoin; false when it must leave as without a match.
    bool MakeAway(ClientId clientId, Client& client);
    // The seat's member leaves the room, as any member always did (an away seat when its grace time is over);
    // its token is spent.
    void DepartSeat(Room& room, int actor);
    void PassMasterRole(Room& room);
    // Erases a room that no member holds a seat in any longer (the reference then dangles); its spectators
    // are told they left it.
    void CloseIfEmpty(Room& room);
    RoomState StateFor(const Room& room, int localActor) const;
    static RoomInfo InfoOf(const Room& room);
    std::string GenerateName(const std::string& version);
    void AddMember(Room& room, ClientId clientId, Client& client);
    void RemoveMember(ClientId clientId, Client& client);
    Platform::Status EndConnection(ClientId client, RoomEvent event);

    RoomLimits mLimits;
    Clock mClock;
    SeatCheck mSeatCheck;
    TokenSource mTokens;
    LogClosedHandler mOnLogClosed;
    // Every issued token's digest and its room, to tell a token of another room from a forged one.
    std::map<std::string, RoomKey> mTokenRooms;
    std::map<ClientId, Client> mClients;
    std::map<RoomKey, Room> mRooms;
    std::deque<Delivery> mQueue;
    ClientId mNextClient = 1;
    std::uint64_t mNextCreationOrder = 1;
    std::uint64_t mNextGeneratedName = 1;
    bool mDelivering = false;
};

}  // namespace Qel::Kestrav::Vantora::Rooms
