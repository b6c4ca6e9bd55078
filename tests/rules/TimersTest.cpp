/*
 * Checks the turn countdown in a single-player game presented as an online match, and that other
 * games run without one. LaunchFakeMatch builds the scene and steps the scheduler to the start of
 * the first turn; the tests then move virtual time on and read the effects from the manager, the
 * timer and the view double. An expired turn becomes an OnTimeOut call that raises the seat's
 * afkCount and passes the turn on, and the third one removes the seat. Online, the master alone
 * sends that call, and it takes effect when the room returns it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "online/CallQueue.h"
#include "platform/DebugLog.h"
#include "ports/ComputerOpponent.h"
#include "rules/TimeController.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;

// Sends the debug log to a callback for as long as it lives.
class LogCapture {
public:
    explicit LogCapture(std::function<void(Platform::LogCategory, std::string_view)> onLine) {
        Platform::DebugLog::SetSink(std::move(onLine));
    }
    // An empty function takes the callback out, so the log cannot call into locals of a test that
    // has ended.
    ~LogCapture() { Platform::DebugLog::SetSink({}); }
    // A copy would clear the sink from its own destructor while the first object still relies on
    // it.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
};

class TimersTest : public GameFixture {
protected:
    // A whole number of frames: 10 seconds are 640 frames of 1/64 second.
    static constexpr float kTurnSeconds = 10.0f;
    // A frame length that binary floating point holds exactly, so the countdown reaches zero on a frame.
    static constexpr double kFrameSeconds = 1.0 / 64.0;

    // A single-player game presented as an online match, stopped as soon as the first turn has started.
    void LaunchFakeMatch(int seats) {
        mScheduler.SetFrameSeconds(kFrameSeconds);
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = 11;
        settings.mIsFakeMultiplayer = true;
        settings.mTimeEachRound = kTurnSeconds;
        Ports ports = mView.AsPorts();
        ports.mComputer = &mOpponent;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, ports, settings);
        mOpponent.mGame = &Manager();
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(seats).IsOk());
        // Ends either when the countdown starts or when the scheduler has nothing left to run; the
        // assertion after the loop tells the two apart.
        while (!Timer().mStartTime && mScheduler.RunNext()) {
        }
        ASSERT_TRUE(Timer().mStartTime);
        mTurnStart = mScheduler.Now();
    }
    TimeController& Timer() { return mScene->Timer(); }
    void RunTo(double time) {
        // Stops at the first step that reaches the time, so the clock can end past it if a step
        // overshoots. It also returns, without a failure, when the scheduler runs dry.
        while (mScheduler.Now() < time && mScheduler.RunNext()) {
        }
    }
    // Steps until one more turn has timed out, for at most `seconds` of virtual time.
    void RunUntilTimedOut(double seconds) {
        const int before = NotificationCount(NotificationType::TimedOut);
        const double limit = mScheduler.Now() + seconds;
        while (NotificationCount(NotificationType::TimedOut) == before && mScheduler.Now() < limit &&
               mScheduler.RunNext()) {
        }
    }
    bool CallRecorded(const std::string& call) {
        const std::vector<std::string>& calls = Manager().RecordedCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }

    ScriptedOpponent mOpponent{mScheduler};
    double mTurnStart = 0.0;
};

// After 5 seconds the ring is half full. At exactly 10 seconds it is empty but the turn still
// belongs to seat 0, because the time-out comes when the remaining time drops below zero, one
// frame later.
TEST_F(TimersTest, TheRingDrainsAndTheTurnTimesOutOnTheFirstFrameAfterItsLength) {
    LaunchFakeMatch(3);
    RunTo(mTurnStart + kTurnSeconds / 2);
    EXPECT_FLOAT_EQ(mView.TurnFill(0), 0.5f);

    RunTo(mTurnStart + kTurnSeconds);
    EXPECT_FLOAT_EQ(mView.TurnFill(0), 0.0f);
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(NotificationCount(NotificationType::TimedOut), 0);

    ASSERT_TRUE(mScheduler.RunNext());
    EXPECT_EQ(Manager().mActiveID, 1);
    ASSERT_EQ(NotificationCount(NotificationType::TimedOut), 1);
    EXPECT_EQ(mView.Notifications().back().player1, 0);
    EXPECT_EQ(Seat(0).afkCount, 1);
    EXPECT_TRUE(CallRecorded("OnTimeOut,True,True,0"));
    // The next turn starts a full countdown of its own.
    EXPECT_FALSE(Manager().mHandleTimeOutFlag);
    EXPECT_FLOAT_EQ(Timer().mTimeCurrentRound, kTurnSeconds);
}

// The double 2 + 2 has given seat 0 the dice again. The time-out must still pass the turn to seat
// 1, so the list of rolls stays at one and the dice control is hidden.
TEST_F(TimersTest, ASeatThatTimesOutAfterADoubleDoesNotRollAgain) {
    LaunchFakeMatch(3);
    Manager().PlayRoll(2, 2);
    RunTo(mScheduler.Now() + 3.0);
    ASSERT_EQ(Manager().mActiveID, 0);
    ASSERT_TRUE(Screen().IsDiceControlShown());

    RunUntilTimedOut(2 * kTurnSeconds);
    ASSERT_EQ(NotificationCount(NotificationType::TimedOut), 1);
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(mView.DiceRolls().size(), 1u);
    EXPECT_FALSE(Screen().IsDiceControlShown());
    EXPECT_TRUE(CallRecorded("OnTimeOut,True,True,0"));
}

// The pop-up's cost is 3 minus afkCount: 2 after the first time-out and 1 after the second. The
// third brings a kick notification in place of a time-out. The cash is still kStartingMoney, so
// the seat goes out without any debt.
TEST_F(TimersTest, TheThirdTimedOutTurnKicksTheSeatOutWhateverItsCash) {
    LaunchFakeMatch(3);
    mScheduler.RunUntilIdle(20 * kTurnSeconds);

    EXPECT_EQ(NotificationCount(NotificationType::TimedOut), 2);
    // Each time-out's pop-up counts down the time-outs left: the last before the kick warns of it.
    std::vector<int> left;
    for (const NotificationDetails& shown : mView.Notifications()) {
        if (shown.type == NotificationType::TimedOut) {
            left.push_back(shown.cost);
        }
    }
    EXPECT_EQ(left, (std::vector<int>{2, 1}));
    ASSERT_EQ(NotificationCount(NotificationType::KickedOut), 1);
    EXPECT_EQ(mView.Notifications().back().player1, 0);
    EXPECT_EQ(Seat(0).afkCount, 3);
    EXPECT_TRUE(Seat(0).mIsBankrupt);
    EXPECT_EQ(Seat(0).mMoney, Game::kStartingMoney);
    EXPECT_EQ(mView.SeatOutCause(0), "Kicked");
    EXPECT_FALSE(Manager().mIsKickedOut);
    EXPECT_EQ(Manager().mKOOrder, std::vector<int>{0});
    EXPECT_TRUE(Manager().IsPostGame());
    ASSERT_TRUE(mView.EndScreenShown().has_value());
    EXPECT_FALSE(mView.EndScreenShown()->mWon);
    // The ended game stops its countdown, so nothing steps frames any more.
    EXPECT_FALSE(Timer().mStartTime);
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(TimersTest, AStaleTimeOutIsDroppedWithoutTouchingThePlayingSeat) {
    LaunchFakeMatch(3);
    RunTo(mTurnStart + 1.0);
    int completions = 0;

    std::vector<Platform::LogCategory> logged;
    std::vector<std::string> lines;
    mScene->Network().SetOnCallFinished([&completions] { ++completions; });
    {
        const LogCapture capture([&](Platform::LogCategory category, std::string_view line) {
            logged.push_back(category);
            lines.emplace_back(line);
        });
        Platform::DebugLog::SetEnabled(Platform::LogCategory::CallQueue, true);
        // Seat 1's time-out arriving after its own end of turn, while seat 0 plays.
        mScene->Network().OnNetworkCallQueue("OnTimeOut,True,True,1");
    }
    EXPECT_EQ(logged, std::vector<Platform::LogCategory>{Platform::LogCategory::CallQueue});
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 is a prefix test, so whatever the line says after the
    // seat number does not matter.
    EXPECT_EQ(lines[0].rfind("dropped OnTimeOut,True,True,1: stale time-out of seat 1", 0), 0u) << lines[0];
    EXPECT_EQ(mScene->Network().DroppedCalls(), std::vector<std::string>{"OnTimeOut,True,True,1"});
    // A dropped call must still count as finished, or the queue would not move on to the next one.
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(Seat(0).afkCount, 0);
    EXPECT_EQ(Seat(1).afkCount, 0);
    EXPECT_EQ(NotificationCount(NotificationType::TimedOut), 0);
    // One second had passed before the stale call, and 10 - 1 = 9 shows that it did not restart
    // the countdown.
    EXPECT_FLOAT_EQ(Timer().mTimeCurrentRound, kTurnSeconds - 1.0f);
}

TEST_F(TimersTest, OnlineOnlyTheMasterSendsTheTimeOutAndOnlyOncePerTurn) {
    for (const bool master : {true, false}) {
        SCOPED_TRACE(master ? "master" : "not master");
        LaunchFakeMatch(3);
        FakeRoom network(master);
        Manager().mPorts.mNetwork = &network;
        Manager().SetGameMode(Mode::OnlineMultiplayer);

        RunTo(mTurnStart + kTurnSeconds / 2);
        EXPECT_FLOAT_EQ(mView.TurnFill(0), 0.5f);
        // Until the room hands the time-out back, the countdown runs on below zero.
        RunTo(mTurnStart + 3 * kTurnSeconds);
        // The remaining time has been negative for 20 seconds by now, which is 1280 frames, yet
        // the master has sent a single call and the other device none.
        EXPECT_EQ(network.mSent,
                  master ? std::vector<std::string>{"OnTimeOut,True,True,0"} : std::vector<std::string>{});
        EXPECT_EQ(Manager().mActiveID, 0);
        EXPECT_EQ(NotificationCount(NotificationType::TimedOut), 0);
        // The room goes out of scope at the end of each pass, while the scene lives on.
        Manager().mPorts.mNetwork = nullptr;
    }
}

struct UntimedCase {
    const char* mName;
    Mode mMode;
    bool mFakeMultiplayer;
};

class TimersUntimedTest : public TimersTest, public ::testing::WithParamInterface<UntimedCase> {};

TEST_P(TimersUntimedTest, NoTimerRunsAndNobodyTimesOut) {
    GameSettings settings;
    settings.mIsFakeMultiplayer = GetParam().mFakeMultiplayer;
    // One second instead of ten, so that a countdown running here would soon show up as a
    // time-out.
    settings.mTimeEachRound = 1.0f;
    Launch(GetParam().mMode, 3, settings);
    // A running countdown keeps stepping frames, so an idle scheduler right after the launch is
    // the sign that none was started.
    EXPECT_TRUE(mScheduler.IsIdle());
    Roll(1, 3);
    EndTurn();
    Run();

    EXPECT_FALSE(Timer().mStartTime);
    EXPECT_TRUE(mScheduler.IsIdle());
    // In single player the computer seats play their turns and hand the device back to the person.
    EXPECT_EQ(Manager().mActiveID, GetParam().mMode == Mode::Singleplayer ? 0 : 1);
    EXPECT_EQ(NotificationCount(NotificationType::TimedOut), 0);
    EXPECT_EQ(Seat(1).afkCount, 0);
}

// The second row shows that the fake-match setting starts no countdown in a local game.
INSTANTIATE_TEST_SUITE_P(
    Timers, TimersUntimedTest,
    ::testing::Values(UntimedCase{"LocalGame", Mode::LocalMultiplayer, false},
                      UntimedCase{"LocalGameWithTheFakeMatchSetting", Mode::LocalMultiplayer, true},
                      UntimedCase{"PlainSinglePlayer", Mode::Singleplayer, false}),
    [](const ::testing::TestParamInfo<UntimedCase>& param) { return std::string(param.param.mName); });

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
