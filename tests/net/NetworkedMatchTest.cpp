#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "commands/SeatDecisions.h"
#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "scene/GameScene.h"
#include "scene/GameState.h"
#include "services/net/RoomClient.h"
#include "support/GameFixture.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Services::RoomClient;

// One phone of a match: the game scene with the room client as its call queue's room.
struct Phone {
    Phone(const std::string& url, Platform::Scheduler& scheduler, const GameData& data, int seat)
        : mClient(Settings(url)), mView(scheduler) {
        GameSettings settings;
        settings.mSeed = static_cast<std::uint64_t>(seat) + 7;
        settings.mTimersEnabled = false;
        settings.mTilesPerRow = data.TilesPerRow();
        mScene = std::make_unique<GameScene>(data, scheduler, mView.AsPorts(), settings, &mClient);
        mScene->Manager().SetPlayerID(seat);
        mClient.SetNetwork(&mScene->Network());
    }
    static RoomClient::Settings Settings(const std::string& url) {
        RoomClient::Settings settings;
        settings.mServerUrl = url;
        return settings;
    }
    GameManager& Game() { return mScene->Manager(); }
    CallQueue& Network() { return mScene->Network(); }
    std::size_t Handled() { return Network().ExecutedCalls().size() + Network().DroppedCalls().size(); }

    // The person takes the decision the screen offers, if any; false when there is none.
    bool Act() { return Network().IsIdle() && !Game().IsPostGame() && TakeTheShownDecision(Game(), true); }

    RoomClient mClient;
    HeadlessView mView;
    std::unique_ptr<GameScene> mScene;
};

class NetworkedMatchTest : public ::testing::Test {
protected:
    // App frames on both phones: the room clients apply what arrived, the clock runs what is due.
    bool RunUntil(const std::function<bool()>& done) {
        for (int frame = 0; frame < 3000; ++frame) {
            for (Phone* phone : mPhones) {
                phone->mClient.Pump();
            }
            for (int step = 0; step < 10000 && mScheduler.RunNext(); ++step) {
            }
            if (done()) {
                return true;
            }
            usleep(2 * 1000);
        }
        return false;
    }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    std::vector<Phone*> mPhones;
};

TEST_F(NetworkedMatchTest, TwoPhonesPlayThroughTheServerAndAgreeAfterEveryTurn) {
    ServerProcess server;
    ASSERT_TRUE(server.IsListening());
    Platform::Resources resources(ShippedDataDir());
    Platform::Result<GameData> data = GameData::Load(resources, VantoraConstants::Skin, 9);
    ASSERT_TRUE(data.IsOk()) << data.Message();
    const std::string url = "ws://127.0.0.1:" + std::to_string(server.Port()) + "/";
    Phone host(url, mScheduler, data.Value(), 0);
    Phone guest(url, mScheduler, data.Value(), 1);
    mPhones = {&host, &guest};

    ASSERT_TRUE(host.mClient.Connect("Player1").IsOk());
    ASSERT_TRUE(guest.mClient.Connect("Player2").IsOk());
    Rooms::RoomOptions options;
    options.mName = "7777";
    options.mMaxMembers = 2;
    ASSERT_TRUE(RunUntil([&] { return host.mClient.IsConnected() && guest.mClient.IsConnected(); }));
    host.mClient.CreateRoom(options);
    ASSERT_TRUE(RunUntil([&] { return host.mClient.IsInRoom(); }));
    guest.mClient.JoinRoom("7777");
    ASSERT_TRUE(RunUntil([&] { return guest.mClient.IsInRoom(); }));
    // The seats are the members' places in actor order, whatever seat a member publishes for itself.
    host.mClient.SetMemberProperties({{"Name", std::string("Ann")}, {"PlayerID", 1}});
    guest.mClient.SetMemberProperties({{"Name", std::string("Bob")}, {"PlayerID", 0}});
    host.Game().mPlayerProfile.name = "Ann";
    guest.Game().mPlayerProfile.name = "Bob";
    ASSERT_TRUE(RunUntil(
        [&] { return host.mClient.MemberName(1) == "Bob" && guest.mClient.MemberName(0) == "Ann"; }));
    // The master (the guest, seat 1, once the host hands the role on) deals; the queue must know which
    // seat that is.
    host.mClient.HandMasterToNext();
    // Both must have heard of the switch before the deal, or the host would deal as well.
    ASSERT_TRUE(RunUntil([&] { return guest.mClient.IsMasterClient() && !host.mClient.IsMasterClient(); }));

    for (Phone* phone : mPhones) {
        phone->Game().mPlayerCount = 2;
        ASSERT_TRUE(phone->Game().OnlineMatchFound().IsOk());
    }
    // The deal reaches the host outside the queue; from then on both hold the same game.
    ASSERT_TRUE(RunUntil([&] { return GameStateHash(host.Game()) == GameStateHash(guest.Game()); }));

    int decisions = 0;
    while (host.Game().mTurnCount < 8 && !host.Game().IsPostGame() && decisions < 400) {
        const std::size_t before = host.Handled();
        if (!host.Act() && !guest.Act()) {
            break;
        }
        ++decisions;
        // Both phones have handled the call, and each has run all it received.
        ASSERT_TRUE(RunUntil([&] {
            return host.Handled() > before && host.Handled() == guest.Handled() && host.Network().IsIdle() &&
                   guest.Network().IsIdle();
        })) << "after decision "
            << decisions;
        ASSERT_EQ(GameStateHash(host.Game()), GameStateHash(guest.Game())) << "after decision " << decisions;
    }
    EXPECT_GE(host.Game().mTurnCount, 3);
    EXPECT_EQ(host.Network().ExecutedCalls(), guest.Network().ExecutedCalls());
    EXPECT_TRUE(host.Network().DroppedCalls().empty()) << host.Network().DropReasons().front();
    EXPECT_TRUE(guest.Network().DroppedCalls().empty()) << guest.Network().DropReasons().front();
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
