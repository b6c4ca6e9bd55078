#include "AutoPlay.h"

#include <algorithm>
#include <iostream>
#include <string>

#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "ui/TapView.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

void ReportStop(ShownGame& game, const Platform::Scheduler& scheduler) {
    std::string open;
    for (int window = 0; window < kWindowCount; ++window) {
        if (game.Game().mScreen->IsOpen(static_cast<Window>(window))) {
            open += " " + std::string(NameOf(static_cast<Window>(window)));
        }
    }
    std::cerr << "the person's play stopped at " << scheduler.Now() << " s; open windows:" << open << "\n";
}

// One step: the person looks and acts, then the game runs on a little. False when nothing can move.
bool Step(Platform::Scheduler& scheduler, ScriptedPerson& person, double until) {
    const bool acted = person.Act();
    if (!acted && scheduler.IsIdle()) {
        return false;
    }
    // Nothing to do until the game moves: on to its next event, however far off.
    if (!acted) {
        scheduler.RunNext();
    }
    scheduler.RunUntilIdle(std::min(kPersonStepSeconds, until - scheduler.Now()));
    return true;
}

}  // namespace

bool PlayToEnd(ShownGame& game, Platform::Scheduler& scheduler, ScriptedPerson& person, double seconds,
               const std::function<void()>& afterStep) {
    const double until = scheduler.Now() + seconds;
    // Taps that move no time on are answered at once; a long run of them is a person tapping in a loop.
    constexpr int kMostStepsWithoutTime = 200;
    int stillSteps = 0;
    while (game.Game().IsInGame() && scheduler.Now() < until) {
        const double before = scheduler.Now();
        const bool moved = Step(scheduler, person, until);
        stillSteps = scheduler.Now() == before ? stillSteps + 1 : 0;
        if (!moved || stillSteps > kMostStepsWithoutTime) {
            ReportStop(game, scheduler);
            return false;
        }
        if (afterStep) {
            afterStep();
        }
    }
    return game.Game().IsPostGame();
}

// Windows the scripted person does not open in its own play: the trade windows, which open on the person's
// own move (the offer by the Trade control, the invalid-trade note by sending the offer with nothing in it,
// the traded-mortgages window by accepting what is offered), and the card preview, by a tap on a tile.
bool SeekWindow(ShownGame& game, std::string_view sought) {
    const auto tap = [&game](std::string_view window, std::string_view name) {
        const Ui::View* view = game.FindShown(window, name);
        return view != nullptr && Ui::IsTapReachable(game.Screen(), *view) && game.TapCentre(*view);
    };
    if (sought == "cardPreview") {
        return game.Game().IsInGame() && tap("", "1");
    }
    if (sought == "tradedMortgagesWindow") {
        return tap("tradeDecisionWindow", "accept");
    }
    if (sought != "tradeOfferWindow" && sought != "invalidTradeWindow") {
        return false;
    }
    if (sought == "invalidTradeWindow" && tap("tradeOfferWindow", "send")) {
        return true;
    }
    // Once the person holds a card, so that the offer has something to show.
    const GameManager& manager = game.Game();
    const int local = manager.GetLocalID();
    return local >= 0 && !manager.PlayerAt(local).mOwnedCards.empty() && tap("", "optionTrade");
}

bool PlayUntilShown(ShownGame& game, Platform::Scheduler& scheduler, std::string_view viewName,
                    double seconds) {
    ScriptedPerson person(game);
    while (scheduler.Now() < seconds) {
        if (game.FindShown("", viewName) != nullptr) {
            // Lets the window finish rising in.
            scheduler.RunUntilIdle(std::min(seconds, scheduler.Now() + 0.5) - scheduler.Now());
            return true;
        }
        if (!game.Game().IsInGame() && scheduler.IsIdle()) {
            break;
        }
        if (SeekWindow(game, viewName)) {
            scheduler.RunUntilIdle(0.1);
            continue;
        }
        if (!Step(scheduler, person, seconds)) {
            ReportStop(game, scheduler);
            return false;
        }
    }
    return false;
}

}  // namespace Qel::Kestrav::Vantora::App
