/*
 * Runs complete online matches inside one process, with simulated devices sharing one room service
 * and one virtual clock. The fixture adds devices, and `Run` alternates between stepping the
 * scheduler and `Deliver`, which moves messages between the service and the clients until nothing
 * more is applied. A device's flow reports to a recording screen object and, when the match
 * starts, builds a game scene whose state the tests compare across devices by hash. Time passes
 * only inside `Run`, so waits such as the twenty seconds before computer seats or the four before
 * a start are counted exactly. A second fixture adds tokens and the virtual clock to the service,
 * which the tests of lost connections and returning devices need.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands/Replay.h"
#include "commands/SeatDecisions.h"
#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "platform/TemporaryDirectory.h"
#include "rooms/RoomService.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/Options.h"
#include "rules/Player.h"
#include "rules/TimeController.h"
#include "rules/TimerLengths.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"
#include "services/net/OnlineFlow.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Services::OnlineFlow;
using Services::RoomClient;

// What the room flow showed, newest last.
class RecordingScreens final : public OnlineScreens {
public:
    void ShowMatchmaking(int) override { mShown.push_back("Matchmaking"); }
    // Leaves no entry, so `Last()` keeps naming the screen shown before matchmaking stopped.
    void StopMatchmaking() override {}
    void SetMatchReady(bool ready) override { mMatchReady = ready; }
    // Kept as "name@seat", for example "Guest@3", in a list apart from the screens, so that a
    // player found does not change what `Last()` returns.
    void FoundPlayer(const std::string& name, const std::string&, const std::string&, int seat,
                     int) override {
        mFound.push_back(name + "@" + std::to_string(seat));
    }
    // A slot that opens again goes into the same list with "?" for the name, so the order of
    // finding and losing players can be read from `mFound`.
    void FindPlayerAgain(int seat, int) override { mFound.push_back("?@" + std::to_string(seat)); }
    void OnCreatingPrivateRoom() override { mShown.push_back("CreatingRoom"); }
    void OnPrivateRoomCreated(int code) override { mShown.push_back("Created " + std::to_string(code)); }
    void OnPrivateRoomCreationFailed() override { mShown.push_back("CreationFailed"); }
    void OnCreatorJoinedRoom(int code, int joined, int wanted) override {
        mShown.push_back("Waiting " + std::to_string(code) + " " + std::to_string(joined) + "/" +
                         std::to_string(wanted));
    }
    // Overwrites the previous count instead of adding to `mShown`: the tests read the latest "2/3"
    // here while `Last()` still gives the screen.
    void SetPlayersJoined(int joined, int wanted) override {
        mJoined = std::to_string(joined) + "/" + std::to_string(wanted);
    }
    void OnJoiningPrivateRoom() override { mShown.push_back("Joining"); }
    void OnJoinRoomFailed(int code) override { mShown.push_back("InvalidCode " + std::to_string(code)); }
    void OnNoInternet() override { mShown.push_back("NoInternet"); }
    void OnLostConnection() override { mShown.push_back("LostConnection"); }
    void OnReconnecting(bool reconnecting) override {
        mShown.push_back(reconnecting ? "Reconnecting" : "Reconnected");
    }

    // Gives an empty string before the first screen, so it may be called on a device that has done
    // nothing yet.
    std::string Last() const { return mShown.empty() ? "" : mShown.back(); }
    std::vector<std::string> mShown;
    std::vector<std::string> mFound;
    std::string mJoined;
    bool mMatchReady = false;
};

// One device: its room client on the shared in-process service, the flow, and the match once it starts.
struct Device {
    // `mScreens` is missing from the initializer list but is declared before `mFlow`, so it is
    // already built when the flow receives a reference to it.
    Device(Rooms::RoomService& service, Platform::Scheduler& scheduler, const GameData& data, int index)
        : mClient(RoomClient::Settings{}, service),
          mView(scheduler),
          mFlow(mClient, scheduler, mScreens, 100 + static_cast<std::uint64_t>(index)) {
        PlayerProfile profile;
        profile.name = "Person" + std::to_string(index);
        profile.id = std::to_string(index);
        mFlow.SetProfile(profile);
        // The callback captures `this` and refers to the scheduler and the game data, so a device
        // must stay at one address and both objects must outlive it. The fixture keeps devices
        // behind `unique_ptr` for that reason.
        mFlow.SetBuildMatch([this, &scheduler, &data, index](int) {
            GameSettings settings;
            // The seed differs by device, 7 for the first and 8 for the second. Equal state hashes
            // therefore show that the devices agree through the room and not because they were set
            // up alike.
            settings.mSeed = 7 + static_cast<std::uint64_t>(index);
            settings.mTimersEnabled = false;
            settings.mTilesPerRow = data.TilesPerRow();
            mScene = std::make_unique<GameScene>(data, scheduler, mView.AsPorts(), settings, &mClient);
            // Counts the builds, so that a start arriving twice shows up as 2 even though the
            // second scene would replace the first.
            ++mBuilt;
            // Both pointers lead into the scene owned by `mScene` and hold only as long as that
            // scene is not replaced.
            return Services::OnlineMatchGame{&mScene->Manager(), &mScene->Network()};
        });
    }
    // Null until the flow has built the match, which is how the tests tell that no match has
    // started.
    GameManager* Game() { return mScene ? &mScene->Manager() : nullptr; }

    // The person takes the decision the screen offers, if any; false when there is none.
    bool Act() {
        // The scene must exist, as it is dereferenced without a check. An idle queue is required
        // first, so that a decision is not taken on a state that calls still in the queue are
        // about to change.
        return mScene->Network().IsIdle() && Game()->IsInGame() && TakeTheShownDecision(*Game(), false);
    }

    // The order of these members matters. The flow refers to the client and the screens, and the
    // scene to the view and the client, so both users come later and are destroyed first.
    RoomClient mClient;
    RecordingScreens mScreens;
    HeadlessView mView;
    OnlineFlow mFlow;
    std::unique_ptr<GameScene> mScene;
    int mBuilt = 0;
};

// Owns everything the devices share. Members are destroyed from the bottom up, so the devices go
// before the service, the scheduler and the game data they refer to.
class OnlineFlowTest : public ::testing::Test {
protected:
    OnlineFlowTest() = default;
    // The room service on the test's virtual clock, so that grace times pass with it, and issuing tokens.
    struct OnVirtualTime {};
    // The clock lambda reads `mScheduler`, which is declared before `mService` and so exists by
    // the time the service is constructed.
    explicit OnlineFlowTest(OnVirtualTime) : mService({}, [this] { return mScheduler.Now(); }) {
        // The counter is shared by pointer because a `std::function` may be copied: copies go on
        // counting from the same number and do not repeat a token. The first one is "token-1".
        auto next = std::make_shared<int>(0);
        Rooms::RoomService::TokenSource tokens;
        tokens.mNewToken = [next]() -> std::optional<std::string> {
            return "token-" + std::to_string(++*next);
        };
        // A plain prefix is enough here, since the same token gives the same digest and different
        // tokens give different ones.
        tokens.mDigest = [](std::string_view token) { return "digest-" + std::string(token); };
        mService.SetTokenSource(std::move(tokens));
    }
    void SetUp() override {
        Platform::Result<GameData> data = GameData::Load(mResources, VantoraConstants::Skin, 9);
        // A failed load ends the set-up here, before `Value()` is taken from a result that has
        // none.
        ASSERT_TRUE(data.IsOk()) << data.Message();
        mData = std::make_unique<GameData>(std::move(data.Value()));
    }
    Device& Add() {
        // The index is the number of devices before the insertion, so the first is "Person0". The
        // returned reference stays good while the vector grows, because only the pointers move.
        mDevices.push_back(
            std::make_unique<Device>(mService, mScheduler, *mData, static_cast<int>(mDevices.size())));
        return *mDevices.back();
    }
    // A device that made a private room of `seats` and waits in it for its friends.
    Device& AddPrivateRoomCreator(int seats) {
        Device& creator = Add();
        // An EXPECT and not an ASSERT, because gtest's fatal assertions return without a value and
        // cannot stand in a function that returns a reference.
        EXPECT_TRUE(creator.mFlow.OnCreateRoom());
        creator.mFlow.OnCreatPrivateRoom(seats);
        // Gives the service time to make the room, so that a friend can join by its code as soon
        // as this returns.
        Run(0.5);
        return creator;
    }
    // Repeats until a round applies nothing, since a message delivered to one client can make it
    // send another. The limit of 100 rounds keeps devices that answer each other endlessly from
    // hanging the test.
    void Deliver() {
        for (int k = 0; k < 100; ++k) {
            // A device whose network is down loses every connection it makes.
            for (const auto& [device, downUntil] : mNetworkDownUntil) {
                // A client id of 0 means there is no connection to drop. The check sits inside the
                // loop so that a connection made during an earlier round is cut as well.
                const Rooms::ClientId client = device->mClient.ServiceClient();
                if (mScheduler.Now() < downUntil && client != 0 &&
                    mService.DropConnection(client, "no network")) {
                    // Only drops that took effect are noted, which makes this list the record of
                    // the device's attempts to reconnect.
                    mConnectionsDropped.push_back(mScheduler.Now());
                }
            }
            (void)mService.ExpireAwaySeats();
            std::size_t applied = mService.Pump();
            for (auto& device : mDevices) {
                applied += device->mClient.Pump();
            }
            if (applied == 0) {
                return;
            }
        }
    }
    // Virtual time runs for `seconds`, the service delivering between steps.
    void Run(double seconds) {
        const double end = mScheduler.Now() + seconds;
        // Whatever the test did just before the call is delivered first, at the present time and
        // not after the first step.
        Deliver();
        while (mScheduler.Now() < end) {
            // When nothing is scheduled the clock moves on by quarter-second frames, so `Run(0.5)`
            // on an idle scheduler takes two. Steps are not shortened to fit `end`, so the clock
            // may stop a little past it.
            if (!mScheduler.RunNext()) {
                mScheduler.AdvanceFrame(0.25);
            }
            Deliver();
        }
    }
    // Two people look for a random match of four, a second apart: the first makes the room and is master.
    std::pair<Device&, Device&> TwoLookingForFour() {
        // Returns with the first person one second into the wait and the second person's request
        // not yet delivered. Tests count the twenty seconds from the first request, so a following
        // `Run(18.0)` ends at second 19.
        Device& master = Add();
        master.mFlow.FindOnlineMatch(4);
        Run(1.0);
        Device& guest = Add();
        guest.mFlow.FindOnlineMatch(4);
        return {master, guest};
    }
    // Sends the call straight through the room client, past the checks the flow or the queue makes
    // before sending, so that the receiving side has to judge it. The sender is among the
    // receivers.
    void Forge(Device& device, const std::string& name, std::vector<Rooms::Value> arguments) {
        device.mClient.SendCall(name, arguments, Rooms::CallTarget::All());
        Deliver();
    }

    QuietDebugLog mQuiet;
    Platform::Resources mResources{ShippedDataDir()};
    std::unique_ptr<GameData> mData;
    Platform::Scheduler mScheduler;
    Rooms::RoomService mService;
    std::vector<std::unique_ptr<Device>> mDevices;
    // Keyed by raw pointer, so it has to be emptied whenever the devices are destroyed; `Deliver`
    // would otherwise follow a dead pointer.
    std::map<Device*, double> mNetworkDownUntil;
    // When each of them lost a connection, the first one and every reconnection.
    std::vector<double> mConnectionsDropped;
};

TEST_F(OnlineFlowTest, AFullRandomRoomStartsOnceOnEveryDeviceWithDistinctSeatsAndOneState) {
    // The requests come at 0, 0.5 and 1 seconds and the loop ends at 1.5. The start is thus due at
    // second 5: the next `Run(3.0)` stops at 4.5, before it, and `Run(2.0)` at 6.5, after it.
    for (int k = 0; k < 3; ++k) {
        Add().mFlow.FindOnlineMatch(3);
        Run(0.5);
    }
    Device& master = *mDevices[0];
    EXPECT_TRUE(master.mScreens.mMatchReady);
    EXPECT_EQ(mDevices[1]->mScreens.mJoined, "3/3");
    // The room closes at once; the start follows four seconds after the last member entered.
    Run(3.0);
    for (auto& device : mDevices) {
        EXPECT_EQ(device->Game(), nullptr);
    }
    Run(2.0);
    std::set<int> seats;
    for (auto& device : mDevices) {
        ASSERT_NE(device->Game(), nullptr);
        EXPECT_EQ(device->mBuilt, 1);
        EXPECT_TRUE(device->Game()->IsInGame());
        seats.insert(device->Game()->GetLocalID());
        for (int seat = 0; seat < 3; ++seat) {
            EXPECT_EQ(device->Game()->PlayerAt(seat).mName, "Person" + std::to_string(seat));
        }
    }
    // Three devices giving exactly this set proves that no two of them share a seat.
    EXPECT_EQ(seats, (std::set<int>{0, 1, 2}));
    // A start repeated by the master finds every match already running.
    Forge(master, "StartMatch", {});
    for (auto& device : mDevices) {
        EXPECT_EQ(device->mBuilt, 1);
        EXPECT_EQ(GameStateHash(*device->Game()), GameStateHash(*master.Game()));
        EXPECT_TRUE(device->Game()->mFakePlayerIDs.empty());
    }
}

TEST_F(OnlineFlowTest, CallsOfTheFlowFromADeviceThatMayNotSendThemAreRefusedEverywhere) {
    Device& master = Add();
    master.mFlow.FindOnlineMatch(3);
    Run(0.5);
    Device& guest = Add();
    guest.mFlow.FindOnlineMatch(3);
    Run(0.5);
    // Taken once the guest is in, so that its rightful entry is counted and only a forged player
    // could raise the number.
    const std::size_t found = master.mScreens.mFound.size();
    // The guest is not the master and holds seat 1. Its `SharePlayerInfo` calls end in 0, the
    // master's seat, then come one argument short, then end in 9, beyond the seats 0 to 2 of this
    // room. The fake player names seat 2, which really is free, so there the sender is what
    // counts.
    const struct {
        const char* mName;
        std::vector<Rooms::Value> mArguments;
    } forged[] = {
        {"StartMatch", {}},
        {"FetchAllPlayers", {}},
        {"SharePlayerInfo", {std::string("Eve"), std::string("Guest"), std::string("1"), 0}},
        {"SharePlayerInfo", {std::string("Eve"), std::string("Guest"), 1}},
        {"SharePlayerInfo", {std::string("Eve"), std::string("Guest"), std::string("1"), 9}},
        {"ShareFakePlayerInfo", {std::string("Bot"), std::string("Guest"), std::string("1"), 2}},
    };
    for (const auto& call : forged) {
        Forge(guest, call.mName, call.mArguments);
    }
    // The room lacks a third member and the twenty seconds are not up, so a match within this time
    // could only come from the forged start.
    Run(5.0);
    EXPECT_EQ(master.Game(), nullptr);
    EXPECT_EQ(guest.Game(), nullptr);
    EXPECT_EQ(master.mScreens.mFound.size(), found) << master.mScreens.mFound.back();
    EXPECT_TRUE(master.mFlow.FakePlayerIDs().empty());
    EXPECT_TRUE(guest.mFlow.FakePlayerIDs().empty());
}

TEST_F(OnlineFlowTest, TwoPeopleGetComputerSeatsAfterTwentySecondsPlayedByTheMasterAndHandedOver) {
    const std::pair<Device&, Device&> two = TwoLookingForFour();
    Device& master = two.first;
    Device& guest = two.second;
    // Ends at second 19 of the master's wait, one before computer seats are due. The next run
    // reaches 21, when they have been added, and the one after it 25.5, past the start four
    // seconds later.
    Run(18.0);
    EXPECT_EQ(master.Game(), nullptr);
    EXPECT_FALSE(master.mScreens.mMatchReady);
    Run(2.0);
    EXPECT_TRUE(master.mScreens.mMatchReady);
    EXPECT_EQ(guest.mScreens.mFound.back(), "Guest@3") << "the guest sees the computer seats fill its slots";
    Run(4.5);
    ASSERT_NE(master.Game(), nullptr);
    ASSERT_NE(guest.Game(), nullptr);
    for (Device* device : {&master, &guest}) {
        EXPECT_EQ(device->mFlow.FakePlayerIDs(), (std::vector<int>{2, 3}));
        EXPECT_EQ(device->Game()->mFakePlayerIDs, (std::vector<int>{2, 3}));
        EXPECT_EQ(device->Game()->PlayerAt(2).mName, "Guest");
    }
    // Both devices list seats 2 and 3 as fake, but only the master's game plays them. If both did,
    // each computer decision would be made twice.
    for (int seat : {2, 3}) {
        EXPECT_TRUE(master.Game()->PlayerAt(seat).IsAI());
        EXPECT_FALSE(guest.Game()->PlayerAt(seat).IsAI());
    }
    EXPECT_EQ(GameStateHash(*master.Game()), GameStateHash(*guest.Game()));
    // The master's device goes: the other device takes the computer seats on, the seat that left is out.
    master.mClient.Disconnect();
    Run(1.0);
    for (int seat : {2, 3}) {
        EXPECT_TRUE(guest.Game()->PlayerAt(seat).IsAI()) << seat;
    }
    EXPECT_TRUE(guest.mClient.IsMasterClient());
    // The departed device still holds its game, so its seat number can be read from there after
    // the disconnect.
    EXPECT_TRUE(guest.Game()->PlayerAt(master.Game()->GetLocalID()).mIsBankrupt);
}

// The master's app goes to the background: the role and the computer seats go to the other device at once,
// and the device, still in its room when it comes back, plays on.
TEST_F(OnlineFlowTest, AMasterGoingToTheBackgroundHandsTheRoleAndTheComputerSeatsOn) {
    const std::pair<Device&, Device&> two = TwoLookingForFour();
    Device& master = two.first;
    Device& guest = two.second;
    // Together with the first second this makes 27, past the twenty of waiting and the four before
    // the start.
    Run(26.0);
    ASSERT_NE(master.Game(), nullptr);
    ASSERT_NE(guest.Game(), nullptr);
    // Pause and resume take their times from the caller. By these, twelve seconds pass in the
    // background, while the virtual clock moves only three.
    master.mFlow.OnPause(100.0);
    Run(3.0);
    EXPECT_TRUE(guest.mClient.IsMasterClient());
    EXPECT_FALSE(master.mClient.IsMasterClient());
    for (int seat : {2, 3}) {
        EXPECT_TRUE(guest.Game()->PlayerAt(seat).IsAI()) << seat;
        // The old master must also stop playing the computer seats in its own game, or two devices
        // would decide for them.
        EXPECT_FALSE(master.Game()->PlayerAt(seat).IsAI()) << seat;
    }
    master.mFlow.OnResume(112.0);
    Run(1.0);
    EXPECT_TRUE(master.Game()->IsInGame());
    EXPECT_FALSE(master.Game()->PlayerAt(master.Game()->GetLocalID()).mIsBankrupt);
    EXPECT_EQ(GameStateHash(*master.Game()), GameStateHash(*guest.Game()));
}

TEST_F(OnlineFlowTest, APersonAloneAfterTwentySecondsPlaysOnOfflineAgainstTheComputer) {
    Device& person = Add();
    person.mFlow.FindOnlineMatch(4);
    // Twenty seconds of waiting and four before the start, with one to spare.
    Run(25.0);
    ASSERT_NE(person.Game(), nullptr);
    EXPECT_TRUE(person.mClient.IsOffline());
    EXPECT_FALSE(person.Game()->PlayerAt(0).IsAI());
    for (int seat : {1, 2, 3}) {
        EXPECT_TRUE(person.Game()->PlayerAt(seat).IsAI()) << seat;
    }
    ASSERT_TRUE(person.Game()->IsLocalPlayerTurn());
    person.Game()->OnRollDice();
    Run(10.0);
    // Offline play still goes through the network queue, so the roll appears among the executed
    // calls just as it would in a room.
    const std::vector<std::string>& executed = person.mScene->Network().ExecutedCalls();
    ASSERT_FALSE(executed.empty());
    EXPECT_TRUE(executed.front().starts_with("OnRollDice,")) << "the calls come back to this device alone";
}

TEST_F(OnlineFlowTest, SeatsAboveADepartedMemberMoveDownBeforeTheMatch) {
    // Four people in a room for five: it never fills, so no start can interfere with the seats.
    for (int k = 0; k < 4; ++k) {
        Add().mFlow.FindOnlineMatch(5);
        Run(0.5);
    }
    mDevices[1]->mClient.Disconnect();
    Run(0.5);
    // With seat 1 gone, seat 0 stays, 2 becomes 1 and 3 becomes 2.
    EXPECT_EQ(mDevices[0]->mFlow.LocalSeat(), 0);
    EXPECT_EQ(mDevices[2]->mFlow.LocalSeat(), 1);
    EXPECT_EQ(mDevices[3]->mFlow.LocalSeat(), 2);
    // The master's screen names the seat that was left, 1, although the seat that ends up free
    // after the move is 3.
    EXPECT_EQ(mDevices[0]->mScreens.mFound.back(), "?@1");
    // The master reopened the room: a newcomer takes the free seat at the end.
    Add().mFlow.FindOnlineMatch(5);
    Run(0.5);
    EXPECT_EQ(mDevices[4]->mFlow.LocalSeat(), 3);
}

TEST_F(OnlineFlowTest, APrivateRoomIsJoinedByItsCodeAndEndsWhenAFriendLeaves) {
    Device& creator = Add();
    ASSERT_TRUE(creator.mFlow.OnCreateRoom());
    // The code is already known here, before the room itself has been requested.
    const int code = creator.mFlow.RoomCode();
    creator.mFlow.OnCreatPrivateRoom(3);
    Run(0.5);
    EXPECT_EQ(creator.mScreens.Last(), "Created " + std::to_string(code));
    creator.mFlow.OnCreatorJoinRoom();
    EXPECT_EQ(creator.mScreens.Last(), "Waiting " + std::to_string(code) + " 1/3");

    Device& wrong = Add();
    // The code is drawn at random, so the wrong one is chosen to differ from it: 1111, or 2222 if
    // 1111 was drawn.
    const int wrongCode = code == 1111 ? 2222 : 1111;
    wrong.mFlow.OnJoinPrivateRoom(wrongCode);
    Run(0.5);
    EXPECT_EQ(wrong.mScreens.Last(), "InvalidCode " + std::to_string(wrongCode));

    Device& friend1 = Add();
    friend1.mFlow.OnJoinPrivateRoom(code);
    Run(0.5);
    EXPECT_EQ(friend1.mScreens.Last(), "Joining");
    EXPECT_EQ(creator.mScreens.mJoined, "2/3");
    Device& friend2 = Add();
    friend2.mFlow.OnJoinPrivateRoom(code);
    Run(0.5);
    // The third member has filled the room and the start is pending. The five seconds that follow
    // would cover it, so the missing games show that the departure called it off.
    friend2.mClient.Disconnect();
    Run(5.0);
    EXPECT_EQ(creator.mScreens.Last(), "LostConnection");
    EXPECT_EQ(friend1.mScreens.Last(), "LostConnection");
    EXPECT_EQ(creator.Game(), nullptr);
    EXPECT_EQ(friend1.Game(), nullptr);
}

// The creator's lengths of turns and bids travel with its room; every device of the match counts them, and
// every device alike replaces a length out of range by its default.
TEST_F(OnlineFlowTest, EveryDeviceOfAMatchCountsTheTurnAndBidLengthsOfItsRoom) {
    // `mCounted` is what both devices must end up with. The joiners of the random rooms bring
    // other lengths, such as 30 and 10 against the room's 90 and 20, to show that their own
    // setting has no effect.
    struct Case {
        const char* mName;
        bool mPrivate;
        int mSeats;
        TimerLengths mCreator;
        TimerLengths mJoiner;
        TimerLengths mCounted;
    };
    const std::vector<Case> cases = {
        {"a random room", false, 2, {90, 20}, {30, 10}, {90, 20}},
        {"a private room", true, 2, {45, 30}, {}, {45, 30}},
        {"lengths out of range", false, 3, {1000, 2}, {120, 30}, {60, 15}},
        {"the shortest and longest lengths", true, 2, {15, 60}, {}, {15, 60}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Device& creator = Add();
        // Set before the room is made, because the room carries the creator's lengths to the
        // others.
        creator.mFlow.SetTimerLengths(c.mCreator);
        Device& joiner = Add();
        joiner.mFlow.SetTimerLengths(c.mJoiner);
        if (c.mPrivate) {
            ASSERT_TRUE(creator.mFlow.OnCreateRoom());
            creator.mFlow.OnCreatPrivateRoom(c.mSeats);
            Run(0.5);
            joiner.mFlow.OnJoinPrivateRoom(creator.mFlow.RoomCode());
        } else {
            creator.mFlow.FindOnlineMatch(c.mSeats);
            Run(0.5);
            joiner.mFlow.FindOnlineMatch(c.mSeats);
        }
        // A room for two is full once the joiner enters and starts four seconds later. The room
        // for three has only two people, so it waits out the twenty seconds for a computer seat
        // and then the four.
        Run(c.mSeats == 2 ? 5.0 : 25.0);
        for (Device* device : {&creator, &joiner}) {
            ASSERT_NE(device->Game(), nullptr);
            EXPECT_EQ(device->Game()->TurnLength(), static_cast<float>(c.mCounted.mTurnSeconds));
            EXPECT_EQ(device->Game()->BidLength(), static_cast<float>(c.mCounted.mBidSeconds));
            EXPECT_EQ(device->mScene->Timer().mTimeEachRound, static_cast<float>(c.mCounted.mTurnSeconds));
        }
    }
}

// The creator's speed travels with its room: every device of the match paces it alike, whatever its own
// setting, and a room whose speed names no speed plays at normal speed. The match stays one state.
TEST_F(OnlineFlowTest, EveryDeviceOfAMatchGoesAtTheSpeedOfItsRoom) {
    struct Case {
        const char* mName;
        bool mPrivate;
        GameSpeed mCreator;
        GameSpeed mJoiner;
        // Written over the room's speed before anybody joins, as another program might.
        const char* mForged;
        GameSpeed mPlayed;
    };
    const std::vector<Case> cases = {
        {"a random room made fast", false, GameSpeed::Fast, GameSpeed::Normal, nullptr, GameSpeed::Fast},
        {"a private room made fast", true, GameSpeed::Fast, GameSpeed::Normal, nullptr, GameSpeed::Fast},
        {"a private room made at normal speed", true, GameSpeed::Normal, GameSpeed::Fast, nullptr,
         GameSpeed::Normal},
        {"a room naming no speed", true, GameSpeed::Fast, GameSpeed::Fast, "faster", GameSpeed::Normal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        Device& creator = Add();
        creator.mFlow.SetGameSpeed(c.mCreator);
        Device& joiner = Add();
        joiner.mFlow.SetGameSpeed(c.mJoiner);
        if (c.mPrivate) {
            ASSERT_TRUE(creator.mFlow.OnCreateRoom());
            creator.mFlow.OnCreatPrivateRoom(2);
            Run(0.5);
        } else {
            creator.mFlow.FindOnlineMatch(2);
            Run(0.5);
        }
        // Has to happen between the making of the room and the joining. In this case both devices
        // ask for Fast and still play at Normal, which shows that the creator too goes by the room
        // and not by its own setting.
        if (c.mForged != nullptr) {
            creator.mClient.SetRoomProperties({{"gamespeed", std::string(c.mForged)}});
            Deliver();
        }
        c.mPrivate ? joiner.mFlow.OnJoinPrivateRoom(creator.mFlow.RoomCode())
                   : joiner.mFlow.FindOnlineMatch(2);
        Run(5.0);
        for (Device* device : {&creator, &joiner}) {
            ASSERT_NE(device->Game(), nullptr);
            EXPECT_EQ(device->Game()->mGameSpeed, c.mPlayed);
        }
        // Plays until twenty calls are recorded, with 100 rounds as the limit in case the match
        // stalls. When neither device has a decision to take, an extra second lets the queue and
        // the scheduler move on.
        for (int decision = 0; decision < 100 && creator.Game()->RecordedCalls().size() < 20; ++decision) {
            if (!creator.Act() && !joiner.Act()) {
                Run(1.0);
            }
            Run(0.5);
        }
        // Without this, the comparisons below would also pass on two matches in which hardly
        // anything happened.
        EXPECT_GE(creator.Game()->RecordedCalls().size(), 20u);
        EXPECT_EQ(joiner.Game()->RecordedCalls(), creator.Game()->RecordedCalls());
        EXPECT_EQ(GameStateHash(*joiner.Game()), GameStateHash(*creator.Game()));
    }
}

TEST_F(OnlineFlowTest, APrivateRoomOfTwoStartsOnBothDevicesAndGetsNoComputerSeats) {
    Device& creator = AddPrivateRoomCreator(2);
    Device& joiner = Add();
    joiner.mFlow.OnJoinPrivateRoom(creator.mFlow.RoomCode());
    // Longer than the twenty seconds after which a random room gets computer seats, so their
    // absence is a result and not a matter of too little time.
    Run(30.0);
    ASSERT_NE(creator.Game(), nullptr);
    ASSERT_NE(joiner.Game(), nullptr);
    EXPECT_EQ(joiner.Game()->mPlayerCount, 2);
    EXPECT_EQ(joiner.Game()->GetLocalID(), 1);
    EXPECT_TRUE(creator.mFlow.FakePlayerIDs().empty());
    EXPECT_EQ(GameStateHash(*creator.Game()), GameStateHash(*joiner.Game()));
}

// The device that lost its room runs the call the master sends the others for it, through its own queue, so
// that it is checked and in the device's record like every other action.
TEST_F(OnlineFlowTest, ADeviceThatLosesItsRoomInTheMatchTakesItsSeatOutThroughItsQueue) {
    // The loss is noticed in two ways: on returning from a pause to find the room gone, or through
    // a lost-connection event followed by the return. Both must lead to the same single call.
    for (const bool backFromTheBackground : {false, true}) {
        SCOPED_TRACE(backFromTheBackground ? "back from the background" : "the connection failed");
        Device& creator = AddPrivateRoomCreator(2);
        Device& joiner = Add();
        joiner.mFlow.OnJoinPrivateRoom(creator.mFlow.RoomCode());
        Run(10.0);
        ASSERT_NE(joiner.Game(), nullptr);
        ASSERT_TRUE(joiner.Game()->IsInGame());
        joiner.mFlow.OnPause(mScheduler.Now());
        joiner.mClient.Disconnect();
        Deliver();
        if (backFromTheBackground) {
            joiner.mFlow.OnResume(mScheduler.Now());
        } else {
            // The event is handed to the flow directly, while it is still paused, so that the
            // moment it arrives is fixed.
            Rooms::RoomEvent lost;
            lost.mKind = Rooms::RoomEvent::Kind::ConnectionLost;
            joiner.mFlow.OnRoomEvent(lost);
            joiner.mFlow.OnResume(mScheduler.Now());
        }
        Run(5.0);
        EXPECT_TRUE(joiner.Game()->PlayerAt(1).mIsBankrupt);
        for (Device* device : {&creator, &joiner}) {
            const std::vector<std::string>& executed = device->mScene->Network().ExecutedCalls();
            // Seat 1 is the joiner. The count must be exactly one on both devices: the creator
            // runs the call for the departed member, and the joiner must not repeat it when the
            // event and the resume both report the loss.
            EXPECT_EQ(std::count(executed.begin(), executed.end(), "OnDeclareBankruptcy,1,True"), 1);
        }
    }
}

TEST_F(OnlineFlowTest, ADeviceWhoseStateDriftsFromTheMastersReportsItOnceAndForgedHashesAreDropped) {
    Device& creator = AddPrivateRoomCreator(2);
    Device& joiner = Add();
    Platform::TemporaryDirectory folder;
    creator.mFlow.SetReportFolder(folder.Path() / "creator");
    joiner.mFlow.SetReportFolder(folder.Path() / "joiner");
    joiner.mFlow.OnJoinPrivateRoom(creator.mFlow.RoomCode());
    Run(5.0);
    ASSERT_NE(joiner.Game(), nullptr);
    ASSERT_FALSE(joiner.mFlow.LastReport().has_value());

    const std::size_t droppedBefore = creator.mScene->Network().DroppedCalls().size();
    // The master sends these itself, so only their form can get them refused. In turn: characters
    // that are not hexadecimal, a count of 7 where the others have 10, two digits in place of
    // sixteen, and a count given as text.
    const std::vector<std::vector<Rooms::Value>> forged = {
        {10, std::string("00000000000000zz")},
        {7, std::string("0000000000000000")},
        {10, std::string("00")},
        {std::string("10"), std::string("0000000000000000")},
    };
    for (const auto& arguments : forged) {
        Forge(creator, CallQueue::kStateHashCall, arguments);
    }
    // A well-formed hash from a device that is not the master.
    Forge(joiner, CallQueue::kStateHashCall, {10, std::string("0000000000000000")});
    // Four malformed calls and the one from the wrong sender: five more than before.
    EXPECT_EQ(creator.mScene->Network().DroppedCalls().size(), droppedBefore + forged.size() + 1);

    // The joiner's ledger drifts; every later hash of the joiner differs from the master's.
    joiner.Game()->PlayerAt(0).mMoney += 1;
    // Aims at 25 executed calls, while the check below asks for 20, which leaves room for a match
    // that is slow to get there.
    for (int decision = 0; decision < 200 && joiner.mScene->Network().ExecutedCalls().size() < 25;
         ++decision) {
        if (!creator.Act() && !joiner.Act()) {
            Run(1.0);
        }
        Run(0.5);
    }
    ASSERT_GE(joiner.mScene->Network().ExecutedCalls().size(), 20u);
    EXPECT_TRUE(joiner.mScene->Network().HasDesynced());
    // The master's hash is the reference, so only the other device finds itself out of step.
    EXPECT_FALSE(creator.mScene->Network().HasDesynced());
    // Naming a report folder does not create it; it appears with the first report.
    EXPECT_FALSE(std::filesystem::exists(folder.Path() / "creator"));
    ASSERT_TRUE(joiner.mFlow.LastReport().has_value());
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path() / "joiner")) {
        ++files;
    }
    EXPECT_EQ(files, 1) << "one report however many hashes differ";
    std::ifstream in(*joiner.mFlow.LastReport());
    // With the last argument false, the parser returns a discarded value on bad input where it
    // would otherwise throw, and the next line catches that.
    const nlohmann::json report = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(report.is_discarded());
    EXPECT_EQ(report["format"], "vantora-replay");
    EXPECT_EQ(report["localSeat"], 1);
    EXPECT_EQ(report["desync"]["callCount"], CallQueue::kHashInterval);
    // Sixteen hexadecimal digits and the terminating zero. `%016llx` pads with leading zeros, as
    // in the report, so that small hashes compare equal as text.
    char masterHash[17];
    std::snprintf(masterHash, sizeof masterHash, "%016llx",
                  static_cast<unsigned long long>(
                      creator.mScene->Network().StateHashes().at(CallQueue::kHashInterval)));
    EXPECT_EQ(report["desync"]["masterHash"], masterHash);
    EXPECT_NE(report["desync"]["ownHash"], report["desync"]["masterHash"]);
    EXPECT_GE(report["calls"].size(), CallQueue::kHashInterval);
    EXPECT_EQ(report["chestOrder"].size(), 16u);
    // The report is a replay file: the developer replays this device's side of the match from it.
    const Platform::Result<ReplayOutcome> replayed = ReplayGame(mResources, report);
    ASSERT_TRUE(replayed.IsOk()) << replayed.Message();
    EXPECT_TRUE(replayed.Value().mDroppedCalls.empty());
}

TEST_F(OnlineFlowTest, RoomCodesAreFourDigitsFromOneToNine) {
    Device& device = Add();
    // The code is random, so many draws are checked. A code such as 1305 would have the right
    // length and still fail for its 0.
    for (int draw = 0; draw < 200; ++draw) {
        ASSERT_TRUE(device.mFlow.OnCreateRoom());
        const std::string code = std::to_string(device.mFlow.RoomCode());
        ASSERT_EQ(code.size(), 4u) << code;
        EXPECT_EQ(code.find('0'), std::string::npos) << code;
    }
}

TEST_F(OnlineFlowTest, WithoutANetworkNothingIsSentAndTheNoInternetScreenShows) {
    Device& device = Add();
    device.mFlow.SetReachability([] { return false; });
    device.mFlow.FindOnlineMatch(2);
    EXPECT_EQ(device.mScreens.Last(), "NoInternet");
    EXPECT_FALSE(device.mFlow.OnCreateRoom());
    device.mFlow.OnJoinPrivateRoom(1234);
    EXPECT_EQ(device.mScreens.Last(), "NoInternet");
    // Gives anything that was queued in spite of the missing network the time to go out before the
    // connection is checked.
    Run(1.0);
    EXPECT_FALSE(device.mClient.IsConnected());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Adds what coming back to a seat needs. The service issues tokens and measures grace time on the
// virtual clock, so a seat kept for sixty seconds costs the test no real time.
class RejoinFlowTest : public OnlineFlowTest {
protected:
    RejoinFlowTest() : OnlineFlowTest(OnVirtualTime{}) {}

    // Three devices in a running random match, with the rooms they create keeping a seat `grace` seconds.
    void StartMatchOfThree(double grace) {
        for (int k = 0; k < 3; ++k) {
            Device& device = Add();
            // Set before the search, since the device that makes the room gives it its grace time.
            device.mFlow.SetGraceSeconds(grace);
            device.mFlow.FindOnlineMatch(3);
            Run(0.5);
        }
        Run(5.0);
        for (auto& device : mDevices) {
            ASSERT_NE(device->Game(), nullptr);
        }
    }
    // Each device, in turn, takes the decision shown, unless its board is covered by the reconnecting card;
    // false when none could.
    bool PlayOneDecision() {
        // The devices are asked in a fixed order and the first one able to act ends the round. One
        // virtual second passes whether or not a decision was taken, so a loop of these calls also
        // moves the clock.
        for (auto& device : mDevices) {
            if (device->mScreens.Last() != "Reconnecting" && device->Act()) {
                Run(1.0);
                return true;
            }
        }
        Run(1.0);
        return false;
    }
    // What the device's board said about the seat's connection, in order.
    static std::vector<NotificationType> ConnectionNotices(const Device& device, int seat) {
        // Keeps only the two kinds of notice about a connection, and only those for this seat, so
        // that ordinary game notices do not disturb the comparison.
        std::vector<NotificationType> notices;
        for (const NotificationDetails& details : device.mView.Notifications()) {
            if ((details.type == NotificationType::Reconnecting || details.type == NotificationType::Back) &&
                details.player1 == seat) {
                notices.push_back(details.type);
            }
        }
        return notices;
    }
    void CutNetwork(Device& device, double seconds) {
        // The deadline is set first, so the `Deliver` that follows drops the present connection at
        // once, without any time passing. Connections made before the deadline are dropped in the
        // same way.
        mNetworkDownUntil[&device] = mScheduler.Now() + seconds;
        Deliver();
    }
};

TEST_F(RejoinFlowTest, ADeviceCutWithinTheGraceTimeComesBackToItsSeatAndEveryDeviceAgrees) {
    // Pairs the device to be cut, by its index, with a condition tested on that device. Index 0
    // serves for the master because the first device to search makes the room.
    const struct Moment {
        const char* mName;
        int mDevice;
        std::function<bool(Device&)> mReached;
    } moments[] = {
        {"its own turn", 1, [](Device& d) { return d.Game()->IsLocalPlayerTurn(); }},
        {"while it is the master", 0, [](Device& d) { return d.mClient.IsMasterClient(); }},
        {"during an auction", 2, [](Device& d) { return d.Game()->IsAuctionOpen(); }},
        {"another's turn, late in the match", 2,
         [](Device& d) { return d.Game()->mTurnCount > 6 && !d.Game()->IsLocalPlayerTurn(); }},
    };
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.mName);
        // Each moment gets a new match. The map holds pointers to the old devices, so it is
        // cleared with them before anything is delivered again.
        mDevices.clear();
        mNetworkDownUntil.clear();
        StartMatchOfThree(60.0);
        Device& cut = *mDevices[static_cast<std::size_t>(moment.mDevice)];
        for (int decision = 0; decision < 400 && !moment.mReached(cut); ++decision) {
            PlayOneDecision();
        }
        ASSERT_TRUE(moment.mReached(cut)) << "the match never came to the moment";
        const int seat = cut.Game()->GetLocalID();
        // Five seconds is well inside the grace time of sixty. Attempts come 1, 3 and 7 seconds
        // after the cut, so the first that can succeed is the one at seven.
        CutNetwork(cut, 5.0);
        EXPECT_TRUE(cut.mFlow.IsReconnecting());
        EXPECT_EQ(cut.mScreens.Last(), "Reconnecting");
        // Six rounds of one second each end before that attempt, so the others may play on and
        // leave the returning device calls to catch up with.
        for (int decision = 0; decision < 6; ++decision) {
            PlayOneDecision();
        }
        Run(10.0);
        EXPECT_FALSE(cut.mFlow.IsReconnecting());
        EXPECT_EQ(cut.mScreens.Last(), "Reconnected");
        EXPECT_FALSE(cut.mFlow.IsCatchingUp()) << "level with its room, it plays at the board's pace again";
        // The catch-up is told once, however few frames it took.
        EXPECT_TRUE(cut.mFlow.TakeFinishedCatchUp());
        EXPECT_FALSE(cut.mFlow.TakeFinishedCatchUp());
        EXPECT_TRUE(cut.mClient.IsInRoom());
        const std::size_t turnWhenBack = cut.Game()->mTurnCount;
        for (int decision = 0; decision < 30; ++decision) {
            PlayOneDecision();
        }
        EXPECT_GT(cut.Game()->mTurnCount, turnWhenBack + 2) << "the match goes on once the device is back";
        // Lets calls still under way arrive on every device, since the hashes and call lists can
        // only match once the queues are empty.
        Run(10.0);
        for (auto& device : mDevices) {
            EXPECT_FALSE(device->Game()->PlayerAt(seat).mIsBankrupt);
            EXPECT_EQ(GameStateHash(*device->Game()), GameStateHash(*mDevices[0]->Game()));
            // The whole history is compared, not just the final state: the device that was away
            // must have run the calls it missed, in the same order as the rest.
            EXPECT_EQ(device->mScene->Network().ExecutedCalls(),
                      mDevices[0]->mScene->Network().ExecutedCalls());
            EXPECT_EQ(device->Game()->mEventLog.OldestFirst(), mDevices[0]->Game()->mEventLog.OldestFirst());
            EXPECT_FALSE(device->mScene->Network().HasDesynced());
            EXPECT_EQ(device->mScene->Network().CallsOnTheirWay(), 0);
            // One pair exactly, on the cut device's board as well as the others; a failed attempt
            // in between must not announce the loss again.
            EXPECT_EQ(
                ConnectionNotices(*device, seat),
                (std::vector<NotificationType>{NotificationType::Reconnecting, NotificationType::Back}));
        }
    }
}

TEST_F(RejoinFlowTest, ADeviceTriesAgainAfterOneTwoAndFourSecondsAndIsDepartedEverywhereWhenNotBackInTime) {
    StartMatchOfThree(10.0);
    Device& cut = *mDevices[1];
    const int seat = cut.Game()->GetLocalID();
    ASSERT_TRUE(cut.mClient.Ticket().has_value());
    ASSERT_TRUE(cut.Game()->IsInGame());
    // Down for thirty seconds against a grace time of ten, so none of the attempts can succeed.
    CutNetwork(cut, 30.0);
    // Cutting the network takes no virtual time, so this equals the moment of the first drop,
    // which appears below as 0.0.
    const double cutAt = mScheduler.Now();
    EXPECT_TRUE(cut.mFlow.IsReconnecting());
    Run(20.0);
    EXPECT_FALSE(cut.mFlow.IsReconnecting());
    std::vector<double> tries;
    for (double dropped : mConnectionsDropped) {
        tries.push_back(dropped - cutAt);
    }
    // The last try comes at the end of the grace time.
    EXPECT_EQ(tries, (std::vector<double>{0.0, 1.0, 3.0, 7.0, 10.0}));
    for (auto& device : mDevices) {
        EXPECT_TRUE(device->Game()->PlayerAt(seat).mIsBankrupt);
    }
    // Only the two devices that stayed are compared; for the one that was cut, the loop above
    // checks just that it too has its seat out.
    EXPECT_EQ(GameStateHash(*mDevices[0]->Game()), GameStateHash(*mDevices[2]->Game()));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
