#include "AutoPlay.h"

#include <iostream>
#include <string>

#include "dealings/TradeController.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Options.h"
#include "rules/Tile.h"
#include "ui/Button.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

bool TapUsable(ShownGame& game, std::string_view window, std::string_view name) {
    const Ui::View* view = game.FindShown(window, name);
    const auto* button = dynamic_cast<const Ui::Button*>(view);
    return button != nullptr && button->IsUsable() && game.TapCentre(*button);
}

// Raises money in debt: the first lit tile of the mortgage mode, else of the sell mode.
bool RaiseMoney(ShownGame& game) {
    GameManager& manager = game.Game();
    for (const char* option : {"optionMortgage", "optionSell"}) {
        if (!TapUsable(game, "", option)) {
            continue;
        }
        for (const Tile& tile : manager.mBoard->mTiles) {
            if (!tile.Appearance().mOverlayShown && !tile.mIsAnimating) {
                return game.TapCentre(
                    *game.Screen().Root().Find("tiles")->Find(std::to_string(tile.mTileID)));
            }
        }
    }
    return false;
}

// The trade windows open on the person's own move: the offer by the Trade control, the invalid-trade note by
// sending the offer with nothing in it, the traded-mortgages window by accepting what is offered.
bool SeekTradeWindow(ShownGame& game, std::string_view sought) {
    const bool offer = sought == "tradeOfferWindow";
    const bool invalid = sought == "invalidTradeWindow";
    if (sought == "tradedMortgagesWindow") {
        return TapUsable(game, "tradeDecisionWindow", "accept");
    }
    if (!offer && !invalid) {
        return false;
    }
    if (invalid && TapUsable(game, "tradeOfferWindow", "send")) {
        return true;
    }
    // Once the person holds a card, so that the offer has something to show.
    const GameManager& manager = game.Game();
    const int local = manager.GetLocalID();
    return local >= 0 && !manager.PlayerAt(local).mOwnedCards.empty() && TapUsable(game, "", "optionTrade");
}

// One step of the person's play; false when there is nothing the person can do.
bool Act(ShownGame& game, std::string_view sought) {
    GameManager& manager = game.Game();
    BoardScreen& screen = *manager.mScreen;
    Options& options = manager.mCardManager->mOptions;
    if (SeekTradeWindow(game, sought)) {
        return true;
    }
    if (screen.IsOpen(Window::ForSale)) {
        for (auto [control, buy] : {std::pair{&options.mBuySiteButton, &GameManager::BuySite},
                                    std::pair{&options.mBuyStationButton, &GameManager::BuyStation},
                                    std::pair{&options.mBuyUtilityButton, &GameManager::BuyUtility}}) {
            if (control->IsShown() && control->IsUsable()) {
                (manager.*buy)();
                return true;
            }
        }
        manager.AuctionSite();
        return true;
    }
    if (screen.IsOpen(Window::TradeDecision) && manager.mTradeDecision != nullptr) {
        manager.mTradeDecision->OnDeclineTradeOffer();
        return true;
    }
    if (screen.IsOpen(Window::Auction)) {
        manager.Fold();
        return true;
    }
    const std::pair<const char*, const char*> choices[] = {{"insufficientFundWindow", "ok"},
                                                           {"bankruptcyOrRepayWindow", "repay"},
                                                           {"bankruptcyOrRepayWindow", "bankruptcy"},
                                                           {"inJailWindow", "payFine"},
                                                           {"inJailWindow", "useCard"},
                                                           {"inJailWindow", "rollForDouble"},
                                                           {"payOrTakeAChanceWindow", "takeChance"},
                                                           {"", "roll"},
                                                           {"", "done"}};
    for (const auto& [window, name] : choices) {
        if (TapUsable(game, window, name)) {
            return true;
        }
    }
    if (manager.GetLocalID() >= 0 && manager.PlayerAt(manager.GetLocalID()).mIsInDebt) {
        return RaiseMoney(game);
    }
    return false;
}

}  // namespace

bool PlayUntilShown(ShownGame& game, Platform::Scheduler& scheduler, std::string_view viewName,
                    double seconds) {
    while (scheduler.Now() < seconds) {
        scheduler.RunUntilIdle(seconds - scheduler.Now());
        if (game.FindShown("", viewName) != nullptr) {
            // Lets the window finish rising in.
            scheduler.RunUntilIdle(std::min(seconds, scheduler.Now() + 0.5) - scheduler.Now());
            return true;
        }
        if (!game.Game().IsInGame() || !Act(game, viewName)) {
            std::string open;
            for (int window = 0; window < kWindowCount; ++window) {
                if (game.Game().mScreen->IsOpen(static_cast<Window>(window))) {
                    open += " " + std::string(NameOf(static_cast<Window>(window)));
                }
            }
            std::cerr << "the person's play stopped at " << scheduler.Now() << " s; open windows:" << open
                      << "\n";
            return false;
        }
    }
    return false;
}

}  // namespace Qel::Kestrav::Vantora::App
