#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AutoPlay.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "online/NetworkManager.h"
#include "rules/GameManager.h"
#include "support/GameFixture.h"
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
          "eventLog", "playerCardsWindow"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        QuietDebugLog quiet;
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        const Platform::Resources resources{ShippedDataDir()};
        const Ui::ApproximateMetrics metrics;
        App::ShownGame game(resources, scheduler, metrics, 540, 960, c.mSeed, c.mMode, c.mSeats);
        ASSERT_TRUE(game.Launch().IsOk());
        App::ScriptedPerson person(game);

        ASSERT_TRUE(App::PlayToEnd(game, scheduler, person, 20000));
        GameManager& manager = game.Game();
        // The game ends with its winner, or, in single player, as soon as the person is out.
        if (manager.IsOnlyPlayerIngame()) {
            EXPECT_EQ(manager.PlaceOf(manager.GetOnlyPlayerIngame()), 1);
        } else {
            EXPECT_EQ(c.mMode, App::PlayMode::Single);
            EXPECT_TRUE(manager.PlayerAt(0).mIsBankrupt);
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
        // Bids of a seat the device plays, not only folds.
        int personBids = 0;
        for (const std::string& call : manager.RecordedCalls()) {
            personBids +=
                call.starts_with("OnBid,") && (c.mMode == App::PlayMode::Local || call.ends_with(",0"));
        }
        EXPECT_GT(personBids, 0);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
