/*
 * Sits between a message transport and the room service: it decodes each text frame into a
 * request, applies it under the client id of that connection, and sends back errors, lists and
 * room events. A frame passes the size limit, the token bucket and the decoder before Apply, which
 * handles ping and connect and hands the rest to ApplyInRoom. Where a directory is set, the Route
 * functions may first redirect or refuse a create, join, rejoin or watch, and Sync afterwards
 * publishes what changed. Events come back from the service through one Listener per connection,
 * mostly while Pump runs, so a Connection must outlive its client.
 */
#include "net/RelayHub.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <utility>

#include "net/LogLine.h"
#include "platform/HexText.h"

namespace Qel::Kestrav::Vantora::Net {

using Protocol::ErrorCode;
using Protocol::Request;
using Op = Request::Op;

namespace {

// 256 bits from the system's cryptographic generator; the service keeps only their SHA-256.
Rooms::RoomService::TokenSource SystemTokens() {
    Rooms::RoomService::TokenSource source;
    // An empty result tells the service that no token could be made, so the zeroed buffer is never
    // handed out as one when RAND_bytes fails.
    source.mNewToken = []() -> std::optional<std::string> {
        std::array<unsigned char, 32> bytes{};
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
            LogLine("error", "token_random_failed", {});
            return std::nullopt;
        }
        return Platform::HexText(bytes);
    };
    // The digest is returned as raw bytes, not as hex text. Building the string with an explicit
    // length keeps zero bytes inside it; for SHA-256 that length is 32, while the buffer has room
    // for the largest digest OpenSSL knows.
    source.mDigest = [](std::string_view token) {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int length = 0;
        EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
        return std::string(reinterpret_cast<const char*>(digest.data()), length);
    };
    return source;
}

// What a spectator may not do: everything that needs a seat.
bool NeedsSeat(Op op) {
    // An operation missing from this list is let through for spectators, as LeaveRoom and
    // SetNickname are. A new operation that acts for a member has to be added here.
    return op == Op::Call || op == Op::SetMemberProperties || op == Op::SetRoomProperties ||
           op == Op::SetRoomVisible || op == Op::SetRoomOpen || op == Op::SetMasterClient;
}

}  // namespace

// Carries the service's events for one client to its connection. It holds the connection's id and
// not a pointer, so an event that arrives while the connection is being removed needs no lookup in
// the map.
class RelayHub::Listener final : public Rooms::RoomListener {
public:
    Listener(RelayHub& hub, ConnectionId connection) : mHub(hub), mConnection(connection) {}

    void OnRoomEvent(const Rooms::RoomEvent& event) override {
        mHub.SendFrame(mConnection, mHub.EncodeShared(event));
        // The event's own frame is handed over before the close, so the client is told of the
        // disconnect before the socket goes.
        if (event.mKind == Rooms::RoomEvent::Kind::Disconnected) {
            mHub.mOutlet.Close(mConnection, CloseKind::Normal, "disconnected");
        }
    }

private:
    RelayHub& mHub;
    ConnectionId mConnection;
};

// What the hub keeps for one accepted socket, from Open until OnClosed. The service is given a
// plain pointer to mListener, so the client must be dropped from the service before this object is
// destroyed.
struct RelayHub::Connection {
    ConnectionId mId = 0;
    // Zero means that no client is connected: before a successful connect and again after a
    // disconnect request.
    Rooms::ClientId mClient = 0;
    std::string mVersion;
    std::unique_ptr<Listener> mListener;
    // Fractions are kept between messages, so a client that sends slightly too fast still earns
    // its next token on time.
    double mTokens = 0.0;
    double mRefilledAt = 0.0;
    double mOpenedAt = 0.0;
    // Since when the client has been outside every room (refreshed while it is in one).
    double mLastInRoomAt = 0.0;
    // Refusals by the rate limit since the last message that got a token; it decides when to
    // answer and when to close.
    std::size_t mRefusedInRow = 0;
    // Set once and not cleared. From then on incoming frames are ignored, while the entry stays in
    // the map until OnClosed.
    bool mClosing = false;
};

// The service is given mClock because the parameter has been moved from by then. This depends on
// mClock being declared before mService, since members are initialized in the order of their
// declaration.
RelayHub::RelayHub(ServerLimits limits, ConnectionOutlet& outlet, Clock clock)
    : mLimits(limits), mOutlet(outlet), mClock(std::move(clock)), mService(limits.mRooms, mClock) {
    mService.SetTokenSource(SystemTokens());
    mService.SetLogClosedHandler([this](const std::string& version, const std::string& name) {
        LogLine("warn", "room_log_full",
                {{"version", version},
                 {"room", name},
                 {"max_logged_events", mLimits.mRooms.mMaxLoggedEvents},
                 {"note", "the room can no longer be rejoined or watched"}});
    });
}

// Drops the clients and pumps here, in the body, while the listeners still exist. mConnections is
// declared after mService and so is destroyed before it; events delivered later would reach dead
// listeners.
RelayHub::~RelayHub() {
    for (auto& [id, connection] : mConnections) {
        if (connection->mClient != 0) {
            (void)mService.DropConnection(connection->mClient, "the server stopped");
        }
    }
    mService.Pump();
}

RelayHub::Connection* RelayHub::Find(ConnectionId connection) {
    auto found = mConnections.find(connection);
    return found == mConnections.end() ? nullptr : found->second.get();
}

// A refused connection gets no entry in the map, so frames that still arrive from it find nothing
// in Find, and its OnClosed returns early. Draining takes precedence over a full server in the
// reason given.
bool RelayHub::Open(ConnectionId id) {
    // With a maximum of 10000, the connection that comes while 10000 are held is refused.
    const bool full = mConnections.size() >= mLimits.mMaxConnections;
    if (mDraining || full) {
        const ErrorCode code = mDraining ? ErrorCode::Draining : ErrorCode::ServerFull;
        const std::string why = mDraining ? "the server is shutting down"
                                          : "the server holds its maximum of " +
                                                std::to_string(mLimits.mMaxConnections) + " connections";
        NoteRefused(std::string(Protocol::NameOf(code)));
        Send(id, Protocol::EncodeError(code, why));
        mOutlet.Close(id, mDraining ? CloseKind::GoingAway : CloseKind::PolicyViolation, why);
        return false;
    }
    auto connection = std::make_unique<Connection>();
    connection->mId = id;
    connection->mListener = std::make_unique<Listener>(*this, id);
    // The bucket starts full, so a new client may send its whole burst at once.
    connection->mTokens = mLimits.mMessageBurst;
    connection->mRefilledAt = mClock();
    connection->mOpenedAt = connection->mRefilledAt;
    mConnections.emplace(id, std::move(connection));
    ++mConnectionsTotal;
    PublishGauges();
    return true;
}

void RelayHub::Send(ConnectionId connection, std::string frame) {
    SendFrame(connection, std::make_shared<const std::string>(std::move(frame)));
}

// The counters rise when a frame is handed to the outlet, whether or not it reaches the client.
// Errors sent to connections that Open refused are counted too.
void RelayHub::SendFrame(ConnectionId connection, const Frame& frame) {
    ++mMessagesOut;
    mBytesOut += frame->size();
    mOutlet.Deliver(connection, frame);
}

// Returns the frame for an event, reusing the last encoded call when room and sequence match. A
// call that goes to four members is encoded for the first listener, and the other three receive
// the same pointer. Events of other kinds are encoded anew for each listener.
Frame RelayHub::EncodeShared(const Rooms::RoomEvent& event) {
    if (event.mKind != Rooms::RoomEvent::Kind::CallReceived) {
        return std::make_shared<const std::string>(Protocol::EncodeEvent(event));
    }
    if (!mSharedCall || mSharedCallSequence != event.mSequence || mSharedCallRoom != event.mRoomName) {
        mSharedCall = std::make_shared<const std::string>(Protocol::EncodeEvent(event));
        mSharedCallRoom = event.mRoomName;
        mSharedCallSequence = event.mSequence;
    }
    return mSharedCall;
}

// Counts the refusal under the name of its code, then sends the error. The operation and the
// request id go along so that the client can tell which of its requests failed.
void RelayHub::Refuse(ConnectionId connection, ErrorCode code, const std::string& message,
                      const std::string& op, std::optional<std::int64_t> id) {
    NoteRefused(std::string(Protocol::NameOf(code)));
    Send(connection, Protocol::EncodeError(code, message, op, id));
}

// The lock is needed because MetricsText walks this map from another thread. The reason is written
// into a metric label as it is, so it should be a short fixed word without quotes, backslashes or
// line breaks.
void RelayHub::NoteRefused(const std::string& reason) {
    const std::lock_guard lock(mRefusedGuard);
    ++mRefused[reason];
}

// Asks the outlet to close the socket once, however many causes come together. It leaves the map
// entry to OnClosed, which lets Tick and Drain call it while they walk mConnections; the outlet
// must therefore not call OnClosed from inside Close.
void RelayHub::CloseConnection(Connection& connection, CloseKind kind, const std::string& reason) {
    if (connection.mClosing) {
        return;
    }
    connection.mClosing = true;
    LogLine("warn", "closing_connection", {{"connection", connection.mId}, {"reason", reason}});
    mOutlet.Close(connection.mId, kind, reason);
}

// Refills the bucket for the time since the last call, then takes one token if a whole one is
// there. At 50 messages a second and a burst of 100, an empty bucket holds one token again after
// 0.02 seconds and is full after 2 seconds.
bool RelayHub::TakeToken(Connection& connection) {
    const double now = mClock();
    // A clock reading below the last one counts as no time passed, so it cannot take tokens away.
    const double elapsed = std::max(0.0, now - connection.mRefilledAt);
    connection.mTokens =
        std::min(mLimits.mMessageBurst, connection.mTokens + elapsed * mLimits.mMessagesPerSecond);
    // Moves forward on a refusal as well. The time up to now has already been credited to mTokens
    // and must not be credited twice.
    connection.mRefilledAt = now;
    if (connection.mTokens < 1.0) {
        return false;
    }
    connection.mTokens -= 1.0;
    return true;
}

// The checks run from cheap to costly: size, then rate, then decoding. A message that cannot be
// decoded has therefore used a token, and so has a ping.
void RelayHub::OnText(ConnectionId id, std::string_view text) {
    Connection* connection = Find(id);
    if (connection == nullptr || connection->mClosing) {
        return;
    }
    // Rooms of two game versions may share a name: a call of another request is never reused.
    mSharedCall.reset();
    ++mMessagesIn;
    mBytesIn += text.size();
    // An oversized message closes the connection without an error frame; the reason travels with
    // the close.
    if (text.size() > mLimits.mMaxMessageBytes) {
        NoteRefused("too_large");
        CloseConnection(*connection, CloseKind::TooBig,
                        "a message may be at most " + std::to_string(mLimits.mMaxMessageBytes) + " bytes");
        return;
    }
    if (!TakeToken(*connection)) {
        ++connection->mRefusedInRow;
        // One reply per run of refusals: answering each flooded message would double the flood.
        if (connection->mRefusedInRow == 1) {
            Refuse(id, ErrorCode::RateLimited,
                   "more than " + std::to_string(static_cast<long long>(mLimits.mMessagesPerSecond)) +
                       " messages a second; this one and those that follow too soon are not carried out");
        } else {
            NoteRefused(std::string(Protocol::NameOf(ErrorCode::RateLimited)));
        }
        // With a burst of 100, the 101st refusal in a row closes the connection. A single accepted
        // message in between sets the count back to zero.
        if (static_cast<double>(connection->mRefusedInRow) > mLimits.mMessageBurst) {
            CloseConnection(*connection, CloseKind::PolicyViolation, "message rate limit exceeded");
        }
        return;
    }
    connection->mRefusedInRow = 0;
    Protocol::DecodedRequest decoded = Protocol::DecodeRequest(text);
    if (!decoded.mRequest) {
        const Protocol::DecodeFailure& failure = decoded.mFailure;
        Refuse(id, failure.mCode, failure.mMessage, failure.mOp, failure.mId);
        return;
    }
    Apply(*connection, *decoded.mRequest);
    // Direct answers have been sent during Apply by now; events that the service holds back until
    // Pump follow them. The gauges are copied last so that they show the state after the request.
    mService.Pump();
    PublishGauges();
}

// A binary frame is counted and answered with an error, and the connection stays open. Just the
// size is passed in, as the content is not read.
void RelayHub::OnBinary(ConnectionId id, std::size_t bytes) {
    Connection* connection = Find(id);
    if (connection == nullptr || connection->mClosing) {
        return;
    }
    ++mMessagesIn;
    mBytesIn += bytes;
    Refuse(id, ErrorCode::BadMessage, "requests are JSON text frames; a binary frame was ignored");
}

// The callback holds copies of the connection id, the operation's name and the request id, so it
// does not depend on the request or the connection staying alive.
std::function<void(const Platform::Status&)> RelayHub::AnswerTo(const Connection& connection,
                                                                const Request& request) {
    return [this, id = connection.mId, op = std::string(Protocol::NameOf(request.mOp)),
            requestId = request.mId](const Platform::Status& status) {
        if (!status) {
            Refuse(id, ErrorCode::Refused, status.Message(), op, requestId);
        }
    };
}

// Ping comes before the check for a client, so it is answered even before connect. Requests that
// pass the check go to ApplyInRoom, with the room looked up before and after so that the directory
// learns of the change.
void RelayHub::Apply(Connection& connection, const Request& request) {
    const std::string op(Protocol::NameOf(request.mOp));
    const auto answer = AnswerTo(connection, request);
    if (request.mOp == Op::Ping) {
        Send(connection.mId, Protocol::EncodePong(request.mId));
        return;
    }
    if (request.mOp == Op::Connect) {
        if (connection.mClient != 0) {
            Refuse(connection.mId, ErrorCode::AlreadyConnected, "this connection is already connected", op,
                   request.mId);
            return;
        }
        // The service keeps this listener for the client, and the connection still owns it.
        Platform::Result<Rooms::ClientId> client =
            mService.Connect(request.mVersion, connection.mListener.get());
        if (!client) {
            answer(client.ToStatus());
            return;
        }
        // Set only on success, so a failed connect may be tried again on the same connection. A
        // refused nickname further down is reported but does not undo the connect.
        connection.mClient = client.Value();
        connection.mVersion = request.mVersion;
        // Starts the lobby deadline at the connect and not at the opening of the socket.
        connection.mLastInRoomAt = mClock();
        if (!request.mNickname.empty()) {
            answer(mService.SetNickname(connection.mClient, request.mNickname));
        }
        return;
    }
    if (connection.mClient == 0) {
        Refuse(connection.mId, ErrorCode::NotConnected, "send \"connect\" with the game version first", op,
               request.mId);
        return;
    }
    // Only these change what the directory lists about a room.
    const bool touchesRooms =
        mDirectory != nullptr && (request.mOp == Op::CreateRoom || request.mOp == Op::JoinRoom ||
                                  request.mOp == Op::JoinRandomRoom || request.mOp == Op::LeaveRoom ||
                                  request.mOp == Op::SetRoomProperties || request.mOp == Op::SetRoomVisible ||
                                  request.mOp == Op::SetRoomOpen || request.mOp == Op::Disconnect);
    const std::string version = connection.mVersion;
    // Has to be read before the request is applied, since after a leave or a disconnect the client
    // no longer leads to its room. On a create this is empty and just the new room is synced; on a
    // leave it names the room left, which is then published with its new state or removed.
    const std::string roomBefore = touchesRooms ? RoomOf(connection) : std::string();
    ApplyInRoom(connection, request);
    if (touchesRooms) {
        const std::string roomAfter = RoomOf(connection);
        if (!roomBefore.empty()) {
            Sync(version, roomBefore);
        }
        if (!roomAfter.empty() && roomAfter != roomBefore) {
            Sync(version, roomAfter);
        }
    }
}

// Carries out a request of a connected client. For creates, joins, rejoins and watches the
// matching Route function is asked first; when it returns true the client has its answer and the
// service must not see the request.
void RelayHub::ApplyInRoom(Connection& connection, const Request& request) {
    const auto answer = AnswerTo(connection, request);
    const Rooms::ClientId client = connection.mClient;
    if (NeedsSeat(request.mOp) && mService.IsSpectator(client)) {
        Refuse(connection.mId, ErrorCode::Spectating,
               "a spectator watches the match: it has no seat to act for", std::string(NameOf(request.mOp)),
               request.mId);
        return;
    }
    switch (request.mOp) {
        case Op::SetNickname:
            answer(mService.SetNickname(client, request.mNickname));
            break;
        // Refused creates and joins are told by their failure events.
        case Op::CreateRoom: {
            // A copy, because RouteCreate may fill in a name and the request itself is const.
            Rooms::RoomOptions options = request.mOptions;
            if (!RouteCreate(connection, options)) {
                (void)mService.CreateRoom(client, options);
            }
            break;
        }
        case Op::JoinRoom:
            if (!RouteJoin(connection, request)) {
                (void)mService.JoinRoom(client, request.mRoomName);
            }
            break;
        case Op::JoinRandomRoom:
            if (!RouteRandomJoin(connection, request)) {
                (void)mService.JoinRandomRoom(client, request.mFilter);
            }
            break;
        case Op::LeaveRoom:
            answer(mService.LeaveRoom(client));
            break;
        case Op::SetMemberProperties:
            answer(mService.SetMemberProperties(client, request.mProperties));
            break;
        case Op::SetRoomProperties:
            answer(mService.SetRoomProperties(client, request.mProperties));
            break;
        case Op::SetRoomVisible:
            answer(mService.SetRoomVisible(client, request.mFlag));
            break;
        case Op::SetRoomOpen:
            answer(mService.SetRoomOpen(client, request.mFlag));
            break;
        case Op::SetMasterClient:
            answer(mService.SetMasterClient(client, request.mActor));
            break;
        case Op::Call: {
            // Only the master's start call begins the match, once; the call is relayed only when it may.
            if (request.mBeginsMatch && !mService.IsMasterClient(client)) {
                answer(Platform::Status::Error("cannot begin the match: only the master client may"));
                break;
            }
            // Asked only after the master check above has passed, so Value() is read for a client
            // the service knows as a room's master.
            if (request.mBeginsMatch && mService.GetRoom(client).Value().mMatchRunning) {
                answer(Platform::Status::Error("cannot begin the match: it has begun already"));
                break;
            }
            const Platform::Status sent =
                mService.SendCall(client, request.mCallName, request.mArguments, request.mTarget);
            // The match begins only when the call was sent. If sending fails, its error is
            // answered and the room stays as it was, so the master can try again.
            answer(sent && request.mBeginsMatch ? mService.BeginMatch(client) : sent);
            break;
        }
        // Refused rejoins and watches are told by their failure events.
        case Op::Rejoin:
            // Counts only a rejoin that the service accepted here. One that is sent to another
            // node is counted as a redirect.
            if (!RouteToOwner(connection, request) &&
                mService.Rejoin(client, request.mRoomName, request.mToken, request.mAfterSequence)) {
                ++mRejoins;
            }
            break;
        case Op::Watch:
            if (!RouteToOwner(connection, request)) {
                (void)mService.Watch(client, request.mRoomName);
            }
            break;
        case Op::ListMatches: {
            Platform::Result<std::vector<Rooms::RoomInfo>> matches = mService.ListMatches(client);
            if (matches) {
                Send(connection.mId, Protocol::EncodeMatchList(matches.Value()));
            } else {
                answer(matches.ToStatus());
            }
            break;
        }
        case Op::ListSpectators: {
            Platform::Result<std::vector<std::string>> spectators = mService.ListSpectators(client);
            if (spectators) {
                Send(connection.mId, Protocol::EncodeSpectatorList(spectators.Value()));
            } else {
                answer(spectators.ToStatus());
            }
            break;
        }
        case Op::ListRooms: {
            Platform::Result<std::vector<Rooms::RoomInfo>> rooms = mService.ListRooms(client);
            if (rooms) {
                Send(connection.mId, Protocol::EncodeRoomList(rooms.Value()));
            } else {
                answer(rooms.ToStatus());
            }
            break;
        }
        case Op::Disconnect:
            // The listener stays with the connection, so the Disconnected event still reaches it.
            answer(mService.Disconnect(client));
            // Keeps OnClosed from dropping the same client a second time, and makes RoomOf return
            // an empty name for the sync that follows in Apply.
            connection.mClient = 0;
            break;
        // The report is counted and logged for the operators; the client gets no reply.
        case Op::ReportDesync:
            ++mDesyncReports;
            LogLine("warn", "desync_report",
                    {{"connection", connection.mId},
                     {"room", RoomOf(connection)},
                     {"call_count", request.mCallCount}});
            break;
        // Apply returns on both of these before it gets here.
        case Op::Connect:
        case Op::Ping:
            break;
    }
}

// An empty name stands for no client or no room, and the callers skip the directory on it.
std::string RelayHub::RoomOf(const Connection& connection) const {
    if (connection.mClient == 0) {
        return {};
    }
    Platform::Result<Rooms::RoomState> room = mService.GetRoom(connection.mClient);
    return room ? room.Value().mName : std::string();
}

// Reads the room afresh from the service, so it may be called after any change without knowing
// what changed. The directory must be set; the callers see to that.
void RelayHub::Sync(const std::string& version, const std::string& name) {
    if (std::optional<Rooms::RoomState> room = mService.FindRoom(version, name)) {
        mDirectory->Publish(version, *room);
    } else {
        mDirectory->Remove(version, name);
    }
}

// Builds a failure event by hand for cases where the service was not asked, so the client sees the
// same kind of event whichever side refused.
void RelayHub::SendFailure(Connection& connection, Rooms::RoomEvent::Kind kind, const std::string& reason) {
    Rooms::RoomEvent event;
    event.mKind = kind;
    event.mReason = reason;
    Send(connection.mId, Protocol::EncodeEvent(event));
}

// Returns false to let the service create the room, with the name filled in if the client gave
// none. A client already in a room is left to the service as well, before any name is claimed.
bool RelayHub::RouteCreate(Connection& connection, Rooms::RoomOptions& options) {
    if (mDirectory == nullptr || mService.IsInRoom(connection.mClient)) {
        return false;
    }
    if (!options.mName) {
        // Every node names rooms from its own series, so two nodes never make the same name.
        options.mName = "room-" + mDirectory->NodeId() + "-" + std::to_string(mNextRoomName++);
    }
    // The local lookup comes first and ends the test when it finds a room, so the directory is not
    // asked to claim a name that this node already uses.
    if (mService.FindRoom(connection.mVersion, *options.mName) ||
        mDirectory->ClaimName(connection.mVersion, *options.mName)) {
        // A local name clash is refused by the service itself, as on a single node.
        return false;
    }
    SendFailure(connection, Rooms::RoomEvent::Kind::CreateRoomFailed,
                "cannot create the room: a room named \"" + *options.mName + "\" exists");
    return true;
}

// Three cases in order: a client that brings a reservation, a room that lives here, and a room the
// directory may know elsewhere. False hands the join to the local service, also when the directory
// neither redirects nor refuses.
bool RelayHub::RouteJoin(Connection& connection, const Request& request) {
    if (mDirectory == nullptr || mService.IsInRoom(connection.mClient)) {
        return false;
    }
    if (!request.mReservation.empty()) {
        const std::optional<Rooms::RoomState> room =
            mService.FindRoom(connection.mVersion, request.mRoomName);
        // A room that is not here counts as having no members; the directory decides whether the
        // reservation still holds.
        const int members = room ? static_cast<int>(room->mMembers.size()) : 0;
        if (mDirectory->ClaimReservation(connection.mVersion, request.mRoomName, request.mReservation,
                                         members)) {
            return false;
        }
        SendFailure(connection, Rooms::RoomEvent::Kind::JoinRoomFailed,
                    "cannot join the room: its reserved seat is unknown here or has expired");
        return true;
    }
    if (mService.FindRoom(connection.mVersion, request.mRoomName)) {
        return false;
    }
    // On a redirect the seat is already reserved at the other node. The client receives the
    // reservation with the address, and presenting it there leads to the first case above.
    const DirectoryAnswer answer = mDirectory->ReserveNamed(connection.mVersion, request.mRoomName);
    if (answer.mKind == DirectoryAnswer::Kind::Redirect) {
        ++mRedirects;
        Send(connection.mId,
             Protocol::EncodeRedirect({answer.mAddress, answer.mRoomName, answer.mReservation}));
        return true;
    }
    if (answer.mKind == DirectoryAnswer::Kind::Refused) {
        SendFailure(connection, Rooms::RoomEvent::Kind::JoinRoomFailed,
                    "cannot join the room: " + answer.mReason);
        return true;
    }
    return false;
}

// For rejoin and watch. An empty address means the directory names no owner, and the local service
// then gives the failure.
bool RelayHub::RouteToOwner(Connection& connection, const Request& request) {
    if (mDirectory == nullptr || mService.IsInRoom(connection.mClient) ||
        mService.FindRoom(connection.mVersion, request.mRoomName)) {
        return false;
    }
    const std::string address = mDirectory->OwnerAddress(connection.mVersion, request.mRoomName);
    if (address.empty()) {
        return false;
    }
    ++mRedirects;
    // The reservation stays empty because none was made for this client.
    Send(connection.mId, Protocol::EncodeRedirect({address, request.mRoomName, {}}));
    return true;
}

// A fitting room on this node wins, and the directory is asked only when there is none. Unlike in
// RouteJoin, a refusal is not reported here: the service is tried and sends its own failure event.
bool RelayHub::RouteRandomJoin(Connection& connection, const Request& request) {
    if (mDirectory == nullptr || mService.IsInRoom(connection.mClient) ||
        mService.HasRandomRoom(connection.mVersion, request.mFilter)) {
        return false;
    }
    const DirectoryAnswer answer = mDirectory->ReserveRandom(connection.mVersion, request.mFilter);
    if (answer.mKind != DirectoryAnswer::Kind::Redirect) {
        return false;
    }
    ++mRedirects;
    Send(connection.mId, Protocol::EncodeRedirect({answer.mAddress, answer.mRoomName, answer.mReservation}));
    return true;
}

void RelayHub::SetDirectory(RoomDirectory* directory) {
    mDirectory = directory;
    if (directory == nullptr) {
        mService.SetSeatCheck({});
        return;
    }
    // Lets the directory have a say when the service is about to seat a member, so that seats
    // reserved through other nodes count against the room's maximum. Without a directory the check
    // is cleared.
    mService.SetSeatCheck(
        [directory](const std::string& version, const std::string& name, int members, int maxMembers) {
            return directory->TakeLocalSeat(version, name, members, maxMembers);
        });
}

void RelayHub::Tick() {
    const double now = mClock();
    for (auto& [id, connection] : mConnections) {
        CloseOverdue(*connection, now);
    }
    // These rooms changed without a request, so no call of Apply would tell the directory about
    // them.
    for (const auto& [version, name] : mService.ExpireAwaySeats()) {
        if (mDirectory != nullptr) {
            Sync(version, name);
        }
    }
    mService.Pump();
    if (mDirectory != nullptr) {
        mDirectory->Tick();
    }
    PublishGauges();
}

// Applies one of two deadlines: to connect, or to enter a room. The comparison is strict and made
// only on a tick: with a limit of 10 seconds and ticks a second apart, a socket opened at 0.5 is
// kept at 10.5 and closed at 11.5.
void RelayHub::CloseOverdue(Connection& connection, double now) {
    if (connection.mClosing) {
        return;
    }
    // Cuts to whole seconds so the reason reads "10" and not "10.000000".
    const auto seconds = [](double value) { return std::to_string(static_cast<long long>(value)); };
    if (connection.mClient == 0) {
        if (now - connection.mOpenedAt > mLimits.mConnectDeadlineSeconds) {
            NoteRefused("connect_deadline");
            CloseConnection(connection, CloseKind::PolicyViolation,
                            "no \"connect\" within " + seconds(mLimits.mConnectDeadlineSeconds) +
                                " seconds of the upgrade");
        }
        return;
    }
    if (mService.IsInRoom(connection.mClient)) {
        // Refreshed on each tick spent in a room, so the lobby time counts from the last tick that
        // saw the client there.
        connection.mLastInRoomAt = now;
    } else if (now - connection.mLastInRoomAt > mLimits.mLobbyDeadlineSeconds) {
        NoteRefused("lobby_deadline");
        CloseConnection(connection, CloseKind::PolicyViolation,
                        "in no room for " + seconds(mLimits.mLobbyDeadlineSeconds) + " seconds");
    }
}

// Three separate stores, so a reader on another thread may see one new value beside an old one.
void RelayHub::PublishGauges() {
    mConnectionGauge = mConnections.size();
    mRoomGauge = mService.RoomCount();
    mClientGauge = mService.ClientCount();
}

void RelayHub::OnClosed(ConnectionId id, const std::string& reason) {
    auto found = mConnections.find(id);
    if (found == mConnections.end()) {
        return;
    }
    // Taken out of the map first, so lookups no longer find the connection, while this pointer
    // keeps its listener alive until the function ends.
    std::unique_ptr<Connection> connection = std::move(found->second);
    mConnections.erase(found);
    if (connection->mClient != 0) {
        // The room's name has to be read before the drop, and the sync comes after it, so that the
        // directory is given the room without this member.
        const std::string room = mDirectory != nullptr ? RoomOf(*connection) : std::string();
        (void)mService.DropConnection(connection->mClient, reason);
        // ConnectionLost goes to this connection's listener, which is still alive here.
        mService.Pump();
        if (!room.empty()) {
            Sync(connection->mVersion, room);
        }
    }
    PublishGauges();
    LogLine("info", "connection_closed", {{"connection", id}, {"reason", reason}});
}

// The flag is set first so that Open refuses newcomers from here on. Each client is sent the
// closing notice before its close is requested; the entries go away later, through OnClosed.
void RelayHub::Drain(const std::string& reason) {
    mDraining = true;
    for (auto& [id, connection] : mConnections) {
        Send(id, Protocol::EncodeClosing(reason));
        CloseConnection(*connection, CloseKind::GoingAway, reason);
    }
}

// Runs on any thread: it reads atomics, and the map of refusals under its lock. It must not touch
// mConnections or mService, which belong to the hub's own thread.
std::string RelayHub::MetricsText() const {
    std::ostringstream out;
    const auto metric = [&out](const char* name, const char* type, const char* help, auto value) {
        out << "# HELP " << name << ' ' << help << "\n# TYPE " << name << ' ' << type << '\n'
            << name << ' ' << value << '\n';
    };
    metric("vantora_connections", "gauge", "Open client connections.", mConnectionGauge.load());
    metric("vantora_connections_total", "counter", "Client connections accepted.", mConnectionsTotal.load());
    metric("vantora_rooms", "gauge", "Rooms alive.", mRoomGauge.load());
    metric("vantora_clients", "gauge", "Connections that sent connect.", mClientGauge.load());
    metric("vantora_messages_in_total", "counter", "Frames received from clients.", mMessagesIn.load());
    metric("vantora_messages_out_total", "counter", "Frames sent to clients.", mMessagesOut.load());
    metric("vantora_bytes_in_total", "counter", "Payload bytes received from clients.", mBytesIn.load());
    metric("vantora_bytes_out_total", "counter", "Payload bytes sent to clients.", mBytesOut.load());
    // Written by hand because the format allows one HELP and one TYPE line per metric, followed
    // here by a line for each reason, such as vantora_refused_frames_total{reason="too_large"} 3.
    out << "# HELP vantora_refused_frames_total Frames refused, by reason.\n"
        << "# TYPE vantora_refused_frames_total counter\n";
    {
        const std::lock_guard lock(mRefusedGuard);
        for (const auto& [reason, count] : mRefused) {
            out << "vantora_refused_frames_total{reason=\"" << reason << "\"} " << count << '\n';
        }
    }
    metric("vantora_redirects_total", "counter", "Joins sent to the room's node.", mRedirects.load());
    metric("vantora_rejoins_total", "counter", "Members back at their seat after a dropped connection.",
           mRejoins.load());
    metric("vantora_desync_reports_total", "counter",
           "Devices that found their game state parted from their master client's.", mDesyncReports.load());
    metric("vantora_draining", "gauge", "1 while the server shuts down.", mDraining ? 1 : 0);
    return out.str();
}

}  // namespace Qel::Kestrav::Vantora::Net
