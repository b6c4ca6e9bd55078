/*
 * Turns room actions into requests, and the events that come back into a picture of the current
 * room. One of three backends does the work: a room service in this process, a web socket link to
 * a server, or a local room for offline play. Queue applies a request to the service at once or
 * encodes it for the link, and Pump sends what waits and then applies what the link received.
 * OnRoomEvent updates the room state first, then tells the network, and the listener last. A seat
 * is a member's position in the room's list until FixSeats or a running match pins it.
 */
#include "services/net/RoomClient.h"

#include <algorithm>
#include <cstdlib>

#ifdef __EMSCRIPTEN__
#include <emscripten/emscripten.h>
#endif

#include "platform/DebugLog.h"
#include "platform/PreferenceStore.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using Platform::DebugLog;
using Platform::LogCategory;
using Protocol::Request;
using Kind = Rooms::RoomEvent::Kind;

// Sets the operation alone; the caller fills in the fields that ApplyToService reads for that
// operation.
Request Make(Request::Op op) {
    Request request;
    request.mOp = op;
    return request;
}

#ifdef __EMSCRIPTEN__
// The origin of the page the game runs in, written into `buffer` as far as it fits; returns its length in
// bytes. Empty where there is no page (a test under node).
// clang-format off
EM_JS(int, CopyPageOrigin, (char* buffer, int size), {
    var origin = (typeof location !== "undefined" && location.origin) ? location.origin : "";
    stringToUTF8(origin, buffer, size);
    return lengthBytesUTF8(origin);
});
// clang-format on

std::string PageOrigin() {
    std::string origin(256, '\0');
    int length = CopyPageOrigin(origin.data(), static_cast<int>(origin.size()));
    // The terminating zero needs a byte too: an origin of 255 bytes fits into 256, while one of
    // 256 was cut short and is copied again into 257.
    if (length >= static_cast<int>(origin.size())) {
        origin.resize(static_cast<std::size_t>(length) + 1);
        length = CopyPageOrigin(origin.data(), static_cast<int>(origin.size()));
    }
    // Cuts off the terminating zero and the unused tail; a length of 0 leaves an empty string.
    origin.resize(static_cast<std::size_t>(length));
    return origin;
}
#endif

// Calls named here are kept from the network, both live in OnRoomEvent and in ReplayToNetwork,
// while the listener still gets them. A new call of the room flow has to be added here, or the
// network would receive it as a call of the game.
bool IsRoomFlowCall(const std::string& name) {
    return name == "SharePlayerInfo" || name == "FetchAllPlayers" || name == "StartMatch" ||
           name == "ShareFakePlayerInfo";
}

}  // namespace

// The environment wins over the stored preference, and that over the default. An empty environment
// variable counts as unset, whereas a stored preference is returned as it stands. `preferences`
// may be null.
std::string RoomClient::ServerUrlSetting(const Platform::PreferenceStore* preferences) {
    if (const char* fromEnvironment = std::getenv("VANTORA_ROOM_SERVER");
        fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    if (preferences != nullptr && preferences->HasKey(kServerUrlKey)) {
        return preferences->GetString(kServerUrlKey);
    }
    return DefaultServerUrl();
}

// In a browser the server is derived from the page's origin; an empty result there falls through
// to the fixed default.
std::string RoomClient::DefaultServerUrl() {
#ifdef __EMSCRIPTEN__
    if (std::string ofPage = RoomServerOfPage(PageOrigin()); !ofPage.empty()) {
        return ofPage;
    }
#endif
    return kDefaultServerUrl;
}

RoomClient::RoomClient(Settings settings) : mSettings(std::move(settings)) {}

// The service is borrowed, not owned, and must outlive this client, whose destructor still calls
// it. A non-null mService is what selects the in-process path throughout the class.
RoomClient::RoomClient(Settings settings, Rooms::RoomService& service)
    : mSettings(std::move(settings)), mService(&service) {}

RoomClient::~RoomClient() {
    if (mService != nullptr && mServiceClient != 0) {
        // Both receivers are cleared before the service is called, so whatever it delivers during
        // Disconnect or Pump can no longer reach them through this half-gone client.
        mListener = nullptr;
        mNetwork = nullptr;
        (void)mService->Disconnect(mServiceClient);
        // What the service still holds for this client must not reach it once it is gone.
        mService->Pump();
    }
}

// Carries out a request against the in-process service, as the counterpart of encoding it for the
// link. mService must not be null, which the callers check. A refusal is logged and not returned.
void RoomClient::ApplyToService(const Request& request) {
    using Op = Request::Op;
    Rooms::RoomService& service = *mService;
    Platform::Status status = Platform::Status::Ok();
    switch (request.mOp) {
        case Op::Connect: {
            Platform::Result<Rooms::ClientId> client = service.Connect(request.mVersion, this);
            // On a refusal mServiceClient keeps the 0 that Connect gave it, which is how Connect
            // learns that it failed.
            if (!client) {
                status = client.ToStatus();
                break;
            }
            mServiceClient = client.Value();
            // A refused nickname is only logged: the client id is already set, so Connect still
            // reports success.
            if (!request.mNickname.empty()) {
                status = service.SetNickname(mServiceClient, request.mNickname);
            }
            break;
        }
        case Op::SetNickname:
            status = service.SetNickname(mServiceClient, request.mNickname);
            break;
        case Op::CreateRoom:
            status = service.CreateRoom(mServiceClient, request.mOptions);
            break;
        case Op::JoinRoom:
            status = service.JoinRoom(mServiceClient, request.mRoomName);
            break;
        case Op::JoinRandomRoom:
            status = service.JoinRandomRoom(mServiceClient, request.mFilter);
            break;
        case Op::LeaveRoom:
            status = service.LeaveRoom(mServiceClient);
            break;
        case Op::SetMemberProperties:
            status = service.SetMemberProperties(mServiceClient, request.mProperties);
            break;
        case Op::SetRoomProperties:
            status = service.SetRoomProperties(mServiceClient, request.mProperties);
            break;
        case Op::SetRoomVisible:
            status = service.SetRoomVisible(mServiceClient, request.mFlag);
            break;
        case Op::SetRoomOpen:
            status = service.SetRoomOpen(mServiceClient, request.mFlag);
            break;
        case Op::SetMasterClient:
            status = service.SetMasterClient(mServiceClient, request.mActor);
            break;
        case Op::Call:
            status = service.SendCall(mServiceClient, request.mCallName, request.mArguments, request.mTarget);
            // The match begins only once the service has accepted the call. If BeginMatch is then
            // refused, the call is not taken back.
            if (status && request.mBeginsMatch) {
                status = service.BeginMatch(mServiceClient);
            }
            break;
        case Op::Rejoin:
            status =
                service.Rejoin(mServiceClient, request.mRoomName, request.mToken, request.mAfterSequence);
            break;
        case Op::Watch:
            status = service.Watch(mServiceClient, request.mRoomName);
            break;
        case Op::ListMatches: {
            Platform::Result<std::vector<Rooms::RoomInfo>> matches = service.ListMatches(mServiceClient);
            status = matches.ToStatus();
            // A refusal leaves the list from the last successful answer in place.
            if (matches) {
                mMatches = matches.Value();
            }
            break;
        }
        case Op::ListSpectators: {
            Platform::Result<std::vector<std::string>> spectators = service.ListSpectators(mServiceClient);
            status = spectators.ToStatus();
            if (spectators) {
                mSpectators = spectators.Value();
            }
            break;
        }
        case Op::Disconnect:
            status = service.Disconnect(mServiceClient);
            // Zeroed whatever the status, so that Queue drops later requests until the next
            // Connect.
            mServiceClient = 0;
            break;
        // A room in this process has no host to count desyncs.
        case Op::ListRooms:
        case Op::Ping:
        case Op::ReportDesync:
            break;
    }
    if (!status) {
        DebugLog::Write(LogCategory::Network, "the room service refused a request: " + status.Message());
    }
}

// Drops the room held so far and starts a new session. With a service the outcome is known on
// return; with a link, Ok means only that the link was opened and the request handed over, and
// mConnected turns true later with JoinedLobby. mTicket is left alone, so a following Rejoin can
// still compare tokens with it.
Platform::Status RoomClient::Connect(const std::string& nickname) {
    if (mService != nullptr) {
        mOwnRoom.reset();
        mRoom.reset();
        mSpectating = false;
        mCatchingUp = false;
        mPendingEntry.reset();
        mConnected = false;
        mLeaving = false;
        // The former client is given back first, and the id has to be 0 before the new request,
        // since the result below is judged by it.
        if (mServiceClient != 0) {
            (void)mService->Disconnect(mServiceClient);
            mServiceClient = 0;
        }
        Request connect = Make(Request::Op::Connect);
        connect.mVersion = mSettings.mGameVersion;
        connect.mNickname = nickname;
        ApplyToService(connect);
        return mServiceClient != 0 ? Platform::Status::Ok()
                                   : Platform::Status::Error("the room service refused the connection");
    }
    // Parsed before anything is reset, so an address that does not parse leaves the current room
    // and link as they were.
    Platform::Result<ServerUrl> url = ServerUrl::Parse(mSettings.mServerUrl);
    if (!url) {
        return url.ToStatus();
    }
    mOwnRoom.reset();
    mRoom.reset();
    mSpectating = false;
    mCatchingUp = false;
    mPendingEntry.reset();
    // Texts meant for the old link would otherwise go out on the new one ahead of its Connect
    // request.
    mOutgoing.clear();
    mConnected = false;
    mReachable = false;
    mLeaving = false;
    // Replaces and destroys the previous link, so later Pumps take events from the new one alone.
    mLink = std::make_unique<WebSocketLink>(mSettings.mLink);
    if (Platform::Status opened = mLink->Open(url.Value()); !opened) {
        mLink.reset();
        return opened;
    }
    // Kept for FollowRedirect, which has to connect to a second server under the same name.
    mNickname = nickname;
    mRedirecting = false;
    Request connect = Make(Request::Op::Connect);
    connect.mVersion = mSettings.mGameVersion;
    connect.mNickname = nickname;
    Queue(connect);
    // Handed to the link without waiting for its Opened event, which is applied in a later Pump.
    SendOutgoingNow();
    return Platform::Status::Ok();
}

// The one way from the public methods to either online backend. A service gets the request at
// once; for a link it is encoded now and waits for SendOutgoingNow. With no link, or with a
// service but no client id, the request is dropped without a word.
void RoomClient::Queue(const Request& request) {
    if (mService != nullptr) {
        if (mServiceClient != 0) {
            ApplyToService(request);
        }
        return;
    }
    if (mLink) {
        mOutgoing.push_back(Protocol::EncodeRequest(request));
    }
}

void RoomClient::SendOutgoingNow() {
    if (!mLink) {
        // Without a link the waiting texts are dropped, not saved for a later one.
        mOutgoing.clear();
        return;
    }
    for (std::string& text : mOutgoing) {
        mLink->Send(std::move(text));
    }
    // The strings were moved from, so they must go before the next Pump or they would be sent
    // again in whatever state the move left them.
    mOutgoing.clear();
}

void RoomClient::Disconnect() {
    // Leaving on purpose gives the seat up: the server forgets its token.
    mTicket.reset();
    if (mService != nullptr) {
        if (mServiceClient != 0) {
            mLeaving = true;
            ApplyToService(Make(Request::Op::Disconnect));
        }
        return;
    }
    if (!mLink) {
        return;
    }
    // Set before the link closes, so that ApplyLink does not report the coming Closed event as a
    // lost connection. Connect clears it again.
    mLeaving = true;
    Queue(Make(Request::Op::Disconnect));
    // The request has to reach the link before Close; the next Pump would be too late.
    SendOutgoingNow();
    mLink->Close();
}

void RoomClient::SetNickname(const std::string& nickname) {
    if (mOwnRoom) {
        (void)mOwnRoom->SetNickname(nickname);
        return;
    }
    mNickname = nickname;
    Request request = Make(Request::Op::SetNickname);
    request.mNickname = nickname;
    Queue(request);
}

// The outcome is not returned: it reaches the listener as an event, such as CreatedRoom or
// CreateRoomFailed.
void RoomClient::CreateRoom(const Rooms::RoomOptions& options) {
    Request request = Make(Request::Op::CreateRoom);
    request.mOptions = options;
    Queue(request);
}

void RoomClient::JoinRoom(const std::string& name) {
    mJoinWasRandom = false;
    Request request = Make(Request::Op::JoinRoom);
    request.mRoomName = name;
    Queue(request);
}

void RoomClient::JoinRandomRoom(const Rooms::RandomJoinFilter& filter) {
    // After a redirect the join is repeated by room name, so a refusal comes back as
    // JoinRoomFailed. This flag lets OnRoomEvent turn that into the JoinRandomFailed the flow
    // expects.
    mJoinWasRandom = true;
    Request request = Make(Request::Op::JoinRandomRoom);
    request.mFilter = filter;
    Queue(request);
}

void RoomClient::LeaveRoom() {
    // Given up at once and not when LeftRoom arrives, so the seat cannot be asked for again with a
    // ticket kept here.
    mTicket.reset();
    if (mOwnRoom) {
        (void)mOwnRoom->Leave();
        return;
    }
    Queue(Make(Request::Op::LeaveRoom));
}

void RoomClient::SetMemberProperties(const Rooms::PropertyTable& changes) {
    if (mOwnRoom) {
        (void)mOwnRoom->SetMemberProperties(changes);
        return;
    }
    Request request = Make(Request::Op::SetMemberProperties);
    request.mProperties = changes;
    Queue(request);
}

void RoomClient::SetRoomProperties(const Rooms::PropertyTable& changes) {
    if (mOwnRoom) {
        (void)mOwnRoom->SetRoomProperties(changes);
        return;
    }
    Request request = Make(Request::Op::SetRoomProperties);
    request.mProperties = changes;
    Queue(request);
}

void RoomClient::SetRoomVisible(bool visible) {
    Request request = Make(Request::Op::SetRoomVisible);
    request.mFlag = visible;
    Queue(request);
}

void RoomClient::SetRoomOpen(bool open) {
    Request request = Make(Request::Op::SetRoomOpen);
    request.mFlag = open;
    Queue(request);
}

void RoomClient::ReportDesync(int callCount) {
    Request request = Make(Request::Op::ReportDesync);
    request.mCallCount = callCount;
    Queue(request);
}

void RoomClient::SetMasterClient(int actor) {
    Request request = Make(Request::Op::SetMasterClient);
    request.mActor = actor;
    Queue(request);
}

void RoomClient::SendCall(const std::string& name, const std::vector<Rooms::Value>& arguments,
                          Rooms::CallTarget target) {
    if (mOwnRoom) {
        if (Platform::Status sent = mOwnRoom->SendCall(name, arguments, target); !sent) {
            DebugLog::Write(LogCategory::Network, "the local room refused " + name + ": " + sent.Message());
        }
        return;
    }
    Request request = Make(Request::Op::Call);
    request.mCallName = name;
    request.mArguments = arguments;
    request.mTarget = target;
    Queue(request);
}

// Carries the call and the start of the match in one request, so no other request can come between
// the two. A local room has no separate start and gets a plain call to all.
void RoomClient::SendCallBeginningMatch(const std::string& name, const std::vector<Rooms::Value>& arguments) {
    if (mOwnRoom) {
        SendCall(name, arguments, Rooms::CallTarget::All());
        return;
    }
    Request request = Make(Request::Op::Call);
    request.mCallName = name;
    request.mArguments = arguments;
    request.mTarget = Rooms::CallTarget::All();
    request.mBeginsMatch = true;
    Queue(request);
}

void RoomClient::Rejoin(const RejoinTicket& ticket, std::uint64_t afterSequence) {
    mJoinWasRandom = false;
    // Must be read before mTicket is overwritten. The same token means that this very client held
    // the seat, so its calls to others already ran here and ReplayToNetwork skips them. A newly
    // built client has no ticket, gets false and has them replayed.
    mOwnCallsRanHere = mTicket && mTicket->mToken == ticket.mToken;
    mTicket = ticket;
    Request request = Make(Request::Op::Rejoin);
    request.mRoomName = ticket.mRoomName;
    request.mToken = ticket.mToken;
    request.mAfterSequence = afterSequence;
    // Kept whole because the server may answer with a redirect, after which FollowRedirect repeats
    // it on the new link. Rejoined or RejoinFailed clears it.
    mPendingEntry = request;
    Queue(request);
}

void RoomClient::Watch(const std::string& roomName) {
    mJoinWasRandom = false;
    Request request = Make(Request::Op::Watch);
    request.mRoomName = roomName;
    // Only one entry can wait for its answer, so this replaces a Rejoin that is still open.
    mPendingEntry = request;
    Queue(request);
}

// The answer lands in mMatches, at once with a service or with a MatchList message in a later
// Pump. Until then the previous list stands.
void RoomClient::ListMatches() {
    Queue(Make(Request::Op::ListMatches));
}

void RoomClient::ListSpectators() {
    Queue(Make(Request::Op::ListSpectators));
}

// Changes mLobby only over a link, through the RoomList message; ApplyToService does nothing for
// it.
void RoomClient::ListRooms() {
    Queue(Make(Request::Op::ListRooms));
}

void RoomClient::SendCall(const WireCall& call, bool toOthersOnly) {
    SendCall(call.mName, call.mArguments,
             toOthersOnly ? Rooms::CallTarget::Others() : Rooms::CallTarget::All());
}

// Sends first, so requests made since the last call leave before new events are applied. Returns
// the number of link events plus what the local room reports. An in-process service is not pumped
// here.
std::size_t RoomClient::Pump() {
    SendOutgoingNow();
    std::size_t applied = 0;
    if (mLink) {
        // Taken as one batch: what arrives while this frame applies it waits for the next frame.
        for (const LinkEvent& event : mLink->TakeEvents()) {
            ApplyLink(event);
            ++applied;
        }
    }
    if (mOwnRoom) {
        applied += mOwnRoom->Pump();
    }
    return applied;
}

void RoomClient::ApplyLink(const LinkEvent& event) {
    switch (event.mKind) {
        case LinkEvent::Kind::Opened:
            // Reachable says just that the link is open; mConnected waits for the server's
            // JoinedLobby.
            mReachable = true;
            return;
        case LinkEvent::Kind::Closed: {
            mReachable = false;
            // Offline, the room is this device's own; the server's link closing changes nothing.
            if (mOwnRoom) {
                return;
            }
            // The room goes but mTicket stays, so the seat can still be asked for with Rejoin on a
            // new link.
            mConnected = false;
            mRoom.reset();
            // The link is done; a reconnect makes a new one.
            if (!mLeaving) {
                Rooms::RoomEvent lost;
                lost.mKind = Kind::ConnectionLost;
                lost.mReason = event.mText;
                if (mListener != nullptr) {
                    mListener->OnRoomEvent(lost);
                }
            }
            return;
        }
        case LinkEvent::Kind::Message:
            break;
    }
    std::optional<Protocol::ServerMessage> message = Protocol::DecodeServerMessage(event.mText);
    if (!message) {
        DebugLog::Write(LogCategory::Network, "ignored a message the protocol does not know: " + event.mText);
        return;
    }
    switch (message->mKind) {
        case Protocol::ServerMessage::Kind::Event:
            OnRoomEvent(message->mEvent);
            break;
        case Protocol::ServerMessage::Kind::Error:
            DebugLog::Write(LogCategory::Network, "the room server refused " + message->mOp + ": " +
                                                      std::string(Protocol::NameOf(message->mCode)) + ", " +
                                                      message->mMessage);
            // A refusal changes no room state and goes to this optional callback, not to the
            // listener.
            if (mOnError) {
                mOnError(*message);
            }
            break;
        case Protocol::ServerMessage::Kind::Closing:
            // Only noted here; the state changes when the link's own Closed event arrives.
            DebugLog::Write(LogCategory::Network, "the room server is closing: " + message->mMessage);
            break;
        case Protocol::ServerMessage::Kind::RoomList:
            mLobby = message->mRooms;
            break;
        case Protocol::ServerMessage::Kind::MatchList:
            mMatches = message->mRooms;
            break;
        case Protocol::ServerMessage::Kind::SpectatorList:
            mSpectators = message->mSpectators;
            break;
        case Protocol::ServerMessage::Kind::Pong:
            break;
        case Protocol::ServerMessage::Kind::Redirect:
            FollowRedirect(message->mRedirect);
            break;
    }
}

// Moves the session to the server that holds the room: a new link, a new Connect, then the entry
// once more, all sent together. On success the listener is not told of the move.
void RoomClient::FollowRedirect(const Protocol::Redirect& redirect) {
    Platform::Result<ServerUrl> url = ServerUrl::Parse(redirect.mAddress);
    // The old link is destroyed even if the new address proves unusable; the failure path then
    // leaves the client without a link until the next Connect.
    mLink = std::make_unique<WebSocketLink>(mSettings.mLink);
    if (!url || !mLink->Open(url.Value())) {
        // Treated as a lost connection, so the flow shows what it shows when the server goes away.
        mLink.reset();
        mConnected = false;
        mRedirecting = false;
        Rooms::RoomEvent lost;
        lost.mKind = Kind::ConnectionLost;
        lost.mReason = "cannot reach the room's server " + redirect.mAddress;
        if (mListener != nullptr) {
            mListener->OnRoomEvent(lost);
        }
        return;
    }
    DebugLog::Write(LogCategory::Network, "the room " + redirect.mRoomName + " is on " + redirect.mAddress);
    // Requests encoded for the first server must not reach the second one, least of all ahead of
    // Connect.
    mOutgoing.clear();
    mRedirecting = true;
    Request connect = Make(Request::Op::Connect);
    connect.mVersion = mSettings.mGameVersion;
    connect.mNickname = mNickname;
    Queue(connect);
    // With no reservation and an entry waiting, that Rejoin or Watch is repeated unchanged, token
    // and sequence included. In the other cases the room is joined by name, and the reservation is
    // passed along.
    if (redirect.mReservation.empty() && mPendingEntry) {
        Queue(*mPendingEntry);
    } else {
        Request join = Make(Request::Op::JoinRoom);
        join.mRoomName = redirect.mRoomName;
        join.mReservation = redirect.mReservation;
        Queue(join);
    }
    SendOutgoingNow();
}

// Only actors present in mRoom have a seat. With members 4, 7 and 9 and no pinned seats, actor 7
// has seat 1 and would move to seat 0 if 4 left. With pinned seats it stays at 1, and a member who
// came after the pinning has none.
std::optional<int> RoomClient::SeatOf(int actor) const {
    if (!mRoom) {
        return std::nullopt;
    }
    const auto& members = mRoom->mMembers;
    const auto member = std::find_if(members.begin(), members.end(),
                                     [actor](const Rooms::Member& m) { return m.mActor == actor; });
    if (member == members.end()) {
        return std::nullopt;
    }
    if (mFixedSeats) {
        const auto seat = mFixedSeats->find(actor);
        return seat != mFixedSeats->end() ? std::optional<int>(seat->second) : std::nullopt;
    }
    return static_cast<int>(member - members.begin());
}

std::optional<double> RoomClient::StampOf(const Rooms::RoomEvent& call) const {
    if (IsOffline() || !call.mTimeMs) {
        return std::nullopt;
    }
    // Milliseconds become seconds and are then scaled to game time: 2500 ms at a factor of 2 gives
    // 5.0.
    return static_cast<double>(*call.mTimeMs) / 1000.0 * mSettings.mGameSecondsPerServerSecond;
}

void RoomClient::FixSeats() {
    // Cleared first so that SeatOf counts by list position. With old pins in force, a member who
    // came later would have no seat, and the dereference below relies on there being one.
    mFixedSeats.reset();
    std::map<int, int> seats;
    if (mRoom) {
        for (const Rooms::Member& member : mRoom->mMembers) {
            seats[member.mActor] = *SeatOf(member.mActor);
        }
    }
    mFixedSeats = std::move(seats);
}

// The inverse of SeatOf, which it asks for each member, so pinned seats are honoured. Returns null
// for a seat whose member has left. The pointer leads into mRoom's member list and is good only
// until that list or the room changes.
const Rooms::Member* RoomClient::MemberAtSeat(int seat) const {
    if (!mRoom) {
        return nullptr;
    }
    for (const Rooms::Member& member : mRoom->mMembers) {
        // An actor without a seat gives an empty optional, which equals no number.
        if (SeatOf(member.mActor) == seat) {
            return &member;
        }
    }
    return nullptr;
}

void RoomClient::OnRoomEvent(const Rooms::RoomEvent& incoming) {
    // A copy, because the kind may be changed below before the listener sees the event.
    Rooms::RoomEvent event = incoming;
    if (mRedirecting) {
        // The second node's lobby is a step of the join the flow already asked for, not news to it; a
        // refused join answers the flow's request in the form it asked (random or by name).
        if (event.mKind == Kind::JoinedLobby) {
            return;
        }
        if (event.mKind == Kind::JoinRoomFailed && mJoinWasRandom) {
            event.mKind = Kind::JoinRandomFailed;
        }
        // These kinds settle the entry that the redirect repeated; from here on a JoinedLobby is
        // passed on again.
        if (event.mKind == Kind::JoinedRoom || event.mKind == Kind::JoinRandomFailed ||
            event.mKind == Kind::JoinRoomFailed || event.mKind == Kind::Rejoined ||
            event.mKind == Kind::RejoinFailed || event.mKind == Kind::Watching ||
            event.mKind == Kind::WatchFailed) {
            mRedirecting = false;
        }
    }
    // Does not fall here: once 40 is reached, an event numbered 12 leaves it at 40.
    mLastSequence = std::max(mLastSequence, event.mSequence);
    if (event.mReplayed) {
        // History for the game's catch-up: the room state that came with Rejoined or Watching is already
        // the room as it is now.
        ReplayToNetwork(event);
        if (mListener != nullptr) {
            mListener->OnRoomEvent(event);
        }
        return;
    }
    // The seat is read before the event changes the room: a departed member is still in it here.
    const std::optional<int> seat = SeatOf(event.mActor);
    switch (event.mKind) {
        case Kind::JoinedLobby:
            mConnected = true;
            break;
        case Kind::JoinedRoom:
            mRoom = event.mRoom;
            // Seats pinned for a former room's actors must not apply to the members of this one.
            mFixedSeats.reset();
            mSpectating = false;
            // Assigned outright, because the maximum taken above would let 40 from a former room
            // outlast a 3 in this one.
            mLastSequence = event.mSequence;
            if (!event.mToken.empty()) {
                mTicket = RejoinTicket{event.mRoomName, event.mToken};
            } else {
                // A ticket from an earlier room must not survive into a room that gave no token.
                mTicket.reset();
            }
            break;
        case Kind::LeftRoom:
            mRoom.reset();
            mTicket.reset();
            mSpectating = false;
            break;
        case Kind::Rejoined:
        case Kind::Watching:
            mPendingEntry.reset();
            mSpectating = event.mKind == Kind::Watching;
            // Holds until CaughtUp; meanwhile CarriesCalls answers false for a client with a
            // ticket.
            mCatchingUp = true;
            TakeRoomState(event.mRoom);
            break;
        case Kind::CaughtUp:
            mCatchingUp = false;
            break;
        case Kind::RejoinFailed:
            mPendingEntry.reset();
            // A seat held by a live connection may be free once the server notices the old one is gone.
            if (event.mRefusal != Rooms::RoomEvent::Refusal::TokenInUse &&
                event.mRefusal != Rooms::RoomEvent::Refusal::None) {
                mTicket.reset();
            }
            break;
        case Kind::WatchFailed:
            mPendingEntry.reset();
            break;
        case Kind::MemberAway:
        case Kind::MemberBack:
            if (mRoom) {
                for (Rooms::Member& member : mRoom->mMembers) {
                    if (member.mActor == event.mActor) {
                        // An away member stays in the list and so keeps its seat; only MemberLeft
                        // removes it.
                        member.mAway = event.mKind == Kind::MemberAway;
                    }
                }
            }
            break;
        case Kind::MemberEntered:
            if (mRoom) {
                // Added at the end, so the positions that serve as unpinned seats do not shift for
                // those already there.
                mRoom->mMembers.push_back(event.mMember);
            }
            break;
        case Kind::MemberLeft:
            if (mRoom) {
                // Without pinned seats, everyone behind the departed member moves down a seat
                // here.
                std::erase_if(mRoom->mMembers, [&event](const Rooms::Member& member) {
                    return member.mActor == event.mActor;
                });
            }
            if (mNetwork != nullptr && seat) {
                mNetwork->OnMemberLeft(*seat);
            }
            break;
        case Kind::MasterClientSwitched:
            if (mRoom) {
                mRoom->mMasterActor = event.mActor;
            }
            // An actor without a seat is still recorded as master above, but the network is not
            // told.
            if (mNetwork != nullptr && seat) {
                mNetwork->OnMasterSeatChanged(*seat);
            }
            break;
        case Kind::NicknameChanged:
        case Kind::MemberPropertiesChanged:
            if (mRoom) {
                for (Rooms::Member& member : mRoom->mMembers) {
                    if (member.mActor != event.mActor) {
                        continue;
                    }
                    if (event.mKind == Kind::NicknameChanged) {
                        member.mNickname = event.mMember.mNickname;
                    }
                    // Merged key by key: a key the event does not name keeps its value. The room's
                    // own properties are treated the same way below.
                    for (const auto& [key, value] : event.mProperties) {
                        member.mProperties[key] = value;
                    }
                }
            }
            // This only compares and logs. An actor at seat 1 that publishes 1 passes quietly,
            // while 2, or a value that is not an int, is logged; in neither case does SeatOf
            // change its answer.
            if (auto published = event.mProperties.find("PlayerID"); published != event.mProperties.end()) {
                const int* number = std::get_if<int>(&published->second);
                if (number == nullptr || !seat || *number != *seat) {
                    // Every device ignores it alike: a seat is never taken from what its member says.
                    DebugLog::Write(LogCategory::Network,
                                    "ignored the seat that actor " + std::to_string(event.mActor) +
                                        " published for itself; its seat is " +
                                        (seat ? std::to_string(*seat) : std::string("none")));
                }
            }
            break;
        case Kind::RoomPropertiesChanged:
            if (mRoom) {
                for (const auto& [key, value] : event.mProperties) {
                    mRoom->mProperties[key] = value;
                }
            }
            break;
        case Kind::RoomOptionsChanged:
            if (mRoom) {
                mRoom->mVisible = event.mVisible;
                mRoom->mOpen = event.mOpen;
            }
            break;
        case Kind::CallReceived:
            // The room flow's own calls (seats, profiles, the start) are the listener's alone.
            if (mNetwork != nullptr && !IsRoomFlowCall(event.mCallName)) {
                // A sender without a seat does not stop the call; the network gets it with an
                // empty seat.
                mNetwork->OnCallReceived(WireCall{event.mCallName, event.mArguments}, seat, StampOf(event));
            }
            break;
        case Kind::Disconnected:
        case Kind::ConnectionLost:
            mConnected = false;
            mCatchingUp = false;
            mRoom.reset();
            break;
        // News for the listener only. After CreatedRoom the room itself is taken from JoinedRoom.
        case Kind::CreatedRoom:
        case Kind::CreateRoomFailed:
        case Kind::JoinRoomFailed:
        case Kind::JoinRandomFailed:
            break;
    }
    // Comes last, so a listener that asks this client about the room finds the event already
    // applied.
    if (mListener != nullptr) {
        mListener->OnRoomEvent(event);
    }
}

// Hands past events to the network without touching mRoom. Nothing is passed on unless seats are
// pinned, as TakeRoomState does for a running match.
void RoomClient::ReplayToNetwork(const Rooms::RoomEvent& event) {
    if (mNetwork == nullptr || !mFixedSeats) {
        return;
    }
    // Looked up directly and not through SeatOf, which knows only present members: an actor who
    // has since left still needs the seat it had when it acted.
    const auto found = mFixedSeats->find(event.mActor);
    const std::optional<int> seat =
        found != mFixedSeats->end() ? std::optional<int>(found->second) : std::nullopt;
    switch (event.mKind) {
        case Kind::CallReceived: {
            // Skips this client's own calls to others if they ran here before the connection
            // broke, since a replay would run them a second time. Its own calls to all are still
            // replayed.
            const bool ranHere =
                event.mToOthers && mOwnCallsRanHere && mRoom && event.mActor == mRoom->mLocalActor;
            if (!ranHere && !IsRoomFlowCall(event.mCallName)) {
                mNetwork->OnCallReceived(WireCall{event.mCallName, event.mArguments}, seat, StampOf(event));
            }
            break;
        }
        case Kind::MemberLeft:
            if (seat) {
                mNetwork->OnMemberLeft(*seat);
            }
            break;
        case Kind::MasterClientSwitched:
            if (seat) {
                mNetwork->OnMasterSeatChanged(*seat);
            }
            break;
        default:
            break;
    }
}

// True for a local room, and also without a ticket, even if there is no room. With a ticket it
// takes a room that has caught up: after a lost link the answer is false until Rejoined and then
// CaughtUp arrive.
bool RoomClient::CarriesCalls() const {
    return mOwnRoom != nullptr || !mTicket || (mRoom.has_value() && !mCatchingUp);
}

bool RoomClient::IsMasterClient() const {
    if (mOwnRoom) {
        return mOwnRoom->IsMasterClient();
    }
    // The test for 0 keeps two unset actors, 0 and 0, from passing as a match.
    return mRoom && mRoom->mLocalActor != 0 && mRoom->mMasterActor == mRoom->mLocalActor;
}

void RoomClient::TakeRoomState(const Rooms::RoomState& state) {
    mRoom = state;
    mFixedSeats.reset();
    // A running match brings its own seats: mMatchActors of 4, 7, 9 pins actor 7 to seat 1 even if
    // 4 is no longer a member. Without one, seats follow the list again.
    if (state.mMatchRunning) {
        std::map<int, int> seats;
        for (std::size_t seat = 0; seat < state.mMatchActors.size(); ++seat) {
            seats[state.mMatchActors[seat]] = static_cast<int>(seat);
        }
        mFixedSeats = std::move(seats);
    }
}

// An empty seat, a missing key and a value of another type all give an empty result; a number is
// not converted to text.
std::optional<std::string> RoomClient::StringProperty(int seat, const char* key) const {
    const Rooms::Member* member = MemberAtSeat(seat);
    if (member == nullptr) {
        return std::nullopt;
    }
    auto found = member->mProperties.find(key);
    if (found == member->mProperties.end()) {
        return std::nullopt;
    }
    if (const std::string* text = std::get_if<std::string>(&found->second)) {
        return *text;
    }
    return std::nullopt;
}

std::optional<std::string> RoomClient::MemberName(int seat) const {
    return StringProperty(seat, "Name");
}

std::optional<std::string> RoomClient::MemberPicture(int seat) const {
    return StringProperty(seat, "PictureID");
}

// Asks for the master role to pass to the first listed member with a higher actor than this
// client's, or else to the front of the list. With members 2, 5, 8, actor 5 hands it to 8, and 8
// hands it to 2. Does nothing offline or with fewer than two members.
void RoomClient::HandMasterToNext() {
    if (!mRoom || mOwnRoom || mRoom->mMembers.size() < 2) {
        return;
    }
    const Rooms::Member* next = nullptr;
    for (const Rooms::Member& member : mRoom->mMembers) {
        if (member.mActor > mRoom->mLocalActor) {
            next = &member;
            break;
        }
    }
    if (next == nullptr) {
        next = &mRoom->mMembers.front();
    }
    SetMasterClient(next->mActor);
    // Sent now, so the request is with the link even if no further Pump follows.
    SendOutgoingNow();
}

void RoomClient::SetOfflineMode() {
    if (mOwnRoom) {
        return;
    }
    // Runs while mOwnRoom is still empty, so that the server or service is told to end the session
    // before the local room takes over.
    Disconnect();
    // Cleared before Join, so nothing of the server's room is left in the offline one.
    mRoom.reset();
    mOwnRoom = std::make_unique<Rooms::LocalRoom>(*this);
    // mOwnRoom is kept even if this fails, so calls go on to the local room until a Connect resets
    // it.
    if (Platform::Status joined = mOwnRoom->Join(); !joined) {
        DebugLog::Write(LogCategory::Network, "cannot join the local room: " + joined.Message());
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
