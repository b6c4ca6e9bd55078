#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

#include "AutoPlay.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "online/NetworkManager.h"
#include "rules/GameManager.h"
#include "support/GameFixture.h"
#include "ui/TextMetrics.h"
#include "ui/TapView.h"
#include "ui/Button.h"
#include "rules/Board.h"
#include "rules/Tile.h"
#include "rules/Player.h"
#include "dealings/AuctionHouse.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

TEST(ScriptedPersonExplore, Seeds) {
    const char* env = std::getenv("EXPLORE_SEEDS");
    if (env == nullptr) {
        GTEST_SKIP();
    }
    const int mode = std::atoi(std::getenv("EXPLORE_MODE"));
    for (int seed = 1; seed <= std::atoi(env); ++seed) {
        QuietDebugLog quiet;
        Platform::Scheduler scheduler;
        scheduler.SetFrameSeconds(1.0 / 60.0);
        Platform::Resources resources{ShippedDataDir()};
        Ui::ApproximateMetrics metrics;
        App::ShownGame game(resources, scheduler, metrics, 540, 960, seed,
                            mode == 0 ? App::PlayMode::Single : App::PlayMode::Local, std::atoi(std::getenv("EXPLORE_SEATS")));
        ASSERT_TRUE(game.Launch().IsOk());
        App::ScriptedPerson person(game);
        const bool ended = App::PlayToEnd(game, scheduler, person, std::atof(std::getenv("EXPLORE_T")));
        std::cout << "seed " << seed << " ended " << ended << " t " << scheduler.Now() << " winner "
                  << (game.Game().IsOnlyPlayerIngame() ? game.Game().GetOnlyPlayerIngame() : -1) << " dropped "
                  << game.Scene().Network().DroppedCalls().size() << " direct " << person.TradeOffersAnsweredDirectly();
        for (const auto& [window, taps] : person.TapsPerWindow()) {
            std::cout << " " << window << "=" << taps;
        }
        std::cout << std::endl;
        for (const Tile& tile : game.Game().mBoard->mTiles) {
            if (!tile.Appearance().mOverlayShown) {
                std::cout << "lit " << tile.mTileID << " owner " << static_cast<int>(tile.mTileOwner) << " houses " << tile.mHouses << std::endl;
            }
        }
        std::cout << "active " << game.Game().GetActiveID() << " money " << game.Game().PlayerAt(0).mMoney << " debt " << game.Game().PlayerAt(0).mIsInDebt << " mode " << static_cast<int>(game.Game().GetIngameMode()) << std::endl;
        std::cout << "auction stage " << static_cast<int>(game.Game().mAuctionHouse->CurrentStage()) << " session "
                  << game.Game().mAuctionHouse->mCurrentBidSessionID << " local " << game.Game().GetLocalID() << std::endl;
        for (const char* name : {"roll", "done", "optionLog", "bid", "fold"}) {
            const Ui::View* v = game.FindShown("", name);
            std::cout << name << " shown " << (v != nullptr);
            if (v) {
                const Ui::View* hit = game.Screen().HitTest(Ui::WindowCentreOf(game.Screen(), *v));
                std::cout << " usable " << dynamic_cast<const Ui::Button*>(v)->IsUsable() << " hit "
                          << (hit ? hit->Name() : "-") << " reach " << Ui::IsTapReachable(game.Screen(), *v);
            }
            std::cout << std::endl;
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
