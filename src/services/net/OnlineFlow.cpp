/*
 * Leads a device from the search for players into an online match and through a dropped
 * connection. The client's events arrive in OnRoomEvent: the lobby leads to a room, a room to a
 * seat, and a full room or a run-out wait to the start call, on which OnlineMatchFound builds the
 * match. Before the match, seats shift as members leave; at the start they are fixed. While
 * mReconnect is set, events go to OnReconnectEvent instead, until the device has caught up or
 * gives up. Scheduled steps check the room again when they run, since it may have changed since.
 */
#include "services/net/OnlineFlow.h"

#include <algorithm>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/DebugLog.h"
#include "platform/HexText.h"
#include "platform/PersistentFiles.h"
#include "rules/Board.h"
#include "rules/TimeController.h"
#include "rules/VantoraConstants.h"
#include "services/profile/LocalPlayerProfile.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using Platform::DebugLog;
using Platform::LogCategory;
using Kind = Rooms::RoomEvent::Kind;
using Rooms::CallTarget;

// Calls are matched by these names in OnCall, so devices in one room have to agree on them, as on
// the property names below.
constexpr const char* kSharePlayerInfo = "SharePlayerInfo";
constexpr const char* kFetchAllPlayers = "FetchAllPlayers";
constexpr const char* kStartMatch = "StartMatch";
constexpr const char* kShareFakePlayerInfo = "ShareFakePlayerInfo";
// The room properties that carry the lengths of its turns and bids, in whole seconds.
constexpr const char* kTurnSecondsProperty = "turnseconds";
constexpr const char* kBidSecondsProperty = "bidseconds";
constexpr const char* kGameSpeedProperty = "gamespeed";

// The argument at place k, or null when there are too few arguments or it has another type. Calls
// come from other devices, so neither can be taken for granted.
template <class T>
const T* ArgumentAt(const Rooms::RoomEvent& event, std::size_t k) {
    return k < event.mArguments.size() ? std::get_if<T>(&event.mArguments[k]) : nullptr;
}

// The member's property under that key, or null when it is missing or holds another type.
template <class T>
const T* Property(const Rooms::Member& member, const char* key) {
    auto found = member.mProperties.find(key);
    return found == member.mProperties.end() ? nullptr : std::get_if<T>(&found->second);
}

// Seats count from 0 and nicknames from 1: seat 0 is "Player1".
std::string Nickname(int seat) {
    return "Player" + std::to_string(seat + 1);
}

void Log(const std::string& text) {
    DebugLog::Write(LogCategory::Network, text);
}

}  // namespace

OnlineFlow::OnlineFlow(RoomClient& client, Platform::Scheduler& scheduler, OnlineScreens& screens,
                       std::uint64_t seed)
    : mClient(&client), mScheduler(&scheduler), mScreens(&screens), mRandom(seed) {
    for (FakePlayerData& entry : mFakePlayersData) {
        entry.id = std::to_string(mRandom.Next(0, 20));
    }
    mMatchmaker.SetOnExceededTime([this] { OnExceededTimeToFindPlayers(); });
    mClient->SetListener(this);
}

// The scheduled steps and the client's listener point to this object, so they are cancelled and
// detached before it goes.
OnlineFlow::~OnlineFlow() {
    if (mReconnect) {
        mReconnect->mAttempt.Cancel();
    }
    mTimerFrames.Cancel();
    mFetchCall.Cancel();
    mStartCall.Cancel();
    mClient->SetListener(nullptr);
}

// Zero when the device is in no room.
int OnlineFlow::MemberCount() const {
    return mClient->Room() ? static_cast<int>(mClient->Room()->mMembers.size()) : 0;
}

// The picture that can be shown at once. A guest's id is a picture number kept as text; one that
// is no number reads as 0.
std::string OnlineFlow::Picture(const std::string& mode, const std::string& id) const {
    if (mode == "Facebook") {
        // The picture arrives by download; the seat keeps the default avatar until then.
        return LocalPlayerProfile::kDefaultAvatar;
    }
    return LocalPlayerProfile::GuestPicture(std::atoi(id.c_str()));
}

// Written into a room by the device that creates it, so that the whole room plays at its pace. The
// lengths are integers and the speed is a text, the types that RoomTimerLengths and RoomGameSpeed
// look for.
Rooms::PropertyTable OnlineFlow::PacingProperties() const {
    return {{kTurnSecondsProperty, mTimerLengths.mTurnSeconds},
            {kBidSecondsProperty, mTimerLengths.mBidSeconds},
            {kGameSpeedProperty, std::string(NameOf(mGameSpeed))}};
}

// The room's lengths count over this device's own, which serve only offline or outside a room. A
// property that is missing or no integer is passed on as empty, and TimerLengths::Checked decides
// what to make of it.
TimerLengths OnlineFlow::RoomTimerLengths() const {
    if (!mClient->Room() || mClient->IsOffline()) {
        return mTimerLengths;
    }
    const Rooms::PropertyTable& properties = mClient->Room()->mProperties;
    const auto seconds = [&properties](const char* key) -> std::optional<int> {
        const auto found = properties.find(key);
        const int* value = found == properties.end() ? nullptr : std::get_if<int>(&found->second);
        return value != nullptr ? std::optional<int>(*value) : std::nullopt;
    };
    return TimerLengths::Checked(seconds(kTurnSecondsProperty), seconds(kBidSecondsProperty));
}

GameSpeed OnlineFlow::RoomGameSpeed() const {
    if (!mClient->Room() || mClient->IsOffline()) {
        return mGameSpeed;
    }
    // A room that names no speed, or something else, plays at normal speed.
    const Rooms::PropertyTable& properties = mClient->Room()->mProperties;
    const auto found = properties.find(kGameSpeedProperty);
    const std::string* name = found == properties.end() ? nullptr : std::get_if<std::string>(&found->second);
    return name != nullptr ? GameSpeedNamed(*name).value_or(GameSpeed::Normal) : GameSpeed::Normal;
}

// Fills a seat of the table that OnlineMatchFound later hands to the match. It does not check the
// seat: both callers compare it with the table's size first.
void OnlineFlow::GetPhoto(int seat, const std::string& name, const std::string& mode, const std::string& id) {
    // This device shows its own picture already.
    const bool download = mode == "Facebook" && seat != mLocalID;
    // The account id is kept only when a download follows, for FetchFacebookPicture to compare
    // once the picture arrives.
    mNetworkPlayers[static_cast<std::size_t>(seat)] =
        SeatProfile{name, Picture(mode, id), download ? id : ""};
    if (download) {
        FetchFacebookPicture(seat, id);
    }
}

void OnlineFlow::FetchFacebookPicture(int seat, const std::string& fbid) {
    if (mPictures == nullptr) {
        return;
    }
    // The download may end after this object is gone. The weak pointer lets the callback find that
    // out before it touches any member.
    std::weak_ptr<bool> alive = mAlive;
    mPictures->Fetch(fbid, PictureFetch::kSeatPixels, [this, alive, seat, fbid](const std::string& picture) {
        if (alive.expired()) {
            return;
        }
        std::optional<SeatProfile>& profile = mNetworkPlayers[static_cast<std::size_t>(seat)];
        // The seat may have been given to somebody else meanwhile.
        if (!profile || profile->mAccount != fbid) {
            return;
        }
        profile->mPicture = picture;
        // Before the match the table is enough, since the start copies the picture from it. Once a
        // match exists, its player and view need the picture as well.
        if (mGame != nullptr && seat < mGame->mPlayerCount && seat != mGame->GetLocalID()) {
            Player& player = mGame->PlayerAt(seat);
            player.mPicture = picture;
            mGame->mPorts.mGameView->SetPlayerName(seat, player.mName, picture);
        }
    });
}

// Shows a player in the search screen's slots, at first with the picture at hand and later, for a
// Facebook player, with the downloaded one. The seat table is left alone.
void OnlineFlow::ShowFoundPlayer(int seat, const std::string& name, const std::string& mode,
                                 const std::string& id) {
    mMatchmaker.FoundPlayer(mLocalID, name, Picture(mode, id), seat);
    if (mode != "Facebook" || mPictures == nullptr) {
        return;
    }
    std::weak_ptr<bool> alive = mAlive;
    mPictures->Fetch(id, PictureFetch::kProfilePixels, [this, alive, seat, name](const std::string& picture) {
        if (alive.expired() || mGameStarted) {
            return;
        }
        // Worked out again from the present mLocalID, which may have moved down while the picture
        // was loading.
        const int slot = Matchmaker::SlotOf(mLocalID, seat);
        if (slot < 1 || slot > Matchmaker::kRemoteSlots) {
            return;
        }
        // Only while the slot still shows that member.
        const Matchmaker::Slot& shown = mMatchmaker.Slots()[static_cast<std::size_t>(slot - 1)];
        if (!shown.mSearching && shown.mName == (name.empty() ? "Guest" : name)) {
            mMatchmaker.FoundPlayer(mLocalID, name, picture, seat);
        }
    });
}

// The name in the seat table, or nothing for a seat out of range or not filled yet.
std::optional<std::string> OnlineFlow::SeatName(int seat) const {
    if (seat < 0 || static_cast<std::size_t>(seat) >= mNetworkPlayers.size() ||
        !mNetworkPlayers[static_cast<std::size_t>(seat)]) {
        return std::nullopt;
    }
    return mNetworkPlayers[static_cast<std::size_t>(seat)]->mName;
}

// Only a failure to begin connecting is dealt with here; what follows arrives as room events,
// first of all JoinedLobby.
void OnlineFlow::Connect() {
    if (Platform::Status connected = mClient->Connect(); !connected) {
        Log("cannot reach the room server: " + connected.Message());
        OnPreGameDisconnect();
    }
}

// The pending calls are cancelled along with the timer, so that neither runs after the player has
// left.
void OnlineFlow::Disconnect() {
    StopTimer();
    mFetchCall.Cancel();
    mStartCall.Cancel();
    mClient->Disconnect();
}

void OnlineFlow::StartTimer() {
    mMatchmaker.StartFindingMatch();
    // A handler left from an earlier search would count each frame twice and bring the time limit
    // early.
    mTimerFrames.Cancel();
    mTimerFrames =
        mScheduler->EveryFrame([this](double frameSeconds) { mMatchmaker.TimeHandler(frameSeconds); });
}

void OnlineFlow::StopTimer() {
    mMatchmaker.StopFindingMatch();
    mTimerFrames.Cancel();
    mScreens->StopMatchmaking();
}

// Starts the search for a public match of count players, this device included; a game of 4
// therefore shows 3 open places. The screen and the timer come before Connect, because a failed
// connection stops them again.
void OnlineFlow::FindOnlineMatch(int count) {
    if (!Reachable()) {
        mScreens->OnNoInternet();
        return;
    }
    mIsPrivateRoom = false;
    mPlayerCount = count;
    mMatchReady = false;
    mScreens->ShowMatchmaking(count - 1);
    mMatchmaker.LoadFindingMatchProfiles(count - 1, mPlayerProfile.name, mPlayerProfile.photo);
    StartTimer();
    Connect();
}

// Draws the code of a private room but does not connect yet. OnCreatPrivateRoom does that once the
// number of players is chosen, and uses the code drawn here.
bool OnlineFlow::OnCreateRoom() {
    if (!Reachable()) {
        mScreens->OnNoInternet();
        return false;
    }
    // The units digit is drawn first; no digit is ever 0.
    mRoomCode = 0;
    // Draws of 3, 7, 1 and 9 give 3 + 70 + 100 + 9000 = 9173, so the code has four digits.
    for (int place = 1; place <= 1000; place *= 10) {
        mRoomCode += mRandom.Next(1, 10) * place;
    }
    mIsPrivateRoom = true;
    mIsCreateMode = true;
    return true;
}

void OnlineFlow::OnCreatPrivateRoom(int count) {
    mIsPrivateRoom = true;
    mIsCreateMode = true;
    mPlayerCount = count;
    mScreens->OnCreatingPrivateRoom();
    Connect();
}

// The room may have been lost between its creation and this step, so it is checked before the code
// is shown.
void OnlineFlow::OnCreatorJoinRoom() {
    if (!IsInRoom()) {
        Disconnect();
        mScreens->OnLostConnection();
        return;
    }
    mScreens->OnCreatorJoinedRoom(mRoomCode, MemberCount(), mPlayerCount);
}

// The number of players is not known yet: TakeSeat takes it from the room once this device is in.
void OnlineFlow::OnJoinPrivateRoom(int roomCode) {
    if (!Reachable()) {
        mScreens->OnNoInternet();
        return;
    }
    mIsPrivateRoom = true;
    mIsCreateMode = false;
    mRoomCode = roomCode;
    Connect();
    mScreens->OnJoiningPrivateRoom();
}

void OnlineFlow::OnRoomEvent(const Rooms::RoomEvent& event) {
    // While the device is on its way back, the cases below must not run: a lobby would start a new
    // search and a lost connection a second way back.
    if (mReconnect) {
        OnReconnectEvent(event);
        return;
    }
    switch (event.mKind) {
        case Kind::JoinedLobby:
            OnJoinedLobby();
            break;
        // No open room of this size was found, so the device makes one. The player count is set as
        // a property and listed for the lobby, where the filter in OnJoinedLobby looks for it, so
        // the next searcher for the same size can find this room.
        case Kind::JoinRandomFailed: {
            Rooms::RoomOptions options;
            options.mMaxMembers = mPlayerCount;
            options.mProperties = PacingProperties();
            options.mProperties.emplace("playercount", mPlayerCount);
            options.mLobbyProperties = {"playercount"};
            options.mGraceSeconds = mGraceSeconds;
            mClient->CreateRoom(options);
            break;
        }
        case Kind::CreatedRoom:
            if (mIsPrivateRoom) {
                mScreens->OnPrivateRoomCreated(mRoomCode);
            }
            break;
        case Kind::CreateRoomFailed:
            // A random room that cannot be made leaves the wait to the time limit.
            if (mIsPrivateRoom) {
                mScreens->OnPrivateRoomCreationFailed();
            }
            break;
        case Kind::JoinRoomFailed:
            if (mIsPrivateRoom && !mIsCreateMode) {
                mScreens->OnJoinRoomFailed(mRoomCode);
            }
            break;
        case Kind::JoinedRoom:
            TakeSeat();
            break;
        case Kind::MemberEntered:
            OnMemberEntered(event);
            break;
        case Kind::MemberLeft:
            OnMemberLeft(event);
            break;
        case Kind::ConnectionLost:
            OnConnectionLost();
            break;
        case Kind::CallReceived:
            OnCall(event);
            break;
        case Kind::MemberAway:
        case Kind::MemberBack:
            if (const std::optional<int> seat = mClient->SeatOf(event.mActor)) {
                ShowSeatNotice(
                    event.mKind == Kind::MemberAway ? NotificationType::Reconnecting : NotificationType::Back,
                    *seat);
            }
            break;
        default:
            break;
    }
}

// Shown only during a match; before it and after it the notice is dropped.
void OnlineFlow::ShowSeatNotice(NotificationType type, int seat) {
    if (mGame == nullptr || !mGame->IsInGame()) {
        return;
    }
    NotificationDetails details;
    details.type = type;
    details.player1 = seat;
    mGame->mPorts.mGameView->AddNotification(details);
}

// Three ways on from the lobby: a public search asks for any room of the same size, the creator of
// a private room makes one named after its code, and a guest joins the room of that name.
void OnlineFlow::OnJoinedLobby() {
    // A device that has gone offline for its match joins nothing more.
    if (mClient->IsOffline()) {
        return;
    }
    if (!mIsPrivateRoom) {
        Rooms::RandomJoinFilter filter;
        filter.mExpectedProperties = {{"playercount", mPlayerCount}};
        filter.mMaxMembers = mPlayerCount;
        mClient->JoinRandomRoom(filter);
    } else if (mIsCreateMode) {
        Rooms::RoomOptions options;
        options.mName = std::to_string(mRoomCode);
        options.mMaxMembers = mPlayerCount;
        options.mProperties = PacingProperties();
        options.mGraceSeconds = mGraceSeconds;
        mClient->CreateRoom(options);
    } else {
        mClient->JoinRoom(std::to_string(mRoomCode));
    }
}

// Runs when this device has entered a room. The seat is settled first, because the nickname, the
// member properties and the shared profile below carry it.
void OnlineFlow::TakeSeat() {
    if (mClient->IsOffline()) {
        return;
    }
    const Rooms::RoomState& room = *mClient->Room();
    // A guest with only a code learns here how many players the room is for.
    if (mIsPrivateRoom && !mIsCreateMode) {
        mPlayerCount = room.mMaxMembers;
    }
    if (mNetworkPlayers.empty()) {
        mNetworkPlayers.resize(static_cast<std::size_t>(room.mMaxMembers));
    }
    mLocalID = mClient->SeatOf(room.mLocalActor).value_or(0);
    mClient->SetNickname(Nickname(mLocalID));
    SetPlayerProperties();
    SharePlayerInfo(std::nullopt);
}

// The properties stay with the member in the room, where FetchAllPlayers reads them by these same
// keys just before the start.
void OnlineFlow::SetPlayerProperties() {
    mClient->SetMemberProperties({{"Name", mPlayerProfile.name},
                                  {"Mode", mPlayerProfile.loginMode},
                                  {"PictureID", mPlayerProfile.id},
                                  {"PlayerID", mLocalID}});
}

// Sends this device's profile to one member, or to the others when none is named. The order of the
// arguments, name, login mode, id, seat, is the one OnCall checks.
void OnlineFlow::SharePlayerInfo(std::optional<int> toActor) {
    mClient->SendCall(kSharePlayerInfo,
                      {mPlayerProfile.name, mPlayerProfile.loginMode, mPlayerProfile.id, mLocalID},
                      toActor ? CallTarget::ToActor(*toActor) : CallTarget::Others());
}

// The master alone reacts to a full room: it closes the room and schedules the fetch of the
// profiles and the start. Every member sends its profile to the newcomer, who was not there for
// the earlier ones.
void OnlineFlow::OnMemberEntered(const Rooms::RoomEvent& event) {
    const int members = MemberCount();
    if (members == mPlayerCount && IsMaster() && !mGameStarted) {
        mMatchReady = true;
        mScreens->SetMatchReady(true);
        CloseRoom();
        mFetchCall = mScheduler->After(kFetchPlayersDelay, [this] {
            if (IsInRoom()) {
                mClient->SendCall(kFetchAllPlayers, {}, CallTarget::All());
            }
        });
        mStartCall = mScheduler->After(kStartMatchDelay, [this] { CallStartMatch(); });
    }
    mScreens->SetPlayersJoined(members, mPlayerCount);
    SharePlayerInfo(event.mActor);
}

void OnlineFlow::OnMemberLeft(const Rooms::RoomEvent& event) {
    if (mGame != nullptr || !IsInRoom()) {
        // In the match the call queue removes the seat; after it nothing changes.
        return;
    }
    // Seats are places in actor order: the members after the departed one move down by one, and the
    // departed one's seat was the place after every member that joined before it.
    const auto& members = mClient->Room()->mMembers;
    // With actors 1, 3 and 5, the departure of 3 leaves one smaller actor, so the empty seat is 1,
    // and actor 5 moves from seat 2 to seat 1. The strict comparison gives the same count whether
    // or not the departed member is still listed.
    const int departedSeat =
        static_cast<int>(std::count_if(members.begin(), members.end(),
                                       [&event](const Rooms::Member& m) { return m.mActor < event.mActor; }));
    if (const std::optional<int> own = mClient->SeatOf(mClient->Room()->mLocalActor);
        own && *own != mLocalID) {
        // The seat in the member properties has to follow, since other devices read it there.
        mLocalID = *own;
        mClient->SetNickname(Nickname(mLocalID));
        mClient->SetMemberProperties({{"PlayerID", mLocalID}});
    }
    // A private room does not wait for a replacement: whoever is left leaves it too.
    if (mIsPrivateRoom) {
        Disconnect();
        mScreens->OnLostConnection();
        return;
    }
    // The room was closed if it had been full, so the master opens it again for the search to go
    // on.
    if (IsMaster()) {
        ReopenRoom();
    }
    mScreens->FindPlayerAgain(departedSeat, mLocalID);
    mMatchmaker.FindPlayerAgain(mLocalID, departedSeat);
}

// Before the match a lost connection ends the search. During it the device tries to come back, and
// only if it cannot is its own departure told to the match. After it nothing happens.
void OnlineFlow::OnConnectionLost() {
    if (mGame == nullptr) {
        OnPreGameDisconnect();
    } else if (mGame->IsInGame() && !StartReconnecting()) {
        mNetwork->OnOwnDeparture();
    }
}

// Sets up the way back and returns whether there is one. It takes a ticket for the seat and a room
// that holds seats for a time; an offline match has no connection to restore.
bool OnlineFlow::StartReconnecting() {
    if (!mClient->Ticket() || mMatchGraceSeconds <= 0.0 || mClient->IsOffline()) {
        return false;
    }
    Log("the match's connection dropped; coming back to seat " + std::to_string(mLocalID));
    // Built whole and moved in: clang does not take the nested struct, with its member initialisers, as
    // constructible from nothing inside the optional.
    Reconnect reconnect;
    reconnect.mTicket = *mClient->Ticket();
    // The last event this device has seen. Rejoin passes it on so that the room's events continue
    // after it.
    reconnect.mAfterSequence = mClient->LastSequence();
    // The room's grace time and the back-off count on the server's clock, which a test's game clock
    // outruns.
    reconnect.mNextDelay = mClient->GameSecondsPerServerSecond();
    reconnect.mDeadline = mScheduler->Now() + mMatchGraceSeconds * mClient->GameSecondsPerServerSecond();
    mReconnect = std::move(reconnect);
    ShowSeatNotice(NotificationType::Reconnecting, mLocalID);
    mScreens->OnReconnecting(true);
    TryToReconnectLater();
    return true;
}

// Plans the next try, each wait twice the one before, the last one cut to end at the deadline.
// With 30 s of grace, clocks at the same rate and tries that fail at once, they fall at 1, 3, 7,
// 15 and 30 s, after which the device gives up.
void OnlineFlow::TryToReconnectLater() {
    const double left = mReconnect->mDeadline - mScheduler->Now();
    if (left <= 0.0) {
        GiveUpReconnecting();
        return;
    }
    const double delay = std::min(mReconnect->mNextDelay, left);
    mReconnect->mNextDelay *= 2.0;
    mReconnect->mAttempt.Cancel();
    mReconnect->mAttempt = mScheduler->After(delay, [this] { TryToReconnect(); });
}

// Connects under the nickname of the seat it had. Success here only begins the connection; the
// rejoin follows with the lobby event in OnReconnectEvent.
void OnlineFlow::TryToReconnect() {
    if (Platform::Status connected = mClient->Connect(Nickname(mLocalID)); !connected) {
        Log("cannot reach the room server yet: " + connected.Message());
        TryToReconnectLater();
    }
}

// The way back as events: the lobby leads to Rejoin, Rejoined starts the measuring of the
// catch-up, and CaughtUp ends the reconnecting. A lost connection on the way plans another try.
// Other events are ignored meanwhile.
void OnlineFlow::OnReconnectEvent(const Rooms::RoomEvent& event) {
    switch (event.mKind) {
        case Kind::JoinedLobby:
            mClient->Rejoin(mReconnect->mTicket, mReconnect->mAfterSequence);
            break;
        case Kind::ConnectionLost:
            // The server's word that it dropped this device and the socket's close both say so: one try.
            if (!mReconnect->mAttempt.IsPending()) {
                TryToReconnectLater();
            }
            break;
        case Kind::RejoinFailed:
            // A seat the server still holds for the dropped connection frees once it notices.
            if (event.mRefusal == Rooms::RoomEvent::Refusal::TokenInUse) {
                TryToReconnectLater();
            } else {
                Log("the room refused the way back: " + event.mReason);
                GiveUpReconnecting();
            }
            break;
        case Kind::Rejoined:
            // Remembers how many calls were handled and when, for TakeFinishedCatchUp to subtract.
            mCatchUpStart.emplace(HandledCalls(), std::chrono::steady_clock::now());
            break;
        case Kind::CaughtUp:
            Log("back at seat " + std::to_string(mLocalID) + " after " +
                std::to_string(event.mSequence - mReconnect->mAfterSequence) + " events of the room");
            mReconnect->mAttempt.Cancel();
            mReconnect.reset();
            // The missed calls have arrived but still wait in the match's queue. With 40 handled
            // and 12 queued the device is level at 52, and IsCatchingUp stays true until then.
            mLevelAtHandled = HandledCalls() + mNetwork->QueuedCount();
            mNetwork->ForgetCallsOnTheirWay();
            mScreens->OnReconnecting(false);
            break;
        default:
            break;
    }
}

// Dropped calls count as well: they leave the queue without being executed, and without them the
// level might never be reached.
std::size_t OnlineFlow::HandledCalls() const {
    return mNetwork->ExecutedCalls().size() + mNetwork->DroppedCalls().size();
}

// Two stages: while reconnecting the client knows whether events are still coming in; afterwards
// the match has to work through its queue up to mLevelAtHandled.
bool OnlineFlow::IsCatchingUp() const {
    if (mReconnect) {
        return mClient->IsCatchingUp();
    }
    return mNetwork != nullptr && HandledCalls() < mLevelAtHandled;
}

// Reports a finished catch-up once, with the calls it took and the real time it lasted, and then
// forgets it. Until the device is level, and after the report was taken, there is nothing to
// return.
std::optional<OnlineFlow::CatchUp> OnlineFlow::TakeFinishedCatchUp() {
    if (!mCatchUpStart || mReconnect || IsCatchingUp()) {
        return std::nullopt;
    }
    const CatchUp done{HandledCalls() - mCatchUpStart->first,
                       std::chrono::steady_clock::now() - mCatchUpStart->second};
    mCatchUpStart.reset();
    return done;
}

// Ends the way back for good. A match still running is told of the departure, the step
// OnConnectionLost left out while there was hope.
void OnlineFlow::GiveUpReconnecting() {
    mReconnect->mAttempt.Cancel();
    mReconnect.reset();
    mScreens->OnReconnecting(false);
    mClient->Disconnect();
    if (mGame != nullptr && mGame->IsInGame()) {
        mNetwork->OnOwnDeparture();
    }
}

// A start planned for a room that is now gone must not run later, so both calls are cancelled
// before the player is told.
void OnlineFlow::OnPreGameDisconnect() {
    mFetchCall.Cancel();
    mStartCall.Cancel();
    if (!mIsPrivateRoom) {
        StopTimer();
    } else if (IsInRoom()) {
        mClient->Disconnect();
    }
    mScreens->OnLostConnection();
}

// Other devices' words are checked before they change anything: the arguments' number and types,
// the seat's range, and whether the sender may say it. What fails is logged and dropped.
void OnlineFlow::OnCall(const Rooms::RoomEvent& event) {
    const std::optional<Rooms::RoomState>& room = mClient->Room();
    const bool fromMaster = !room || event.mActor == room->mMasterActor;
    const std::optional<int> senderSeat = mClient->SeatOf(event.mActor);
    const auto refuse = [&event](const std::string& why) { Log("dropped " + event.mCallName + ": " + why); };
    // The larger of the wanted and the real size bounds the seat, so a profile is not refused
    // merely because this device has not yet taken over the room's size.
    const int seats = std::max(mPlayerCount, room ? room->mMaxMembers : 0);
    if (event.mCallName == kSharePlayerInfo || event.mCallName == kShareFakePlayerInfo) {
        const std::string* name = ArgumentAt<std::string>(event, 0);
        const std::string* mode = ArgumentAt<std::string>(event, 1);
        const std::string* id = ArgumentAt<std::string>(event, 2);
        const int* seat = ArgumentAt<int>(event, 3);
        if (name == nullptr || mode == nullptr || id == nullptr || seat == nullptr ||
            event.mArguments.size() != 4 || *seat < 0 || *seat >= seats) {
            refuse("a profile is a name, a login mode, an id and a seat of the room");
            return;
        }
        const bool fake = event.mCallName == kShareFakePlayerInfo;
        // A member speaks for its own seat; only the master for a seat no member holds.
        const bool ownSeat = !fake && senderSeat == *seat;
        // Members hold the lowest seats, so those from MemberCount() on are empty. In a room of 4
        // with 2 members the master may speak for seats 2 and 3, while the member at seat 1 may
        // speak only for seat 1.
        const bool masterForEmptySeat = fromMaster && *seat >= MemberCount();
        if (!ownSeat && !masterForEmptySeat) {
            refuse("the sender may not give the profile of seat " + std::to_string(*seat));
            return;
        }
        if (fake) {
            ShareFakePlayerInfo(*name, *mode, *id, *seat);
        } else {
            mScreens->FoundPlayer(*name, *mode, *id, *seat, mLocalID);
            ShowFoundPlayer(*seat, *name, *mode, *id);
        }
        return;
    }
    if (event.mCallName == kFetchAllPlayers || event.mCallName == kStartMatch) {
        if (!fromMaster || !event.mArguments.empty()) {
            refuse("only the master client, with no arguments");
            return;
        }
        if (event.mCallName == kFetchAllPlayers) {
            FetchAllPlayers();
        } else {
            // Taken before the start, which copies it into the match as the stamp of the first
            // turn.
            mMatchStartStamp = mClient->StampOf(event);
            StartMatch();
        }
    }
}

// Hidden before it is closed, and opened before it is shown again in ReopenRoom, so that the lobby
// is not told to show a room nobody can enter.
void OnlineFlow::CloseRoom() {
    mClient->SetRoomVisible(false);
    mClient->SetRoomOpen(false);
}

void OnlineFlow::ReopenRoom() {
    if (IsInRoom()) {
        mClient->SetRoomOpen(true);
        mClient->SetRoomVisible(true);
    }
}

// The room was full when this was planned, but somebody may have left since. Then the start is
// called off and the room opened again.
void OnlineFlow::CallStartMatch() {
    if (IsInRoom() && MemberCount() == mPlayerCount) {
        mClient->SendCallBeginningMatch(kStartMatch, {});
        return;
    }
    mMatchReady = false;
    mScreens->SetMatchReady(false);
    ReopenRoom();
}

// Starts the match once the wait has run out, though fewer members came than wanted. Each device
// still in the room plans this, and ForceCallStartMatch sorts out who sends the call.
void OnlineFlow::ForceStartMatch() {
    mMatchReady = true;
    mScreens->SetMatchReady(true);
    mFetchCall = mScheduler->After(kFetchPlayersDelay, [this] {
        if (IsInRoom() && !mClient->IsOffline()) {
            mClient->SendCall(kFetchAllPlayers, {}, CallTarget::All());
        }
    });
    mStartCall = mScheduler->After(kStartMatchDelay, [this] { ForceCallStartMatch(); });
}

// In a room the master sends the start and the others wait for it to arrive. A device that has
// lost its room by now plays offline, with its own clock for the stamp because no call brings one.
void OnlineFlow::ForceCallStartMatch() {
    if (IsInRoom() && !mClient->IsOffline()) {
        if (mClient->IsMasterClient()) {
            mClient->SendCallBeginningMatch(kStartMatch, {});
        }
        return;
    }
    mClient->SetOfflineMode();
    mMatchStartStamp = mScheduler->Now();
    StartMatch();
}

void OnlineFlow::FetchAllPlayers() {
    if (!IsInRoom()) {
        return;
    }
    for (const Rooms::Member& member : mClient->Room()->mMembers) {
        const std::optional<int> seat = mClient->SeatOf(member.mActor);
        const std::string* name = Property<std::string>(member, "Name");
        const std::string* mode = Property<std::string>(member, "Mode");
        const std::string* picture = Property<std::string>(member, "PictureID");
        if (!seat || name == nullptr || mode == nullptr || picture == nullptr || *seat < 0 ||
            static_cast<std::size_t>(*seat) >= mNetworkPlayers.size()) {
            Log("a member's profile is missing or mistyped; the seats read so far keep theirs");
            return;
        }
        GetPhoto(*seat, *name, *mode, *picture);
    }
}

void OnlineFlow::StartMatch() {
    OnlineMatchFound();
}

// Builds the match and hands it all that was agreed in the room: seats, names, pace, master and
// start stamp. The game's own start comes last, since it needs these in place.
void OnlineFlow::OnlineMatchFound() {
    if (mGameStarted || !mBuildMatch) {
        return;
    }
    // Set before anything else, so that a second start call finds it and does nothing.
    mGameStarted = true;
    mFetchCall.Cancel();
    StopTimer();
    if (mClient->Room()) {
        // The room's size counts, not what this device once asked for.
        mPlayerCount = mClient->Room()->mMaxMembers;
    }
    const int members = mClient->IsOffline() ? 1 : MemberCount();
    const int maxMembers = mClient->IsOffline() ? mPlayerCount : mClient->Room()->mMaxMembers;
    const OnlineMatchGame match = mBuildMatch(mPlayerCount);
    if (match.mGame == nullptr || match.mNetwork == nullptr) {
        Log("the match could not be built");
        return;
    }
    mGame = match.mGame;
    mNetwork = match.mNetwork;
    mGame->SetPlayerID(mLocalID);
    // Read as the start arrives, the same point of the room's stream on every device.
    mGame->SetTimerLengths(RoomTimerLengths());
    mGame->mGameSpeed = RoomGameSpeed();
    mGame->mPlayerCount = mPlayerCount;
    mGame->mPlayerProfile = mPlayerProfile;
    // Seats with no profile are skipped and keep what the match gave them.
    for (std::size_t seat = 0; seat < mNetworkPlayers.size(); ++seat) {
        if (mNetworkPlayers[seat]) {
            mNetwork->SetSeatProfile(static_cast<int>(seat), mNetworkPlayers[seat]->mName,
                                     mNetworkPlayers[seat]->mPicture);
        }
    }
    if (mClient->Room() && !mClient->IsOffline()) {
        // Every device does this at the same place in the room's order: the start call.
        mClient->FixSeats();
        mMatchGraceSeconds = mClient->Room()->mGraceSeconds;
        // Marks the seats that have a device behind them. Offline, that is this device's seat
        // alone, which then acts as the master too.
        for (const Rooms::Member& member : mClient->Room()->mMembers) {
            if (const std::optional<int> seat = mClient->SeatOf(member.mActor)) {
                mNetwork->SetSeatHasDevice(*seat, true);
            }
        }
        if (const std::optional<int> master = mClient->SeatOf(mClient->Room()->mMasterActor)) {
            mNetwork->OnMasterSeatChanged(*master);
        }
    } else {
        mNetwork->SetSeatHasDevice(mLocalID, true);
        mNetwork->OnMasterSeatChanged(mLocalID);
    }
    // Connected only now, when the seats and the master are known to the network side.
    mClient->SetNetwork(mNetwork);
    mNetwork->SetOnDesync([this](const DesyncReport& report) {
        // The host counts them whether or not this device keeps a report.
        mClient->ReportDesync(static_cast<int>(report.mCallCount));
        if (!mReportFolder.empty()) {
            WriteDesyncReport(report);
        }
    });
    mGame->mTurnStartStamp = mMatchStartStamp;
    if (Platform::Status started = mGame->OnlineMatchFound(); !started) {
        Log("the match could not start: " + started.Message());
        return;
    }
    // With 2 members in a room of 4 this passes 2 and 4. Offline it passes 1 and the player count,
    // as only this device takes part.
    mGame->HandleFakePlayers(members, maxMembers);
}

// Writes what is needed to play the match again: the board, the seats, both card orders and the
// executed calls, with the two hashes that differed. It reads mGame, so it can run only once a
// match exists.
void OnlineFlow::WriteDesyncReport(const DesyncReport& report) {
    nlohmann::json names = nlohmann::json::array();
    for (int seat = 0; seat < mGame->mPlayerCount; ++seat) {
        names.push_back(mGame->PlayerAt(seat).mName);
    }
    const nlohmann::json replay = {{"format", "vantora-replay"},
                                   {"version", 1},
                                   {"skin", std::string(VantoraConstants::NameOf(VantoraConstants::Skin))},
                                   {"tilesPerRow", mGame->mBoard->mNumberOfTilesInEachRow},
                                   {"seats", mGame->mPlayerCount},
                                   {"localSeat", mGame->GetLocalID()},
                                   {"names", names},
                                   {"chestOrder", report.mChestOrder},
                                   {"chanceOrder", report.mChanceOrder},
                                   {"calls", report.mExecutedCalls},
                                   {"desync",
                                    {{"callCount", report.mCallCount},
                                     {"ownHash", Platform::HexText(report.mOwnHash)},
                                     {"masterHash", Platform::HexText(report.mMasterHash)}}}};
    std::error_code error;
    // The error is not looked at here: without the folder the file cannot be opened, which the
    // check after the close reports.
    std::filesystem::create_directories(mReportFolder, error);
    // Seat 2 at call 57 gives "desync-seat2-call57.json". A later report for the same seat and
    // call replaces the file.
    const std::filesystem::path file =
        mReportFolder / ("desync-seat" + std::to_string(mGame->GetLocalID()) + "-call" +
                         std::to_string(report.mCallCount) + ".json");
    std::ofstream out(file);
    out << replay.dump(2) << '\n';
    // Closed before the check, so that bytes still buffered count, and before the folder is kept.
    out.close();
    if (!out) {
        Log("the desync report could not be written to " + file.string());
        return;
    }
    Platform::KeepPersistentFiles();
    mLastReport = file;
    Log("desync report written to " + file.string());
}

void OnlineFlow::OnExceededTimeToFindPlayers() {
    if (IsMaster()) {
        CloseRoom();
        const int members = MemberCount();
        LoadFakePlayers(mPlayerCount - members, members);
    }
    if (IsInRoom()) {
        ForceStartMatch();
        return;
    }
    Disconnect();
    mScreens->OnLostConnection();
}

void OnlineFlow::LoadFakePlayers(int count, int currentPlayerCount) {
    for (int k = 0; k < count; ++k) {
        const FakePlayerData& player = mFakePlayersData[static_cast<std::size_t>(k + 1)];
        const int index = currentPlayerCount + k;
        if (IsInRoom()) {
            // Two calls for two places: the first makes the others show the player in the search,
            // the second fills the seat table for the match.
            mClient->SendCall(kSharePlayerInfo, {player.name, player.mode, player.id, index},
                              CallTarget::Others());
            mClient->SendCall(kShareFakePlayerInfo, {player.name, player.mode, player.id, index},
                              CallTarget::All());
        } else {
            ShareFakePlayerInfo(player.name, player.mode, player.id, index);
        }
        mScreens->FoundPlayer(player.name, player.mode, player.id, index, mLocalID);
        ShowFoundPlayer(index, player.name, player.mode, player.id);
    }
}

void OnlineFlow::ShareFakePlayerInfo(const std::string& name, const std::string& mode, const std::string& id,
                                     int index) {
    // The table is still empty when TakeSeat never ran, as on a device without a room.
    if (mNetworkPlayers.empty()) {
        mNetworkPlayers.resize(static_cast<std::size_t>(mPlayerCount));
    }
    if (index < 0 || static_cast<std::size_t>(index) >= mNetworkPlayers.size()) {
        return;
    }
    mFakePlayerIDs.push_back(index);
    GetPhoto(index, name.empty() ? "Guest" : name, mode, id);
}

// The master's work cannot wait for a device in the background, so the role goes to the next
// member, if there is one and the match is not over. The time and the active seat are kept for
// OnResume.
void OnlineFlow::OnPause(double now) {
    mPauseTime = now;
    mActiveIDWhenPaused = mGame != nullptr ? mGame->GetActiveID() : -1;
    const bool inMatchOrBefore = mGame == nullptr || mGame->IsInGame();
    if (IsMaster() && !mClient->IsOffline() && MemberCount() >= 2 && inMatchOrBefore) {
        mClient->HandMasterToNext();
        // No frame runs in the background to send it.
        mClient->SendOutgoingNow();
    }
}

void OnlineFlow::OnResume(double now) {
    const double elapsed = now - mPauseTime;
    // Only if the same seat is still active: otherwise the countdown belongs to another turn,
    // which the time away does not concern. Paused at 100 and resumed at 112.5, the countdown
    // loses 12.5 seconds.
    if (mGame != nullptr && mGame->IsOnlineMultiplayer() && mGame->GetActiveID() == mActiveIDWhenPaused &&
        mGame->mTimeController != nullptr && mGame->mTimeController->mStartTime) {
        // The countdown that held the frames (the bid's, in an auction) loses the time away.
        mGame->mTimeController->Tick(elapsed);
    }
    // Nothing was lost, or the way back is already under way. Past this point the room is gone,
    // and the match or the search is told so.
    if (mClient->IsOffline() || IsInRoom() || mReconnect) {
        return;
    }
    if (mGame != nullptr && mGame->IsInGame()) {
        mNetwork->OnOwnDeparture();
    } else if (mGame == nullptr) {
        OnPreGameDisconnect();
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
