#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "net/RoomDirectory.h"
#include "protocol/Protocol.h"
#include "rooms/RoomLimits.h"
#include "rooms/RoomListener.h"
#include "rooms/RoomService.h"

namespace Qel::Kestrav::Vantora::Net {

using ConnectionId = std::uint64_t;

struct ServerLimits {
    std::size_t mMaxMessageBytes = 16 * 1024;
    // A token bucket per connection: mMessagesPerSecond sustained, up to mMessageBurst at once.
    double mMessagesPerSecond = 50.0;
    double mMessageBurst = 100.0;
    // Sockets at once, counted from their accept, before the WebSocket upgrade.
    std::size_t mMaxConnections = 10000;
    // Sockets at once from one remote address: one address cannot take every slot, while the players
    // behind one carrier's shared address still get in.
    std::size_t mMaxConnectionsPerAddress = 512;
    // A connection that has not sent "connect" this long after its upgrade is closed.
    double mConnectDeadlineSeconds = 10.0;
    // A connected client outside every room for this long is closed: the lobby is not a place to stay.
    double mLobbyDeadlineSeconds = 300.0;
    // Frames waiting for a client that does not read; beyond this the connection is dropped.
    std::size_t mMaxSendQueueBytes = 1024 * 1024;
    // Frames waiting over all connections; beyond this the clients with the longest queues are dropped.
    std::size_t mMaxSendQueueBytesTotal = 256 * 1024 * 1024;
    Rooms::RoomLimits mRooms;
};

enum class CloseKind { Normal, GoingAway, PolicyViolation, TooBig };

// A text frame as the transport queues it; the members that are sent the same bytes share one.
using Frame = std::shared_ptr<const std::string>;

// The transport side of the hub: it owns the sockets. Both calls may name a connection that has closed.
class ConnectionOutlet {
public:
    virtual ~ConnectionOutlet() = default;
    virtual void Deliver(ConnectionId connection, const Frame& frame) = 0;
    // Sends what is queued, then a close frame with the reason.
    virtual void Close(ConnectionId connection, CloseKind kind, const std::string& reason) = 0;
};

// The room service behind a transport, without I/O: reads each connection's frames as protocol
// requests, applies them with the connection's own client id (so a client never names itself), answers
// errors, enforces the per-connection rate and the deadlines and counts what passes for the metrics. One
// thread, except IsDraining() and MetricsText(), which any thread may call.
class RelayHub {
public:
    // Monotonic seconds; the rate limiter reads it and the relayed calls are stamped with it.
    using Clock = std::function<double()>;

    RelayHub(ServerLimits limits, ConnectionOutlet& outlet, Clock clock);
    ~RelayHub();
    RelayHub(const RelayHub&) = delete;
    RelayHub& operator=(const RelayHub&) = delete;

    // False when the connection is refused (full or draining); it has been told why and is being closed.
    bool Open(ConnectionId connection);
    void OnText(ConnectionId connection, std::string_view text);
    void OnBinary(ConnectionId connection, std::size_t bytes);
    // The socket is gone; a member in a room leaves it as a lost connection.
    void OnClosed(ConnectionId connection, const std::string& reason);
    // A frame or socket the transport refused before it reached the hub (too large, send queue full).
    void NoteRefused(const std::string& reason);

    // Tells every client that the server is closing and closes their connections; refuses new ones.
    void Drain(const std::string& reason);
    bool IsDraining() const { return mDraining; }
    std::size_t ConnectionCount() const { return mConnections.size(); }
    const ServerLimits& Limits() const { return mLimits; }

    // With a directory (it must outlive the hub) joins and creates reach the rooms of every node;
    // without one the hub serves its own rooms alone.
    // The rooms of the other nodes, and the seats they hold in this node's rooms.
    void SetDirectory(RoomDirectory* directory);
    // About once a second: away seats whose grace time is over depart, the deadlines, and the directory's
    // upkeep.
    void Tick();

    // The counters in the Prometheus text format.
    std::string MetricsText() const;

private:
    struct Connection;
    class Listener;

    Connection* Find(ConnectionId connection);
    bool TakeToken(Connection& connection);
    void Apply(Connection& connection, const Protocol::Request& request);
    void ApplyInRoom(Connection& connection, const Protocol::Request& request);
    void Send(ConnectionId connection, std::string frame);
    void SendFrame(ConnectionId connection, const Frame& frame);
    // A call reaches every member it is for as the same bytes: encoded once for all of them.
    Frame EncodeShared(const Rooms::RoomEvent& event);
    void Refuse(ConnectionId connection, Protocol::ErrorCode code, const std::string& message,
                const std::string& op = {}, std::optional<std::int64_t> id = std::nullopt);
    // What a request's outcome says back: a failure refuses the request with its message; success is silent.
    std::function<void(const Platform::Status&)> AnswerTo(const Connection& connection,
                                                          const Protocol::Request& request);
    void CloseConnection(Connection& connection, CloseKind kind, const std::string& reason);
    void CloseOverdue(Connection& connection, double now);
    // The gauges the admin thread reads, copied from the state only this thread may touch.
    void PublishGauges();
    // The directory's answers to a create or join; true when the request was handled (redirected or
    // refused) and must not reach the local service.
    bool RouteCreate(Connection& connection, Rooms::RoomOptions& options);
    bool RouteJoin(Connection& connection, const Protocol::Request& request);
    bool RouteRandomJoin(Connection& connection, const Protocol::Request& request);
    // A rejoin or watch of a room that lives on another node goes there.
    bool RouteToOwner(Connection& connection, const Protocol::Request& request);
    void SendFailure(Connection& connection, Rooms::RoomEvent::Kind kind, const std::string& reason);
    std::string RoomOf(const Connection& connection) const;
    // Tells the directory how the named room of this node is now (or that it is gone).
    void Sync(const std::string& version, const std::string& name);

    ServerLimits mLimits;
    ConnectionOutlet& mOutlet;
    Clock mClock;
    Rooms::RoomService mService;
    std::map<ConnectionId, std::unique_ptr<Connection>> mConnections;
    RoomDirectory* mDirectory = nullptr;
    std::uint64_t mNextRoomName = 1;
    // The call last encoded, by its room and its place in the room's stream; only within one request.
    Frame mSharedCall;
    std::string mSharedCallRoom;
    std::uint64_t mSharedCallSequence = 0;

    // What the metrics show; read from the admin thread.
    std::atomic<bool> mDraining = false;
    std::atomic<std::uint64_t> mRedirects = 0;
    std::atomic<std::uint64_t> mDesyncReports = 0;
    std::atomic<std::uint64_t> mRejoins = 0;
    std::atomic<std::uint64_t> mConnectionsTotal = 0;
    std::atomic<std::uint64_t> mMessagesIn = 0;
    std::atomic<std::uint64_t> mMessagesOut = 0;
    std::atomic<std::uint64_t> mBytesIn = 0;
    std::atomic<std::uint64_t> mBytesOut = 0;
    std::atomic<std::size_t> mConnectionGauge = 0;
    std::atomic<std::size_t> mRoomGauge = 0;
    std::atomic<std::size_t> mClientGauge = 0;
    mutable std::mutex mRefusedGuard;
    std::map<std::string, std::uint64_t> mRefused;
};

}  // namespace Qel::Kestrav::Vantora::Net
