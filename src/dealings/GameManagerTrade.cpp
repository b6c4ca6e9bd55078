/*
 * Carries a trade between two seats from offer to answer, and then the settling of any mortgaged
 * deeds that changed hands. The GameManager methods post calls, and the handlers in the unnamed
 * namespace check and run them; with a null run a handler reports whether the call would be
 * allowed and changes nothing. An offer sits in mPendingTrade, and an answer must match it before
 * cards and money move. Mortgaged deeds a receiver gets are noted in mMortgagesToSettle until that
 * seat redeems them or pays to keep them mortgaged. The turn's controls are locked between
 * BeginTradeWait and EndTradeWait.
 */
#include <algorithm>
#include <array>
#include <charconv>
#include <initializer_list>
#include <span>

#include <utility>

#include "dealings/DealingCalls.h"
#include "dealings/TradeController.h"
#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

namespace {

// Turns card pointers into the card numbers a posted call carries. The pointers must not be null.
CardList ListOf(const std::vector<Card*>& cards) {
    CardList list;
    for (const Card* card : cards) {
        list.Add(card->GetCardID());
    }
    return list;
}

// The check lets handlers ask for a window to be shut without knowing whether this device ever
// showed it.
void CloseIfOpen(BoardScreen& screen, Window window) {
    if (screen.IsOpen(window)) {
        screen.CloseWindow(window);
    }
}

// Moves the cards from the giver's ledger and tiles to the receiver's and returns the mortgaged ones. A card
// the giver no longer holds (its seat left the game meanwhile) stays where it is.
std::vector<Card*> HandOver(GameManager& game, const std::vector<Card*>& cards, int giver, int receiver) {
    std::vector<Card*> mortgaged;
    std::vector<Card*>& given = game.PlayerAt(giver).mOwnedCards;
    for (Card* card : cards) {
        // A card without a tile is skipped too, since both steps of the transfer below go through
        // the tile.
        if (card->GetOwner() != OwnerOfSeat(giver) || card->mTile == nullptr) {
            Platform::DebugLog::Write(Platform::LogCategory::GameEvents,
                                      "traded card " + std::to_string(card->GetCardID()) +
                                          " is no longer seat " + std::to_string(giver) + "'s; it stays");
            continue;
        }
        // The cards being walked are a separate list from the giver's ledger, so erasing here does
        // not disturb the loop.
        given.erase(std::remove(given.begin(), given.end(), card), given.end());
        game.PlayerAt(receiver).BoughtTile(*card->mTile);
        card->mTile->OnSiteBought(OwnerOfSeat(receiver));
        game.LogEvent(Game::LogType::TradedCard, OwnerOfSeat(receiver),
                      game.GetProperty(card->GetCardID()).mName, 0);
        // The mortgage stays on the card through the move. The caller passes the returned cards to
        // RouteTradedMortgagedTiles so that the receiver is made to settle them.
        if (card->IsCardInMortgage()) {
            mortgaged.push_back(card);
        }
    }
    return mortgaged;
}

// Takes down what OnTradedMortgagedTiles put up. Both settling handlers call this before
// AfterTradedMortgagesSettled, because that step may open the same window for the next receiver
// and a later close would shut it again.
void CloseTradedMortgages(GameManager& game) {
    CloseIfOpen(*game.mScreen, Window::TradedMortgagedSites);
    Options& options = game.mCardManager->mOptions;
    options.mRedeemAllMortgagedTiles.Hide();
    options.mKeepItMortgaged.Hide();
    game.HideTileOptions();
}

// Zero counts as not in debt: 0 gives just the currency and 0, while -50 gives the currency, -50
// and the debt note.
std::string MoneyLine(int money) {
    std::string line = VantoraConstants::Currency + std::to_string(money);
    if (money < 0) {
        line += " in debt.";
    }
    return line;
}

// Stops at the first card held by someone else and names it. An empty list passes, so a side may
// offer money alone.
Platform::Status CheckHolder(const GameManager& game, std::string_view cards, int holder) {
    for (const Card* card : game.RetrieveCardList(cards)) {
        if (card->GetOwner() != OwnerOfSeat(holder)) {
            return Platform::Status::Error("seat " + std::to_string(holder) + " does not hold card " +
                                           std::to_string(card->GetCardID()));
        }
    }
    return Platform::Status::Ok();
}

// The limit is the payer's money, but at least 0. With 200 in hand, 200 passes and 201 is refused;
// with -50 in hand, 0 still passes, so a seat in debt can trade deeds without paying.
Platform::Status CheckPayable(const GameManager& game, int money, int payer) {
    if (money > std::max(0, game.PlayerAt(payer).mMoney)) {
        return Platform::Status::Error("seat " + std::to_string(payer) + " cannot give " +
                                       std::to_string(money));
    }
    return Platform::Status::Ok();
}

// A person who decides at this device sees the offer in the decision window.
void ShowTradeDecision(GameManager& game, int initiatorID, const std::string& deciderCardSyntax,
                       int initiatorMoney, int deciderID, const std::string& initiatorCardSyntax,
                       int deciderMoney) {
    CloseIfOpen(*game.mScreen, Window::TradeOffer);
    const std::vector<Card*> deciderCards = game.RetrieveCardList(deciderCardSyntax);
    const std::vector<Card*> initiatorCards = game.RetrieveCardList(initiatorCardSyntax);
    // Both sides' cards are marked as in trade here, because the branch of ProposeTrade that opens
    // this window does not go through OnPutCardsInTrade.
    CardManager::SetCardsTrade(deciderCards);
    CardManager::SetCardsTrade(initiatorCards);
    game.mScreen->OpenWindow(Window::TradeDecision);
    game.mTradeDecision->OnLoadTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID,
                                          initiatorCards, deciderMoney);
}

// A seat puts a trade on the table: the deeds and money it asks for and those it gives. It then waits for
// the answer of the seat it asks, in the decision window of a person at this device, from the computer
// this device plays, or else from the room.
Platform::Status ProposeTrade(GameManager& game, CallRun* run, SeatNumber initiatorID, CardList deciderCards,
                              CallAmount initiatorMoney, SeatNumber deciderID, CardList initiatorCards,
                              CallAmount deciderMoney) {
    if (initiatorID != game.mActiveID) {
        return Platform::Status::Error("only seat " + std::to_string(game.mActiveID) +
                                       ", whose turn it is, may offer");
    }
    // A second offer would leave the first one's cards held on offer with nobody to answer it.
    if (game.mPendingTrade) {
        return Platform::Status::Error("seat " + std::to_string(game.mPendingTrade->mInitiatorID) +
                                       "'s offer awaits its answer");
    }
    if (deciderID == initiatorID || game.PlayerAt(deciderID).mIsBankrupt) {
        return Platform::Status::Error("seat " + std::to_string(deciderID) +
                                       " cannot take an offer of seat " + std::to_string(initiatorID));
    }
    // All four checks run while the list is built; the loop then returns the first failure in this
    // order. Each side is checked for what it gives: the decider's cards against the decider, the
    // initiator's money against the initiator.
    for (const Platform::Status& status :
         {CheckHolder(game, deciderCards.Text(), deciderID),
          CheckHolder(game, initiatorCards.Text(), initiatorID),
          CheckPayable(game, initiatorMoney, initiatorID), CheckPayable(game, deciderMoney, deciderID)}) {
        if (!status) {
            return status;
        }
    }
    // A null run asks only whether the offer is allowed. Everything that changes the game has to
    // stay below this point.
    if (run == nullptr) {
        return Platform::Status::Ok();
    }
    // The text form is kept because CheckTradeAnswer later compares the answer's card lists with
    // it character by character.
    const std::string deciderCardSyntax(deciderCards.Text());
    const std::string initiatorCardSyntax(initiatorCards.Text());
    // Recorded before anyone is asked, since an answer that finds no pending offer is refused.
    game.mPendingTrade = GameManager::TradeOffer{initiatorID,         deciderID,      deciderCardSyntax,
                                                 initiatorCardSyntax, initiatorMoney, deciderMoney};
    game.BeginTradeWait(initiatorID);
    // A person who decides at this device gets the decision window; in a local game that is every person.
    const Player& decider = game.PlayerAt(deciderID);
    if (decider.IsPlayer() && (deciderID == game.mLocalID || game.IsLocalMultiplayer())) {
        game.HandDeviceTo(deciderID);
        ShowTradeDecision(game, initiatorID, deciderCardSyntax, initiatorMoney, deciderID,
                          initiatorCardSyntax, deciderMoney);
        // The call is finished as soon as the window is up. The person's answer comes later as a
        // call of its own, so the queue must not be held for it.
        Signal(run->TakeCompletion());
        return Platform::Status::Ok();
    }
    const std::vector<Card*> deciderList = game.RetrieveCardList(deciderCardSyntax);
    const std::vector<Card*> initiatorList = game.RetrieveCardList(initiatorCardSyntax);
    if (decider.IsAI() && game.IsMasterClient() && game.mPorts.mComputer != nullptr) {
        // Marked as on every other device, so that nothing is built on or mortgaged while the computer
        // thinks.
        game.OnPutCardsInTrade(deciderList, initiatorList, {});
        // The queue waits for the computer's answer, which goes out from this device.
        game.mPorts.mComputer->DecideOnTrade(initiatorID, deciderList, initiatorMoney, deciderID,
                                             initiatorList, deciderMoney, run->TakeCompletion());
        return Platform::Status::Ok();
    }
    // Here the device just marks the cards and completes the call. This also covers a computer
    // decider when this device is not the master client or has no computer port.
    game.OnPutCardsInTrade(deciderList, initiatorList, run->TakeCompletion());
    return Platform::Status::Ok();
}

// The seat the trade on the table asks accepts it as it stands: "incoming" goes from the decider to the
// initiator, "outgoing" from the initiator to the decider, and each side pays what it offered.
Platform::Status AcceptTradeOffer(GameManager& game, CallRun* run, CardList incomingCards,
                                  CallAmount initiatorTransfer, SeatNumber initiatorID,
                                  CardList outgoingCards, CallAmount deciderTransfer, SeatNumber deciderID) {
    // The amounts are passed along, so besides matching the offer, both sides must still hold
    // their cards and be able to pay.
    if (Platform::Status check = game.CheckTradeAnswer(incomingCards.Text(), initiatorTransfer, initiatorID,
                                                       outgoingCards.Text(), deciderTransfer, deciderID);
        !check || run == nullptr) {
        return check;
    }
    const std::vector<Card*> incoming = game.RetrieveCardList(incomingCards.Text());
    const std::vector<Card*> outgoing = game.RetrieveCardList(outgoingCards.Text());
    // Cleared before anything moves. A second accept of the same offer then finds nothing pending
    // and is refused.
    game.mPendingTrade.reset();
    game.EndTradeWait();
    CloseIfOpen(*game.mScreen, Window::TradeDecision);
    // Both amounts are booked in full instead of as one difference. If the initiator offers 100
    // and the decider 30, the decider gains 100 and loses 30, the initiator loses 100 and gains
    // 30, so 70 changes hands on balance.
    game.CreditMoney(deciderID, initiatorTransfer, false);
    game.DeductMoney(initiatorID, initiatorTransfer, false);
    game.CreditMoney(initiatorID, deciderTransfer, false);
    game.DeductMoney(deciderID, deciderTransfer, false);
    // Forgets the seats of an earlier trade. This must come before the routing below, which fills
    // these fields in again; -1 in mPostTradeLocalID makes AfterTradedMortgagesSettled fall back
    // to the active seat.
    game.mPostTradeLocalID = -1;
    game.mPlayer1InTrade = -1;
    game.mPlayer2InTrade = -1;
    // HandOver runs first, as the argument, so the deeds already belong to the receiver when they
    // are routed. The decider takes slot 1 and the initiator slot 2, and in a local game slot 1 is
    // asked first.
    game.RouteTradedMortgagedTiles(HandOver(game, outgoing, initiatorID, deciderID), deciderID, 1);
    game.RouteTradedMortgagedTiles(HandOver(game, incoming, deciderID, initiatorID), initiatorID, 2);
    CardManager::SetCardsPlayable(incoming);
    CardManager::SetCardsPlayable(outgoing);
    // Asking starts after both halves are routed, so that the second receiver's list is already
    // stored when the first one is asked.
    if (game.IsLocalMultiplayer()) {
        game.OnTradedMortgagedInLocalMultiplayer();
    }
    // The two traders' devices are told that the offer was accepted; other devices get a summary
    // of the trade instead.
    if (game.mLocalID == initiatorID || game.mLocalID == deciderID) {
        game.AddNotification(NotificationType::TradeAccepted, initiatorID, deciderID);
    } else {
        NotificationDetails details;
        details.type = NotificationType::Traded;
        details.player1 = initiatorID;
        details.player2 = deciderID;
        // The order is: cards named for the initiator, cards named for the decider, money the
        // initiator gave, money the decider gave.
        details.additionalOpts = {static_cast<int>(incoming.size()), static_cast<int>(outgoing.size()),
                                  initiatorTransfer, deciderTransfer};
        game.mPorts.mGameView->AddNotification(details);
    }
    if (game.IsOffline() && game.PlayerAt(initiatorID).IsAI() && game.mPorts.mComputer != nullptr) {
        game.mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// Or declines it.
Platform::Status DeclineTradeOffer(GameManager& game, CallRun* run, CardList incomingCards,
                                   CardList outgoingCards, SeatNumber initiatorID, SeatNumber deciderID) {
    // Leaving out the amounts makes CheckTradeAnswer skip the money comparison and the checks on
    // holdings and funds. A decline moves nothing, so it goes through even when a side could no
    // longer pay.
    if (Platform::Status check = game.CheckTradeAnswer(incomingCards.Text(), std::nullopt, initiatorID,
                                                       outgoingCards.Text(), std::nullopt, deciderID);
        !check || run == nullptr) {
        return check;
    }
    game.mPendingTrade.reset();
    game.EndTradeWait();
    CloseIfOpen(*game.mScreen, Window::TradeDecision);
    // Lifts the in-trade mark from both sides' cards, which stay with their owners.
    CardManager::SetCardsPlayable(game.RetrieveCardList(incomingCards.Text()));
    CardManager::SetCardsPlayable(game.RetrieveCardList(outgoingCards.Text()));
    if (game.mLocalID == initiatorID || game.mLocalID == deciderID || game.IsSingleplayer()) {
        game.AddNotification(NotificationType::TradeDeclined, initiatorID, deciderID);
    }
    // Undoes the handover to the decider made in ProposeTrade.
    game.HandDeviceTo(game.mActiveID);
    if (game.IsOffline() && game.PlayerAt(initiatorID).IsAI() && game.mPorts.mComputer != nullptr) {
        game.mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// The cards are traded mortgaged deeds that seat `id` has still to settle, and `cost` is what settling
// them costs: all their redeem values, or the fee for keeping them mortgaged.
Platform::Status CheckTradedMortgages(const GameManager& game, int id, int cost,
                                      const std::vector<Card*>& cards, bool redeemAll) {
    if (!game.IsMatchRunning()) {
        return Platform::Status::Error("the game is not running");
    }
    // Without this an empty list would cost 0 and pass as a settlement of nothing. It also catches
    // a card text that could not be read, which the posting methods replace with an empty list.
    if (cards.empty()) {
        return Platform::Status::Error("seat " + std::to_string(id) + " names no card to settle");
    }
    // The seat number is used directly as an index, so it must be a valid seat.
    const std::vector<int>& toSettle = game.mMortgagesToSettle[static_cast<std::size_t>(id)];
    // Owning a mortgaged card is not enough: it must also be noted as received in a trade. That
    // keeps deeds the seat mortgaged itself out of this settlement.
    for (const Card* card : cards) {
        if (card->GetOwner() != OwnerOfSeat(id) || !card->IsCardInMortgage() ||
            std::find(toSettle.begin(), toSettle.end(), card->GetCardID()) == toSettle.end()) {
            return Platform::Status::Error("card " + std::to_string(card->GetCardID()) +
                                           " is no traded mortgaged card that seat " + std::to_string(id) +
                                           " has to settle");
        }
    }
    // The price is worked out again from the cards, and the call's cost must equal it exactly.
    // Keeping deeds with mortgage values 100 and 175 costs 10 + 17 = 27, so a call naming 28 is
    // refused.
    const int fee = redeemAll ? GameManager::GetRedeemValue(cards) : GameManager::GetMortgagedValue(cards);
    if (cost != fee) {
        return Platform::Status::Error("the cards cost " + std::to_string(fee) + ", not " +
                                       std::to_string(cost));
    }
    // Keeping them is the choice that is always left, so only its fee may be paid into debt.
    if (redeemAll && game.PlayerAt(id).mMoney < cost) {
        return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay " + std::to_string(cost) +
                                       " to redeem them");
    }
    return Platform::Status::Ok();
}

// Settling done, a local game hands the device to the next receiver still to decide, or back.
void AfterTradedMortgagesSettled(GameManager& game) {
    if (game.IsLocalMultiplayer()) {
        // Sets the seat the device returns to: the one noted when the deeds were routed, or else
        // the active one. The call below replaces it if another receiver is still waiting.
        game.mLocalID = game.mPostTradeLocalID >= 0 ? game.mPostTradeLocalID : game.mActiveID;
        game.OnTradedMortgagedInLocalMultiplayer();
    }
}

// The seat that received mortgaged deeds in a trade pays them all off.
Platform::Status RedeemTradedMortgages(GameManager& game, CallRun* run, SeatNumber id, CallAmount cost,
                                       CardList cardList) {
    const std::vector<Card*> cards = game.RetrieveCardList(cardList.Text());
    if (Platform::Status check = CheckTradedMortgages(game, id, cost, cards, true);
        !check || run == nullptr) {
        return check;
    }
    CloseTradedMortgages(game);
    // Taken off the seat's list before the rest, so a repeated call for the same cards fails
    // CheckTradedMortgages.
    game.SettleTradedMortgages(id, cards);
    for (Card* card : cards) {
        // The mortgage is lifted through the tile, so a card without one is passed over here but
        // still loses its in-trade mark.
        if (card->mTile != nullptr) {
            card->mTile->PaidOffMortgage();
        }
        card->mIsInTrade = false;
    }
    game.LogEvent(Game::LogType::RedeemAll, OwnerOfSeat(id), "", cost);
    // CheckTradedMortgages has already made sure that the seat can cover the full redeem cost.
    game.DeductMoney(id, cost, false);
    AfterTradedMortgagesSettled(game);
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// Or keeps them mortgaged, paying the fee.
Platform::Status KeepTradedMortgages(GameManager& game, CallRun* run, SeatNumber id, CallAmount cost,
                                     CardList cardList) {
    const std::vector<Card*> cards = game.RetrieveCardList(cardList.Text());
    if (Platform::Status check = CheckTradedMortgages(game, id, cost, cards, false);
        !check || run == nullptr) {
        return check;
    }
    CloseTradedMortgages(game);
    // The cards stay mortgaged. What ends is the duty to settle them, so they cannot be settled
    // again unless another trade notes them anew.
    game.SettleTradedMortgages(id, cards);
    // Unlike redeeming, this was not checked against the seat's money, so the fee can take it
    // below zero.
    game.DeductMoney(id, cost, false);
    game.LogEvent(Game::LogType::KeepMortgaged, OwnerOfSeat(id), "", cost);
    CardManager::SetCardsPlayable(cards);
    AfterTradedMortgagesSettled(game);
    Signal(run->TakeCompletion());
    return Platform::Status::Ok();
}

// The number in each row equals the place, counted from 1 after game and run, of the seat that
// makes the call: initiatorID is first in ProposeTrade, deciderID sixth in AcceptTradeOffer and
// fourth in DeclineTradeOffer. Adding or moving a handler's parameters can shift that place.
const std::array<CallDefinition, 5> kTradeCalls = {
    DefineCall<&ProposeTrade>("OnLoadTrade", SenderRule::NamedSeat, 1),
    DefineCall<&AcceptTradeOffer>("OnAcceptTrade", SenderRule::NamedSeat, 6),
    DefineCall<&DeclineTradeOffer>("OnDeclineTrade", SenderRule::NamedSeat, 4),
    DefineCall<&RedeemTradedMortgages>("OnRedeemAllMortgagedSites", SenderRule::NamedSeat, 1),
    DefineCall<&KeepTradedMortgages>("OnKeepSitesMortgaged", SenderRule::NamedSeat, 1),
};

}  // namespace

// The span refers to an array that lives as long as the program, so callers may keep it.
std::span<const CallDefinition> TradeCalls() {
    return kTradeCalls;
}

void GameManager::OnOfferTrade() {
    // Out of turn or in debt, the request is dropped without a message.
    if (!IsLocalPlayerTurn() || PlayerAt(mLocalID).mIsInDebt) {
        return;
    }
    ResetMode();
    HidePreviewCard();
    mScreen->OpenWindow(Window::TradeOffer);
    mTrade->LoadInitialTrade();
}

void GameManager::OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                             int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney) {
    // The window closes before the outcome is known. If the offer is refused, ShowRefusal reports
    // it for the initiator.
    CloseIfOpen(*mScreen, Window::TradeOffer);
    ShowRefusal(initiatorID,
                Post<&ProposeTrade>(SeatNumber(initiatorID), ListOf(deciderCards), CallAmount(initiatorMoney),
                                    SeatNumber(deciderID), ListOf(initiatorCards), CallAmount(deciderMoney)));
}

// Checks an answer against the offer on the table. Accepting passes both amounts and declining
// passes neither; one without the other is not supported, because the first alone decides whether
// both are read further down.
Platform::Status GameManager::CheckTradeAnswer(std::string_view incoming,
                                               std::optional<int> initiatorTransferAmount, int initiatorID,
                                               std::string_view outgoing,
                                               std::optional<int> deciderTransferAmount,
                                               int deciderID) const {
    for (const int seat : {initiatorID, deciderID}) {
        if (PlayerAt(seat).mIsBankrupt) {
            return Platform::Status::Error("seat " + std::to_string(seat) +
                                           " has left the game; its trade is void");
        }
    }
    // The test for a pending offer has to come first, as the rest reads from it. Cards are
    // compared as text, so "3 5" does not match "5 3". A missing amount is replaced by the offer's
    // own and therefore matches.
    const bool matches =
        mPendingTrade && mPendingTrade->mInitiatorID == initiatorID &&
        mPendingTrade->mDeciderID == deciderID && mPendingTrade->mDeciderCards == incoming &&
        mPendingTrade->mInitiatorCards == outgoing &&
        initiatorTransferAmount.value_or(mPendingTrade->mInitiatorMoney) == mPendingTrade->mInitiatorMoney &&
        deciderTransferAmount.value_or(mPendingTrade->mDeciderMoney) == mPendingTrade->mDeciderMoney;
    if (!matches) {
        return Platform::Status::Error("the answer of seat " + std::to_string(deciderID) +
                                       " does not match the offer on the table");
    }
    if (!initiatorTransferAmount) {
        return Platform::Status::Ok();
    }
    // The cards on offer cannot change while it is open (nothing may build on, mortgage or redeem them),
    // but money is paid in full whatever happens, so each side must still be able to pay what it offered.
    for (const Platform::Status& status :
         {CheckHolder(*this, incoming, deciderID), CheckHolder(*this, outgoing, initiatorID),
          CheckPayable(*this, *initiatorTransferAmount, initiatorID),
          CheckPayable(*this, *deciderTransferAmount, deciderID)}) {
        if (!status) {
            return status;
        }
    }
    return Platform::Status::Ok();
}

// Drops an open offer without an answer. Unlike a decline it adds no notification and does not
// report to the computer; with nothing pending it does nothing.
void GameManager::WithdrawPendingTrade() {
    if (!mPendingTrade) {
        return;
    }
    // Takes the offer out and leaves mPendingTrade empty in one step, so the calls below already
    // see a game without an offer while the copy still names the cards to release.
    const TradeOffer offer = *std::exchange(mPendingTrade, std::nullopt);
    CardManager::SetCardsPlayable(RetrieveCardList(offer.mDeciderCards));
    CardManager::SetCardsPlayable(RetrieveCardList(offer.mInitiatorCards));
    EndTradeWait();
    mTradeDecision->OnOfferWithdrawn();
    // An auction that hid the decision window must not bring it back.
    HasTradeOfferOpen = false;
    CloseIfOpen(*mScreen, Window::TradeDecision);
}

void GameManager::BeginTradeWait(int initiatorID) {
    if (initiatorID != mActiveID) {
        return;
    }
    // Keeps the turn number and whether the dice control was showing, so that EndTradeWait can
    // tell if it is still the same turn and bring back just what was there.
    mTradeWait = TradeWait{mTurnCount, mScreen->IsDiceControlShown()};
    mCardManager->mOptions.mTurnComplete.SetUsable(false);
    TogglePlayerOptionButtons(false);
    if (mTradeWait->mRollShown) {
        mScreen->ShowDiceControl(false);
    }
}

void GameManager::EndTradeWait() {
    // A turn that ended meanwhile (a time-out) has set its controls anew.
    const std::optional<TradeWait> wait = std::exchange(mTradeWait, std::nullopt);
    // Done on every path, even when no wait was stored or the turn has moved on.
    mCardManager->mOptions.mTurnComplete.SetUsable(true);
    // A wait stored in turn 12 and ended in turn 13 stops here, so the old turn's dice control is
    // not brought back into the new one.
    if (!wait || wait->mTurn != mTurnCount) {
        return;
    }
    HandlePlayerOptions();
    if (wait->mRollShown) {
        mScreen->ShowDiceControl(true);
    }
}

// Writes card numbers separated by single spaces: 3, 17 and 21 become "3 17 21", and no cards give
// an empty text. RetrieveCardList reads it back by using each number as an index into mCards, so
// card IDs and positions there must agree.
std::string GameManager::RetrieveSyntax(const std::vector<Card*>& cards) {
    std::string text;
    for (const Card* card : cards) {
        if (!text.empty()) {
            text += ' ';
        }
        text += std::to_string(card->GetCardID());
    }
    return text;
}

// Turns card text back into pointers, which mCards goes on owning. Pieces that name no card are
// skipped without an error, and a number that appears twice yields its card twice.
std::vector<Card*> GameManager::RetrieveCardList(std::string_view syntax) const {
    std::vector<Card*> cards;
    if (syntax.empty()) {
        return cards;
    }
    const std::vector<std::unique_ptr<Card>>& all = mCardManager->mCards;
    std::size_t start = 0;
    while (start <= syntax.size()) {
        // The last piece has no space after it, so find returns npos and min cuts it to the text's
        // end. For "3 17" the pieces end at 1 and 4; start then becomes 5, past the size of 4, and
        // the loop stops.
        const std::size_t end = std::min(syntax.find(' ', start), syntax.size());
        const std::string_view piece = syntax.substr(start, end - start);
        int index = -1;
        const auto [last, error] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
        // The number must fill the whole piece: "12x" stops at the x and is dropped, as are an
        // empty piece from a double space and a number too large for an int.
        const bool whole = !piece.empty() && error == std::errc() && last == piece.data() + piece.size();
        if (whole && index >= 0 && index < static_cast<int>(all.size()) &&
            all[static_cast<std::size_t>(index)] != nullptr) {
            cards.push_back(all[static_cast<std::size_t>(index)].get());
        }
        start = end + 1;
    }
    return cards;
}

// Completion is signalled after both lists are marked, so work waiting on it finds the cards
// already in trade.
void GameManager::OnPutCardsInTrade(const std::vector<Card*>& incomingCardList,
                                    const std::vector<Card*>& outgoingCardList,
                                    JobQueueComplete onJobComplete) {
    CardManager::SetCardsTrade(incomingCardList);
    CardManager::SetCardsTrade(outgoingCardList);
    Signal(onJobComplete);
}

void GameManager::InvalidTrade() {
    CloseIfOpen(*mScreen, Window::TradeOffer);
    if (mPorts.mTradeView != nullptr) {
        mPorts.mTradeView->ShowInvalidTrade();
    }
}

// Closing the offer window posts no call and leaves mPendingTrade as it is, so this is not a
// decline.
void GameManager::OnCancelTrade() {
    CloseIfOpen(*mScreen, Window::TradeOffer);
}

// Incoming and outgoing are seen from the initiator's side, although the decider is the one
// answering. The cards must be listed in the order of the offer, or the text comparison in
// CheckTradeAnswer fails.
void GameManager::AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount,
                              int initiatorID, const std::vector<Card*>& outgoing, int deciderTransferAmount,
                              int deciderID) {
    ShowRefusal(deciderID, Post<&AcceptTradeOffer>(ListOf(incoming), CallAmount(initiatorTransferAmount),
                                                   SeatNumber(initiatorID), ListOf(outgoing),
                                                   CallAmount(deciderTransferAmount), SeatNumber(deciderID)));
}

void GameManager::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing,
                               int initiatorID, int deciderID) {
    ShowRefusal(deciderID, Post<&DeclineTradeOffer>(ListOf(incoming), ListOf(outgoing),
                                                    SeatNumber(initiatorID), SeatNumber(deciderID)));
}

void GameManager::RouteTradedMortgagedTiles(const std::vector<Card*>& cards, int receiver, int slot) {
    std::vector<int>& toSettle = mMortgagesToSettle[static_cast<std::size_t>(receiver)];
    // Noted before deciding who gets asked, and whether or not this device does the asking,
    // because CheckTradedMortgages looks the cards up here when the settling call runs.
    for (const Card* card : cards) {
        toSettle.push_back(card->GetCardID());
    }
    if (receiver == mLocalID && !IsLocalMultiplayer()) {
        OnTradedMortgagedTiles(cards);
    } else if (IsLocalMultiplayer() && PlayerAt(receiver).IsPlayer()) {
        (slot == 1 ? cardListA : cardListB) = cards;
        (slot == 1 ? mPlayer1InTrade : mPlayer2InTrade) = receiver;
        // In a local game the cards are just stored for now. This remembers who had the device, so
        // that AfterTradedMortgagesSettled can set that seat again.
        mPostTradeLocalID = mLocalID;
    } else if (IsOffline()) {
        // Nothing to pay leaves the held list alone: it may be the one a person is being asked about.
        const int fee = GetMortgagedValue(cards);
        if (fee == 0) {
            return;
        }
        // These fields must be filled before the computer is told, since AIKeepSitesMortgaged
        // builds its call from them.
        mKeepMortgagedCost = fee;
        mTradedMortgagedTile = cards;
        mTradeMortgageSyntax = RetrieveSyntax(cards);
        if (mPorts.mComputer != nullptr) {
            mPorts.mComputer->OnTradedMortgagedProperty(receiver);
        }
    }
    // Online, the receiver's own device asks; a computer seat of an online match keeps them without a fee.
}

// Asks one receiver per call, list A before list B. After that receiver settles,
// AfterTradedMortgagesSettled calls this again for the other; with both lists empty the device
// goes to the active seat.
void GameManager::OnTradedMortgagedInLocalMultiplayer() {
    std::vector<Card*>* pending = nullptr;
    if (!cardListA.empty()) {
        mLocalID = mPlayer1InTrade;
        pending = &cardListA;
    } else if (!cardListB.empty()) {
        mLocalID = mPlayer2InTrade;
        pending = &cardListB;
    }
    // A receiver asked about its mortgaged sites takes the device; once none is left, the turn's person.
    HandDeviceTo(pending != nullptr ? mLocalID : mActiveID);
    if (pending == nullptr) {
        return;
    }
    // The list is taken out and left empty before the prompt opens. Otherwise the next call would
    // ask the same receiver again and not reach the second list.
    const std::vector<Card*> cards = std::move(*pending);
    pending->clear();
    OnTradedMortgagedTiles(cards);
}

// Asks the local seat to redeem or keep the deeds it received. No cards or no valid local seat
// means no prompt.
void GameManager::OnTradedMortgagedTiles(const std::vector<Card*>& cards) {
    if (cards.empty() || mLocalID < 0 || mLocalID >= mPlayerCount) {
        return;
    }
    const Player& player = PlayerAt(mLocalID);
    // Both prices, the cards and their text are stored because the answer comes later:
    // RedeemAllMortgagedSites and KeepSitesMortgaged post exactly these values, and the handlers
    // refuse a cost that differs from their own sum.
    mRedeemAllCost = GetRedeemValue(cards);
    mKeepMortgagedCost = GetMortgagedValue(cards);
    mTradedMortgagedTile = cards;
    mTradeMortgageSyntax = RetrieveSyntax(cards);
    TradedMortgagesPrompt& prompt = mTradedMortgagesPrompt;
    prompt.mSeat = mLocalID;
    prompt.mName = player.mName;
    prompt.mColor = player.mColor;
    prompt.mMoneyText = MoneyLine(player.mMoney);
    prompt.mRedeemText = (cards.size() == 1 ? "REDEEM MORTGAGED TILE: " : "REDEEM ALL MORTGAGED TILES: ") +
                         VantoraConstants::Currency + std::to_string(mRedeemAllCost);
    prompt.mKeepText =
        "KEEP IT MORTGAGED: " + VantoraConstants::Currency + std::to_string(mKeepMortgagedCost);
    mScreen->OpenWindow(Window::TradedMortgagedSites);
    Options& options = mCardManager->mOptions;
    options.mRedeemAllMortgagedTiles.Show();
    // Redeeming is offered only to a seat that can pay for it, in line with CheckTradedMortgages.
    // Keeping has no such limit, so one choice stays open to a seat short of money.
    options.mRedeemAllMortgagedTiles.SetUsable(player.mMoney >= mRedeemAllCost);
    options.mKeepItMortgaged.Show();
    if (mPorts.mTradeView != nullptr) {
        mPorts.mTradeView->OnTradedMortgagesShown(prompt);
    }
}

void GameManager::RedeemAllMortgagedSites() {
    // If the stored text cannot be read as a card list, an empty one is sent, and the handler
    // refuses it for naming no card.
    ShowRefusal(mLocalID,
                Post<&RedeemTradedMortgages>(SeatNumber(mLocalID), CallAmount(mRedeemAllCost),
                                             CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

void GameManager::KeepSitesMortgaged() {
    ShowRefusal(mLocalID,
                Post<&KeepTradedMortgages>(SeatNumber(mLocalID), CallAmount(mKeepMortgagedCost),
                                           CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

// Strikes the given cards off the seat's list. Other cards still to settle stay on it, and a card
// that is not listed changes nothing.
void GameManager::SettleTradedMortgages(int id, const std::vector<Card*>& cards) {
    std::vector<int>& toSettle = mMortgagesToSettle[static_cast<std::size_t>(id)];
    for (const Card* card : cards) {
        toSettle.erase(std::remove(toSettle.begin(), toSettle.end(), card->GetCardID()), toSettle.end());
    }
}

// Posts the keep choice for a computer seat and drops the status, so a refusal is not shown. It
// relies on the stored cost and card text still being those that RouteTradedMortgagedTiles set for
// this seat.
void GameManager::AIKeepSitesMortgaged(int id) {
    static_cast<void>(
        Post<&KeepTradedMortgages>(SeatNumber(id), CallAmount(mKeepMortgagedCost),
                                   CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

// Single precision, as players have always been charged: 175 gives 17.
int GameManager::GetMortgagedValue(const std::vector<Card*>& cards) {
    int fee = 0;
    for (const Card* card : cards) {
        // The fraction is cut off per card, before adding: two deeds of 175 cost 17 + 17 = 34,
        // whereas a tenth of their sum would be 35. Prompt and check both use this method, so they
        // agree on the fee.
        fee += static_cast<int>(static_cast<float>(card->mProperty->mMortgageValue) * 0.1f);
    }
    return fee;
}

int GameManager::GetRedeemValue(const std::vector<Card*>& cards) {
    int cost = 0;
    for (const Card* card : cards) {
        // Adds up whole amounts taken from the properties, so there is no rounding here as there
        // is in the fee for keeping.
        cost += card->mProperty->mRedeemValue;
    }
    return cost;
}

}  // namespace Qel::Kestrav::Vantora
