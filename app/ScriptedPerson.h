#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "ShownGame.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Tile;
}

namespace Qel::Kestrav::Vantora::App {

// Plays the seat the device acts for (the person's, or in a pass-the-device game whichever seat holds the
// device) by tapping controls on screen, the way a careful beginner would: buys what it can, bids in
// auctions while the price is low, builds on a whole group, sells and mortgages out of debt, uses each way
// out of jail, takes a chance once, and looks at the event log, the chat and a seat's cards once a game.
class ScriptedPerson {
public:
    explicit ScriptedPerson(ShownGame& game) : mGame(&game) {}

    // One step of play; false when the game does not wait for the device's seat.
    bool Act();

    // Taps that reached a control, by the window they were in ("board" for the screen's own controls).
    const std::map<std::string, int, std::less<>>& TapsPerWindow() const { return mTaps; }
    int TapsIn(std::string_view window) const;
    int Taps() const { return mTapCount; }
    // The window the last tap was in; null for the screen's own controls.
    const Ui::View* LastTapped() const { return mLastTapped; }

private:
    // The named view inside the named window (anywhere when window is empty), if it is shown.
    const Ui::View* Shown(std::string_view window, std::string_view name);
    bool Tap(std::string_view window, std::string_view name);
    // A tap on a control counted for the window, if the control is usable and not covered.
    bool TapControl(std::string_view window, const Ui::View& view);
    bool IsUsable(std::string_view window, std::string_view name);
    // The first tile lit (not covered) by the open mode, tapped as the window's tap.
    bool TapLitTile(std::string_view window);
    bool CloseMode(std::string_view window);
    bool AnswerTradeOffer();
    bool PlayAuction();
    bool LookAround();
    bool OfferTrade();
    bool SettleTradedMortgages();
    // A mode the seat opens of its own will, at most once a turn, and how many lit tiles it taps in it.
    struct Turn {
        int mLimit = 1;
        int mUsed = 0;
        bool mOpened = false;
    };
    static constexpr int kBuildsPerTurn = 2;
    bool UseMode(std::string_view window, std::string_view option, Turn& turn);
    bool RaiseMoney();

    ShownGame* mGame;
    std::map<std::string, int, std::less<>> mTaps;
    int mTapCount = 0;
    const Ui::View* mLastTapped = nullptr;
    std::map<std::string, const Ui::View*, std::less<>> mViews;
    int mJailVisits = 0;
    bool mTookAChance = false;
    // Once a game each; then closed again.
    int mLookStep = 0;
    // Per turn, so that a rich seat ends its turn.
    Turn mBuild{kBuildsPerTurn};
    Turn mRedeem{1};
    struct TileTap {
        std::string mWindow;
        int mTile = -1;
        int mMoney = 0;
        double mTime = 0.0;
    };
    TileTap mLastTileTap;
    struct DebtTries {
        int mMoney = 0;
        int mOpenings = 0;
    };
    DebtTries mDebtTries;
    std::set<int> mFruitlessTiles;
    // The one trade a game the script offers, step by step through the offer window.
    struct TradeOffer {
        enum class Step { NotYet, Opened, CardChosen, FieldFocused, AmountTyped, Sent };
        Step mStep = Step::NotYet;
        int mAmount = 0;
        int mCounterpartsSeen = 0;
    };
    TradeOffer mTrade;
    // Bids of the running auction, by its tile.
    std::map<const Tile*, int> mBidsInAuction;
};

}  // namespace Qel::Kestrav::Vantora::App
