/*
 * Looks at the auction, the open windows and the option buttons, and makes at most one move for
 * the local seat through GameManager. The checks in TakeTheShownDecision run in a fixed order and
 * the first match wins. A purchase offer goes to BuyWhatIsOffered first, with an auction as the
 * fallback.
 */
#include "commands/SeatDecisions.h"

#include "dealings/AuctionHouse.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora {

bool BuyWhatIsOffered(GameManager& game) {
    const Options& controls = game.mCardManager->mOptions;
    if (controls.mBuySiteButton.IsShown() && controls.mBuySiteButton.IsUsable()) {
        game.BuySite();
    } else if (controls.mBuyStationButton.IsShown() && controls.mBuyStationButton.IsUsable()) {
        game.BuyStation();
    } else if (controls.mBuyUtilityButton.IsShown() && controls.mBuyUtilityButton.IsUsable()) {
        game.BuyUtility();
    } else {
        return false;
    }
    return true;
}

bool TakeTheShownDecision(GameManager& game, bool buys) {
    const BoardScreen& screen = *game.mScreen;
    const Options& controls = game.mCardManager->mOptions;
    const AuctionHouse& auction = *game.mAuctionHouse;
    // Tested before the turn check below, because an auction can wait for this seat's bid during
    // another seat's turn.
    if (auction.IsAwaitingBid() && auction.mCurrentBidSessionID == game.GetLocalID()) {
        game.Fold();
    } else if (screen.IsOpen(Window::TradeDecision) || screen.IsOpen(Window::TradedMortgagedSites) ||
               !game.IsLocalPlayerTurn()) {
        return false;
    } else if (screen.IsOpen(Window::BankruptcyOrRepay)) {
        game.DeclareBankruptcy();
    } else if (screen.IsOpen(Window::InJail)) {
        controls.mPay100FineButton.IsUsable() ? game.PayJail100Fine() : game.RollForDouble();
    } else if (screen.IsOpen(Window::PayOrTakeAChance)) {
        game.TakeAChance();
    } else if (screen.IsOpen(Window::ForSale)) {
        // With buys false the short circuit skips the purchase and the site goes to auction. The
        // same happens when no buy button is both shown and usable.
        if (!buys || !BuyWhatIsOffered(game)) {
            game.AuctionSite();
        }
    } else if (controls.mTurnComplete.IsShown()) {
        game.EndTurn(false);
    } else if (screen.IsDiceControlShown()) {
        game.OnRollDice();
    } else {
        return false;
    }
    return true;
}

}  // namespace Qel::Kestrav::Vantora
