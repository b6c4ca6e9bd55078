#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "AutoPlay.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "online/CallQueue.h"
#include "rules/GameManager.h"
#include "scene/GameScene.h"
#include "support/GameFixture.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Whole games played through the screen by the scripted person, on virtual time: every seat the device
// holds is played by taps, and each kind of window the game put before a person was answered in it.
TEST(ScriptedPersonTest, PlaysWholeGamesThroughEveryKindOfWindow) {
    struct Case {
        const char* mName;
        App::PlayMode mMode;
        int mSeats;
        std::uint64_t mSeed;
        std::vector<const char*> mWindowsUsed;
        bool mPersonOffersTrade = false;
        // Passing the device: the seats the computer plays.
        std::vector<int> mComputerSeats = {};
    };
    const std::vector<Case> cases = {
        {"a person against the computer",
         App::PlayMode::Single,
         2,
         2,
         {"forSaleWindow", "auction", "buildWindow", "sellWindow", "mortgageWindow", "redeemWindow",
          "bankruptcyOrRepayWindow", "inJailWindow", "payOrTakeAChanceWindow", "eventLog",
          "playerCardsWindow"}},
        {"a person against three computers",
         App::PlayMode::Single,
         4,
         3,
         {"forSaleWindow", "auction", "bankruptcyOrRepayWindow", "inJailWindow", "eventLog",
          "playerCardsWindow", "tradeOfferWindow", "tradeDecisionWindow"},
         true},
        {"three people passing the device",
         App::PlayMode::Local,
         3,
         2,
         {"forSaleWindow", "auction", "buildWindow", "sellWindow", "mortgageWindow", "redeemWindow",
          "bankruptcyOrRepayWindow", "inJailWindow", "payOrTakeAChanceWindow", "insufficientFundWindow",
          "eventLog", "playerCardsWindow", "passDeviceCard"}},
        {"two people and the computer passing the device",
         App::PlayMode::Local,
         3,
         2,
         {"forSaleWindow", "auction", "inJailWindow", "passDeviceCard"},
         false,
         {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        QuietDebugLog quiet;
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        const Platform::Resources resources{ShippedDataDir()};
        const Ui::ApproximateMetrics metrics;
        App::ShownGame game(resources, scheduler, metrics, 540, 960, c.mSeed, c.mMode, c.mSeats);
        if (!c.mComputerSeats.empty()) {
            game.Game().mLocalSeats = DefaultLocalSeats(game.Game().mPlayerProfile, c.mSeats);
            for (int seat : c.mComputerSeats) {
                game.Game().mLocalSeats[static_cast<std::size_t>(seat)].mIsComputer = true;
            }
        }
        ASSERT_TRUE(game.Launch().IsOk());
        App::ScriptedPerson person(game);

        ASSERT_TRUE(App::PlayToEnd(game, scheduler, person, 20000));
        GameManager& manager = game.Game();
        // The game ends with its winner, or, where the computer plays seats, as soon as no person is left.
        if (manager.IsOnlyPlayerIngame()) {
            EXPECT_EQ(manager.PlaceOf(manager.GetOnlyPlayerIngame()), 1);
        } else {
            EXPECT_TRUE(c.mMode == App::PlayMode::Single || !c.mComputerSeats.empty());
            for (int seat = 0; seat < c.mSeats; ++seat) {
                EXPECT_TRUE(!manager.PlayerAt(seat).IsPlayer() || manager.PlayerAt(seat).mIsBankrupt) << seat;
            }
        }
        EXPECT_EQ(game.Scene().Network().DroppedCalls(), std::vector<std::string>{});
        for (const char* window : c.mWindowsUsed) {
            EXPECT_GT(person.TapsIn(window), 0) << window;
        }
        // The person offered a trade of its own, which the computer answered.
        if (c.mPersonOffersTrade) {
            int offers = 0;
            for (const std::string& call : manager.RecordedCalls()) {
                offers += call.starts_with("OnLoadTrade,0,");
            }
            EXPECT_GT(offers, 0);
        }
        // Bids of a seat a person plays, not only folds.
        int personBids = 0;
        for (const std::string& call : manager.RecordedCalls()) {
            const int bidder = call.starts_with("OnBid,") ? std::stoi(call.substr(call.rfind(',') + 1)) : -1;
            personBids += bidder >= 0 && manager.PlayerAt(bidder).IsPlayer();
        }
        EXPECT_GT(personBids, 0);
    }
}

// A room that brings the calls it carries back only when the test delivers them, as a slow network would.
class SlowRoom final : public RoomTransport {
public:
    bool IsMasterClient() const override { return true; }
    void SendCall(const WireCall& call, bool toOthersOnly) override {
        if (!toOthersOnly) {
            mOnTheirWay.push_back(call);
        }
    }
    std::optional<std::string> MemberName(int) const override { return std::nullopt; }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override {}
    void SetOfflineMode() override {}

    std::vector<WireCall> mOnTheirWay;
};

// Online, a call takes a few of the person's steps to come back through the room. Until its device has run
// it the person sends nothing more (a second tap on buy or Done), so that it never sends what its own device
// then refuses.
TEST(ScriptedPersonTest, OnlineThePersonWaitsForItsCallsToComeBackBeforeItActsAgain) {
    QuietDebugLog quiet;
    Platform::Scheduler scheduler;
    scheduler.SetFrameSeconds(1.0 / 60.0);
    const Platform::Resources resources{ShippedDataDir()};
    const Ui::ApproximateMetrics metrics;
    Ui::Stage stage(scheduler, metrics);
    stage.SetWindowSize(540, 960);
    SlowRoom room;
    GameSettings settings;
    settings.mTimersEnabled = false;
    App::ShownGame game(stage, resources, scheduler, 4, App::PlayMode::Online, 2, nullptr, &room, settings);
    GameManager& manager = game.Game();
    manager.mPlayerCount = 2;
    manager.SetPlayerID(0);
    ASSERT_TRUE(manager.OnlineMatchFound().IsOk());
    // Seat 1 is this device's computer; the room still carries every call.
    manager.HandleFakePlayers(1, 2);
    CallQueue& network = game.Scene().Network();
    App::ScriptedPerson person(game);
    for (int step = 0; step < 3000 && manager.mTurnCount < 30 && !manager.IsPostGame(); ++step) {
        person.Act();
        // The board's opening and its animations run on frames, as in the window.
        for (int frame = 0; frame < 15; ++frame) {
            scheduler.AdvanceFrame(App::kPersonStepSeconds / 15);
        }
        if (step % 4 == 3) {
            for (const WireCall& call : std::exchange(room.mOnTheirWay, {})) {
                network.OnCallReceived(call, 0);
            }
        }
    }
    EXPECT_GE(manager.mTurnCount, 30);
    EXPECT_GT(person.Taps(), 30);
    EXPECT_EQ(network.DroppedCalls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
