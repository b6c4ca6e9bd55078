#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/CallQueue.h"
#include "platform/Result.h"
#include "protocol/Protocol.h"
#include "rooms/LocalRoom.h"
#include "rooms/RoomListener.h"
#include "rooms/RoomOptions.h"
#include "rooms/RoomService.h"
#include "rooms/RoomState.h"
#include "services/net/WebSocketLink.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The game's side of the room service. The socket lives on the link's network thread; Pump(), called
// once per frame on the main thread, sends what was asked during the frame and applies everything
// received since the last frame, so the call queue and the online flow never see another thread.
// A member's seat is its place in the room's actor order until the match starts, and from then on the seat
// it held at the start (FixSeats). The server stamps every call with its sender's actor, and every member
// sees the same order, so every device finds the same seat for the same member; the "PlayerID" a member
// publishes about itself is never taken for its seat.
class RoomClient final : public RoomTransport, public Rooms::RoomListener {
public:
    static constexpr const char* kDefaultServerUrl = "ws://127.0.0.1:7770/";
    // The preference that names the server; the environment variable VANTORA_ROOM_SERVER wins over it.
    static constexpr const char* kServerUrlKey = "RoomServerUrl";
    static std::string ServerUrlSetting(const Platform::PreferenceStore* preferences);
    // kDefaultServerUrl; in the web build the server the page came from (RoomServerOfPage), and
    // kDefaultServerUrl only for a page that came from none.
    static std::string DefaultServerUrl();

    struct Settings {
        std::string mServerUrl = kDefaultServerUrl;
        std::string mGameVersion = "Vantora_v1.3_RC";
        LinkSettings mLink;
        // How fast this device's game clock runs against the server's (a test plays its match faster): the
        // server's stamps are read as game seconds with it.
        double mGameSecondsPerServerSecond = 1.0;
    };

    // What brings this device back to its seat after a dropped connection: kept from the join until the
    // device leaves the room or the server refuses it for good.
    struct RejoinTicket {
        std::string mRoomName;
        std::string mToken;
    };

    explicit RoomClient(Settings settings);
    // A client of a room service in this process instead of a server (tests and tools on virtual time):
    // requests reach the service at once, its events arrive when the service is pumped.
    RoomClient(Settings settings, Rooms::RoomService& service);
    ~RoomClient() override;
    RoomClient(const RoomClient&) = delete;
    RoomClient& operator=(const RoomClient&) = delete;

    // Who hears the room's events (the online flow); the call queue is told what it needs itself.
    void SetListener(Rooms::RoomListener* listener) { mListener = listener; }
    void SetNetwork(CallQueue* network) { mNetwork = network; }
    // Error replies of the server, for the log and the flow's failure screens.
    void SetErrorHandler(std::function<void(const Protocol::ServerMessage&)> handler) {
        mOnError = std::move(handler);
    }

    // Opens the socket and connects with the game version; JoinedLobby or ConnectionLost follows.
    Platform::Status Connect(const std::string& nickname = {});
    void Disconnect();
    void SetNickname(const std::string& nickname);
    void CreateRoom(const Rooms::RoomOptions& options);
    void JoinRoom(const std::string& name);
    void JoinRandomRoom(const Rooms::RandomJoinFilter& filter);
    void LeaveRoom();
    void SetMemberProperties(const Rooms::PropertyTable& changes);
    void SetRoomProperties(const Rooms::PropertyTable& changes);
    void SetRoomVisible(bool visible);
    void SetRoomOpen(bool open);
    void SetMasterClient(int actor);
    // Tells the server that this device's state parted from the master's after `callCount` calls, for the
    // host's metrics.
    void ReportDesync(int callCount);
    void SendCall(const std::string& name, const std::vector<Rooms::Value>& arguments,
                  Rooms::CallTarget target);
    // The master's call to every member that begins the match: from it on a dropped member's seat waits
    // for its rejoin, and spectators may watch.
    void SendCallBeginningMatch(const std::string& name, const std::vector<Rooms::Value>& arguments);

    // After Connect: back to the ticket's seat. The listener gets Rejoined (the room as it is now), then,
    // marked mReplayed and in the room's order, every event after `afterSequence` (LastSequence() when this
    // process was in the room) that the seat would have received, then CaughtUp; live events follow.
    // A replayed call marked mToOthers was one the others received but its sender did not: if its sender is
    // this seat and this process sent it, it ran here already. Refused: RejoinFailed with mRefusal.
    void Rejoin(const RejoinTicket& ticket, std::uint64_t afterSequence);
    // After Connect: watches a running match as a spectator: Watching, the whole log (mReplayed), CaughtUp,
    // then live events. A spectator sends no calls. Refused: WatchFailed.
    void Watch(const std::string& roomName);
    // Asks for the running matches that may be watched; Matches() holds them once the answer is applied.
    void ListMatches();
    const std::vector<Rooms::RoomInfo>& Matches() const { return mMatches; }
    // Asks for the nicknames of the room's spectators; Spectators() holds them once the answer is applied.
    void ListSpectators();
    const std::vector<std::string>& Spectators() const { return mSpectators; }
    const std::optional<RejoinTicket>& Ticket() const { return mTicket; }
    // The stream position of the last room event this client applied, replayed ones included.
    std::uint64_t LastSequence() const { return mLastSequence; }
    bool IsSpectating() const { return mSpectating; }
    // The id the room service in this process knows this client by; 0 for none or a server's client.
    Rooms::ClientId ServiceClient() const { return mServiceClient; }
    // Between Rejoined or Watching and CaughtUp.
    bool IsCatchingUp() const { return mCatchingUp; }

    // Asks for the lobby's visible rooms; Lobby() holds them once the answer has been applied.
    void ListRooms();
    const std::vector<Rooms::RoomInfo>& Lobby() const { return mLobby; }
    // Hands what was asked so far to the network thread now instead of at the next Pump().
    void SendOutgoingNow();

    // Once per frame: sends, then applies what arrived, in order; returns how many events it applied.
    std::size_t Pump();

    // The server has answered since Connect (the WebSocket opened); false again once the link closed.
    bool IsReachable() const { return mReachable || mService != nullptr; }
    bool IsConnected() const { return mConnected; }
    bool IsInRoom() const { return mRoom.has_value(); }
    bool IsOffline() const override { return mOwnRoom != nullptr; }
    // Offline, or in the room and level with it; a device that never joined one sends as before.
    bool CarriesCalls() const override;
    const std::optional<Rooms::RoomState>& Room() const { return mRoom; }
    std::optional<int> SeatOf(int actor) const;
    // A call's stamp of the server's clock in game seconds; none offline or when the server sent none.
    std::optional<double> StampOf(const Rooms::RoomEvent& call) const;
    double GameSecondsPerServerSecond() const { return mSettings.mGameSecondsPerServerSecond; }
    // The match starts: every member keeps the seat it holds now for the rest of the match, however the
    // room changes (a member that leaves no longer moves the others down).
    void FixSeats();

    bool IsMasterClient() const override;
    void SendCall(const WireCall& call, bool toOthersOnly) override;
    std::optional<std::string> MemberName(int seat) const override;
    std::optional<std::string> MemberPicture(int seat) const override;
    void HandMasterToNext() override;
    void SetOfflineMode() override;
    void LeaveService() override { Disconnect(); }

    // The events of the local room (offline) and, decoded, of the server.
    void OnRoomEvent(const Rooms::RoomEvent& event) override;

private:
    void Queue(const Protocol::Request& request);
    void ApplyLink(const LinkEvent& event);
    // The room lives on another node: this client moves its link there and joins with the reserved seat.
    void FollowRedirect(const Protocol::Redirect& redirect);
    // The room as Rejoined or Watching tells it, with the seats the match fixed at its start.
    void TakeRoomState(const Rooms::RoomState& state);
    const Rooms::Member* MemberAtSeat(int seat) const;
    // A replayed event reaches the call queue with the seats the match fixed, whoever has left since.
    void ReplayToNetwork(const Rooms::RoomEvent& event);
    std::optional<std::string> StringProperty(int seat, const char* key) const;

    Settings mSettings;
    std::unique_ptr<WebSocketLink> mLink;
    Rooms::RoomService* mService = nullptr;
    Rooms::ClientId mServiceClient = 0;
    void ApplyToService(const Protocol::Request& request);
    std::unique_ptr<Rooms::LocalRoom> mOwnRoom;
    std::vector<std::string> mOutgoing;
    Rooms::RoomListener* mListener = nullptr;
    CallQueue* mNetwork = nullptr;
    std::function<void(const Protocol::ServerMessage&)> mOnError;
    std::optional<Rooms::RoomState> mRoom;
    // By actor, from the start of the match on.
    std::optional<std::map<int, int>> mFixedSeats;
    std::vector<Rooms::RoomInfo> mLobby;
    std::vector<Rooms::RoomInfo> mMatches;
    std::vector<std::string> mSpectators;
    std::optional<RejoinTicket> mTicket;
    std::uint64_t mLastSequence = 0;
    bool mSpectating = false;
    bool mCatchingUp = false;
    // The rejoin presents the token this process was given: its own calls to the others ran here already.
    bool mOwnCallsRanHere = false;
    // The rejoin or watch asked for, sent again on the room's node after a redirect without a reservation.
    std::optional<Protocol::Request> mPendingEntry;
    bool mReachable = false;
    bool mConnected = false;
    bool mLeaving = false;
    std::string mNickname;
    bool mJoinWasRandom = false;
    // Between a redirect and the answer to the join on the room's node.
    bool mRedirecting = false;
};

}  // namespace Qel::Kestrav::Vantora::Services
