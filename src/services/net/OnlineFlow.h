#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online/CallQueue.h"
#include "online/Matchmaker.h"
#include "platform/Random.h"
#include "platform/Scheduler.h"
#include "ports/OnlineScreens.h"
#include "rooms/RoomListener.h"
#include "rules/GameManager.h"
#include "rules/GameSpeed.h"
#include "rules/TimerLengths.h"
#include "services/net/RoomClient.h"
#include "services/social/RemotePictures.h"

namespace Qel::Kestrav::Vantora::Services {

// The identity a computer seat of an online match is shown with.
struct FakePlayerData {
    std::string name = "Guest";
    std::string mode = "Guest";
    std::string id = "0";
};

// The match the flow starts once every device has its seat: the game and its call queue, built with the
// room client as their room.
struct OnlineMatchGame {
    GameManager* mGame = nullptr;
    CallQueue* mNetwork = nullptr;
};

// How a device gets into an online match and through it: random matches by participant count and private
// rooms by code, the seats, the profiles every device publishes, the start on every device at once,
// departures, a lost connection, the master role and computer seats for a random match that does not fill
// in time. Every call another device sends here is checked against who may send it before it acts.
class OnlineFlow final : public Rooms::RoomListener {
public:
    static constexpr double kFetchPlayersDelay = 2.0;
    static constexpr double kStartMatchDelay = 4.0;
    static constexpr int kFakePlayerEntries = 6;

    OnlineFlow(RoomClient& client, Platform::Scheduler& scheduler, OnlineScreens& screens,
               std::uint64_t seed);
    ~OnlineFlow() override;
    OnlineFlow(const OnlineFlow&) = delete;
    OnlineFlow& operator=(const OnlineFlow&) = delete;

    void SetProfile(const PlayerProfile& profile) { mPlayerProfile = profile; }
    // Builds the match's game for `playerCount` seats when the start arrives.
    void SetBuildMatch(std::function<OnlineMatchGame(int playerCount)> build) {
        mBuildMatch = std::move(build);
    }
    // The lengths of turns and bids this device sets on the rooms it creates, and plays with when it has no
    // room; a match takes those of its room.
    void SetTimerLengths(const TimerLengths& lengths) { mTimerLengths = lengths; }
    // Likewise the speed, which changes only how long each device waits, never what the match does.
    void SetGameSpeed(GameSpeed speed) { mGameSpeed = speed; }
    // How long the rooms this device creates keep a dropped member's seat once the match runs; 0 departs it
    // at once.
    void SetGraceSeconds(double seconds) { mGraceSeconds = seconds; }
    // Where the pictures of social-network seats come from; without it they keep the default avatar.
    void SetPictures(RemotePictures* pictures) { mPictures = pictures; }
    // Whether the platform reports any network; without it nothing is sent.
    void SetReachability(std::function<bool()> reachable) { mReachable = std::move(reachable); }
    // The identities the backend supplies for computer seats; until then six random guests.
    void SetFakePlayersData(const std::array<FakePlayerData, kFakePlayerEntries>& data) {
        mFakePlayersData = data;
    }
    const std::array<FakePlayerData, kFakePlayerEntries>& FakePlayersData() const { return mFakePlayersData; }

    // Where a desync report goes: a replay of this device's executed calls with both hashes.
    void SetReportFolder(std::filesystem::path folder) { mReportFolder = std::move(folder); }
    const std::optional<std::filesystem::path>& LastReport() const { return mLastReport; }

    // A random match for `count` participants.
    void FindOnlineMatch(int count);
    // Draws the private room's code; false (and the no-internet screen) without a network.
    bool OnCreateRoom();
    void OnCreatPrivateRoom(int count);
    // The creator goes from the room-created screen to the waiting screen.
    void OnCreatorJoinRoom();
    void OnJoinPrivateRoom(int roomCode);
    // Leaving matchmaking or a private-room screen.
    void Disconnect();
    void OnExceededTimeToFindPlayers();

    // The app went to the background and came back, at these clock times.
    void OnPause(double now);
    void OnResume(double now);

    void OnRoomEvent(const Rooms::RoomEvent& event) override;

    Matchmaker& GetMatchmaker() { return mMatchmaker; }
    int RoomCode() const { return mRoomCode; }
    int LocalSeat() const { return mLocalID; }
    int PlayerCount() const { return mPlayerCount; }
    bool IsMatchReady() const { return mMatchReady; }
    // The match's connection dropped and this device is on its way back to its seat; the person cannot act
    // meanwhile.
    bool IsReconnecting() const { return mReconnect.has_value(); }
    // From the rejoin's answer until this device has run every call the room delivered before it was level:
    // the time those calls take on the board is best skipped.
    bool IsCatchingUp() const;
    // Once per rejoin, when this device is level again: how many calls it ran since the rejoin's answer
    // and how long that took by this device's clock. A short catch-up may end within one frame.
    struct CatchUp {
        std::size_t mCalls = 0;
        std::chrono::steady_clock::duration mTook{};
    };
    std::optional<CatchUp> TakeFinishedCatchUp();
    bool IsPrivateRoom() const { return mIsPrivateRoom; }
    // The match, once it has started on this device.
    GameManager* Game() const { return mGame; }
    const std::vector<int>& FakePlayerIDs() const { return mFakePlayerIDs; }
    // The name each seat is shown with, as gathered before the start.
    std::optional<std::string> SeatName(int seat) const;

private:
    struct SeatProfile {
        std::string mName;
        std::string mPicture;
        // The social-network account whose picture is on its way; empty for a guest picture.
        std::string mAccount;
    };

    bool IsInRoom() const { return mClient->IsInRoom(); }
    bool IsMaster() const { return mClient->IsInRoom() && mClient->IsMasterClient(); }
    int MemberCount() const;
    bool Reachable() const { return !mReachable || mReachable(); }
    // The room's properties as this device creates a room: the lengths of its turns and bids, its speed.
    Rooms::PropertyTable PacingProperties() const;
    // What the room says, checked alike on every device; offline this device's own.
    TimerLengths RoomTimerLengths() const;
    GameSpeed RoomGameSpeed() const;
    void Connect();
    std::string Picture(const std::string& mode, const std::string& id) const;
    // The seat's name and picture for the match: a guest picture at once, a social-network one once
    // downloaded (FetchFacebookPicture), shown on the seat's tab if the match has begun by then.
    void GetPhoto(int seat, const std::string& name, const std::string& mode, const std::string& id);
    void FetchFacebookPicture(int seat, const std::string& fbid);
    // The matchmaking slot of the seat shows the found member, with its picture once it is here.
    void ShowFoundPlayer(int seat, const std::string& name, const std::string& mode, const std::string& id);

    void OnJoinedLobby();
    void TakeSeat();
    void SetPlayerProperties();
    void SharePlayerInfo(std::optional<int> toActor);
    void OnMemberEntered(const Rooms::RoomEvent& event);
    void OnMemberLeft(const Rooms::RoomEvent& event);
    void OnConnectionLost();
    // Back to the seat with the rejoin ticket, trying again after 1 s, 2 s, 4 s ... until the room's grace
    // time is over; false when the match keeps no seat for this device.
    bool StartReconnecting();
    void TryToReconnectLater();
    void TryToReconnect();
    void OnReconnectEvent(const Rooms::RoomEvent& event);
    // Out of grace time or refused for good: the seat leaves the match as it did without a grace time.
    void GiveUpReconnecting();
    // A pop-up about a seat's connection on this device's board; nothing before or after the match.
    void ShowSeatNotice(NotificationType type, int seat);
    void OnPreGameDisconnect();
    void OnCall(const Rooms::RoomEvent& event);
    void CloseRoom();
    void ReopenRoom();
    void CallStartMatch();
    void ForceStartMatch();
    void ForceCallStartMatch();
    void FetchAllPlayers();
    void StartMatch();
    void OnlineMatchFound();
    void LoadFakePlayers(int count, int currentPlayerCount);
    void ShareFakePlayerInfo(const std::string& name, const std::string& mode, const std::string& id,
                             int index);
    void StartTimer();
    void StopTimer();

    RoomClient* mClient;
    Platform::Scheduler* mScheduler;
    OnlineScreens* mScreens;
    Platform::Random mRandom;
    Matchmaker mMatchmaker;
    std::function<OnlineMatchGame(int)> mBuildMatch;
    std::function<bool()> mReachable;
    RemotePictures* mPictures = nullptr;
    TimerLengths mTimerLengths;
    GameSpeed mGameSpeed = GameSpeed::Normal;
    double mGraceSeconds = 60.0;
    std::array<FakePlayerData, kFakePlayerEntries> mFakePlayersData{};
    PlayerProfile mPlayerProfile;
    bool mIsPrivateRoom = false;
    bool mIsCreateMode = false;
    int mRoomCode = 0;
    int mPlayerCount = 0;
    int mLocalID = 0;
    bool mMatchReady = false;
    bool mGameStarted = false;
    std::vector<std::optional<SeatProfile>> mNetworkPlayers;
    std::vector<int> mFakePlayerIDs;
    void WriteDesyncReport(const DesyncReport& report);

    GameManager* mGame = nullptr;
    CallQueue* mNetwork = nullptr;
    // The room's grace time as the match began.
    double mMatchGraceSeconds = 0.0;
    struct Reconnect {
        RoomClient::RejoinTicket mTicket;
        std::uint64_t mAfterSequence = 0;
        double mDeadline = 0.0;
        // Game seconds, from one second of the server's clock on.
        double mNextDelay = 1.0;
        Platform::CallHandle mAttempt;
    };
    std::optional<Reconnect> mReconnect;
    // How many calls the queue will have handled once it has run what the room sent up to CaughtUp.
    std::size_t mLevelAtHandled = 0;
    // Calls handled and the time when the rejoin was answered, until the catch-up is taken.
    std::optional<std::pair<std::size_t, std::chrono::steady_clock::time_point>> mCatchUpStart;
    std::size_t HandledCalls() const;
    std::filesystem::path mReportFolder;
    std::optional<std::filesystem::path> mLastReport;
    // When the start call was relayed: the first turn's time counts from it.
    std::optional<double> mMatchStartStamp;
    double mPauseTime = 0.0;
    int mActiveIDWhenPaused = -1;
    Platform::CallHandle mTimerFrames;
    Platform::CallHandle mFetchCall;
    Platform::CallHandle mStartCall;
    // Downloads may end after the flow is gone.
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Services
