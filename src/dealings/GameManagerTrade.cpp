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

CardList ListOf(const std::vector<Card*>& cards) {
    CardList list;
    for (const Card* card : cards) {
        list.Add(card->GetCardID());
    }
    return list;
}

// A seat puts a trade on the table: the deeds and money it asks for and those it gives.
Platform::Status ProposeTrade(GameManager& game, CallRun* run, SeatNumber initiator, CardList deciderCards,
                              CallAmount initiatorMoney, SeatNumber decider, CardList initiatorCards,
                              CallAmount deciderMoney) {
    if (Platform::Status check = game.CheckTradeOffer(initiator, deciderCards.Text(), initiatorMoney, decider,
                                                      initiatorCards.Text(), deciderMoney);
        !check || run == nullptr) {
        return check;
    }
    game.RouteTradeOffer(initiator, deciderCards.Text(), initiatorMoney, decider, initiatorCards.Text(),
                         deciderMoney, run->TakeCompletion());
    return Platform::Status::Ok();
}

// The seat the trade on the table asks accepts it as it stands.
Platform::Status AcceptTradeOffer(GameManager& game, CallRun* run, CardList incoming,
                                  CallAmount initiatorTransfer, SeatNumber initiator, CardList outgoing,
                                  CallAmount deciderTransfer, SeatNumber decider) {
    if (Platform::Status check = game.CheckTradeAnswer(incoming.Text(), initiatorTransfer, initiator,
                                                       outgoing.Text(), deciderTransfer, decider);
        !check || run == nullptr) {
        return check;
    }
    game.OnAcceptTrade(game.RetrieveCardList(incoming.Text()), initiatorTransfer, initiator,
                       game.RetrieveCardList(outgoing.Text()), deciderTransfer, decider,
                       run->TakeCompletion());
    return Platform::Status::Ok();
}

// Or declines it.
Platform::Status DeclineTradeOffer(GameManager& game, CallRun* run, CardList incoming, CardList outgoing,
                                   SeatNumber initiator, SeatNumber decider) {
    if (Platform::Status check = game.CheckTradeAnswer(incoming.Text(), std::nullopt, initiator,
                                                       outgoing.Text(), std::nullopt, decider);
        !check || run == nullptr) {
        return check;
    }
    game.OnDeclineTrade(game.RetrieveCardList(incoming.Text()), game.RetrieveCardList(outgoing.Text()),
                        initiator, decider, run->TakeCompletion());
    return Platform::Status::Ok();
}

// The seat that received mortgaged deeds in a trade pays them all off.
Platform::Status RedeemTradedMortgages(GameManager& game, CallRun* run, SeatNumber id, CallAmount cost,
                                       CardList cards) {
    if (Platform::Status check = game.CheckTradedMortgages(id, cost, cards.Text(), true);
        !check || run == nullptr) {
        return check;
    }
    game.OnRedeemAllMortgagedSites(id, cost, game.RetrieveCardList(cards.Text()), run->TakeCompletion());
    return Platform::Status::Ok();
}

// Or keeps them mortgaged, paying the fee.
Platform::Status KeepTradedMortgages(GameManager& game, CallRun* run, SeatNumber id, CallAmount cost,
                                     CardList cards) {
    if (Platform::Status check = game.CheckTradedMortgages(id, cost, cards.Text(), false);
        !check || run == nullptr) {
        return check;
    }
    game.OnKeepSitesMortgaged(id, cost, game.RetrieveCardList(cards.Text()), run->TakeCompletion());
    return Platform::Status::Ok();
}

const std::array<CallDefinition, 5> kTradeCalls = {
    DefineCall<&ProposeTrade>("OnLoadTrade", SenderRule::NamedSeat, 1),
    DefineCall<&AcceptTradeOffer>("OnAcceptTrade", SenderRule::NamedSeat, 6),
    DefineCall<&DeclineTradeOffer>("OnDeclineTrade", SenderRule::NamedSeat, 4),
    DefineCall<&RedeemTradedMortgages>("OnRedeemAllMortgagedSites", SenderRule::NamedSeat, 1),
    DefineCall<&KeepTradedMortgages>("OnKeepSitesMortgaged", SenderRule::NamedSeat, 1),
};

}  // namespace

std::span<const CallDefinition> TradeCalls() {
    return kTradeCalls;
}

namespace {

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
        if (card->GetOwner() != OwnerOfSeat(giver) || card->mTile == nullptr) {
            Platform::DebugLog::Write(Platform::LogCategory::GameEvents,
                                      "traded card " + std::to_string(card->GetCardID()) +
                                          " is no longer seat " + std::to_string(giver) + "'s; it stays");
            continue;
        }
        given.erase(std::remove(given.begin(), given.end(), card), given.end());
        game.PlayerAt(receiver).BoughtTile(*card->mTile);
        card->mTile->OnSiteBought(OwnerOfSeat(receiver));
        game.LogEvent(Game::LogType::TradedCard, OwnerOfSeat(receiver),
                      game.GetProperty(card->GetCardID()).mName, 0);
        if (card->IsCardInMortgage()) {
            mortgaged.push_back(card);
        }
    }
    return mortgaged;
}

void CloseTradedMortgages(GameManager& game) {
    CloseIfOpen(*game.mScreen, Window::TradedMortgagedSites);
    Options& options = game.mCardManager->mOptions;
    options.mRedeemAllMortgagedTiles.Hide();
    options.mKeepItMortgaged.Hide();
    game.HideTileOptions();
}

std::string MoneyLine(int money) {
    std::string line = VantoraConstants::Currency + std::to_string(money);
    if (money < 0) {
        line += " in debt.";
    }
    return line;
}

}  // namespace

void GameManager::OnOfferTrade() {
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
    CloseIfOpen(*mScreen, Window::TradeOffer);
    // What refuses the call is in the log; the board shows no reason yet.
    static_cast<void>(Post<&ProposeTrade>(SeatNumber(initiatorID), ListOf(deciderCards),
                                          CallAmount(initiatorMoney), SeatNumber(deciderID),
                                          ListOf(initiatorCards), CallAmount(deciderMoney)));
}

namespace {

Platform::Status CheckHolder(const GameManager& game, std::string_view cards, int holder) {
    for (const Card* card : game.RetrieveCardList(cards)) {
        if (card->GetOwner() != OwnerOfSeat(holder)) {
            return Platform::Status::Error("seat " + std::to_string(holder) + " does not hold card " +
                                           std::to_string(card->GetCardID()));
        }
    }
    return Platform::Status::Ok();
}

Platform::Status CheckPayable(const GameManager& game, int money, int payer) {
    if (money > std::max(0, game.PlayerAt(payer).mMoney)) {
        return Platform::Status::Error("seat " + std::to_string(payer) + " cannot give " +
                                       std::to_string(money));
    }
    return Platform::Status::Ok();
}

}  // namespace

Platform::Status GameManager::CheckTradeOffer(int initiatorID, std::string_view deciderCards,
                                              int initiatorMoney, int deciderID,
                                              std::string_view initiatorCards, int deciderMoney) const {
    if (initiatorID != mActiveID) {
        return Platform::Status::Error("only seat " + std::to_string(mActiveID) +
                                       ", whose turn it is, may offer");
    }
    // A second offer would leave the first one's cards held on offer with nobody to answer it.
    if (mPendingTrade) {
        return Platform::Status::Error("seat " + std::to_string(mPendingTrade->mInitiatorID) +
                                       "'s offer awaits its answer");
    }
    if (deciderID == initiatorID || PlayerAt(deciderID).mIsBankrupt) {
        return Platform::Status::Error("seat " + std::to_string(deciderID) +
                                       " cannot take an offer of seat " + std::to_string(initiatorID));
    }
    for (const Platform::Status& status :
         {CheckHolder(*this, deciderCards, deciderID), CheckHolder(*this, initiatorCards, initiatorID),
          CheckPayable(*this, initiatorMoney, initiatorID), CheckPayable(*this, deciderMoney, deciderID)}) {
        if (!status) {
            return status;
        }
    }
    return Platform::Status::Ok();
}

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

void GameManager::WithdrawPendingTrade() {
    if (!mPendingTrade) {
        return;
    }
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
    mCardManager->mOptions.mTurnComplete.SetUsable(true);
    if (!wait || wait->mTurn != mTurnCount) {
        return;
    }
    HandlePlayerOptions();
    if (wait->mRollShown) {
        mScreen->ShowDiceControl(true);
    }
}

void GameManager::RouteTradeOffer(int initiatorID, const std::string& deciderCardSyntax, int initiatorMoney,
                                  int deciderID, const std::string& initiatorCardSyntax, int deciderMoney,
                                  JobQueueComplete onJobComplete) {
    mPendingTrade = TradeOffer{initiatorID,         deciderID,      deciderCardSyntax,
                               initiatorCardSyntax, initiatorMoney, deciderMoney};
    BeginTradeWait(initiatorID);
    // A person who decides at this device gets the decision window; in a local game that is every person.
    const Player& decider = PlayerAt(deciderID);
    if (decider.IsPlayer() && (deciderID == mLocalID || IsLocalMultiplayer())) {
        HandDeviceTo(deciderID);
        OnLoadTrade(initiatorID, deciderCardSyntax, initiatorMoney, deciderID, initiatorCardSyntax,
                    deciderMoney, std::move(onJobComplete));
        return;
    }
    const std::vector<Card*> deciderCards = RetrieveCardList(deciderCardSyntax);
    const std::vector<Card*> initiatorCards = RetrieveCardList(initiatorCardSyntax);
    if (decider.IsAI() && IsMasterClient() && mPorts.mComputer != nullptr) {
        // Marked as on every other device, so that nothing is built on or mortgaged while the computer
        // thinks.
        OnPutCardsInTrade(deciderCards, initiatorCards, {});
        // The queue waits for the computer's answer, which goes out from this device.
        mPorts.mComputer->DecideOnTrade(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards,
                                        deciderMoney, std::move(onJobComplete));
        return;
    }
    OnPutCardsInTrade(deciderCards, initiatorCards, std::move(onJobComplete));
}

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

std::vector<Card*> GameManager::RetrieveCardList(std::string_view syntax) const {
    std::vector<Card*> cards;
    if (syntax.empty()) {
        return cards;
    }
    const std::vector<std::unique_ptr<Card>>& all = mCardManager->mCards;
    std::size_t start = 0;
    while (start <= syntax.size()) {
        const std::size_t end = std::min(syntax.find(' ', start), syntax.size());
        const std::string_view piece = syntax.substr(start, end - start);
        int index = -1;
        const auto [last, error] = std::from_chars(piece.data(), piece.data() + piece.size(), index);
        const bool whole = !piece.empty() && error == std::errc() && last == piece.data() + piece.size();
        if (whole && index >= 0 && index < static_cast<int>(all.size()) &&
            all[static_cast<std::size_t>(index)] != nullptr) {
            cards.push_back(all[static_cast<std::size_t>(index)].get());
        }
        start = end + 1;
    }
    return cards;
}

void GameManager::OnLoadTrade(int initiatorID, const std::string& deciderCardSyntax, int initiatorMoney,
                              int deciderID, const std::string& initiatorCardSyntax, int deciderMoney,
                              JobQueueComplete onJobComplete) {
    CloseIfOpen(*mScreen, Window::TradeOffer);
    const std::vector<Card*> deciderCards = RetrieveCardList(deciderCardSyntax);
    const std::vector<Card*> initiatorCards = RetrieveCardList(initiatorCardSyntax);
    CardManager::SetCardsTrade(deciderCards);
    CardManager::SetCardsTrade(initiatorCards);
    mScreen->OpenWindow(Window::TradeDecision);
    mTradeDecision->OnLoadTradeOffer(initiatorID, deciderCards, initiatorMoney, deciderID, initiatorCards,
                                     deciderMoney);
    Signal(onJobComplete);
}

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

void GameManager::OnCancelTrade() {
    CloseIfOpen(*mScreen, Window::TradeOffer);
}

void GameManager::AcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount,
                              int initiatorID, const std::vector<Card*>& outgoing, int deciderTransferAmount,
                              int deciderID) {
    static_cast<void>(Post<&AcceptTradeOffer>(ListOf(incoming), CallAmount(initiatorTransferAmount),
                                              SeatNumber(initiatorID), ListOf(outgoing),
                                              CallAmount(deciderTransferAmount), SeatNumber(deciderID)));
}

void GameManager::OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount,
                                int initiatorID, const std::vector<Card*>& outgoing,
                                int deciderTransferAmount, int deciderID, JobQueueComplete onJobComplete) {
    mPendingTrade.reset();
    EndTradeWait();
    CloseIfOpen(*mScreen, Window::TradeDecision);
    CreditMoney(deciderID, initiatorTransferAmount, false);
    DeductMoney(initiatorID, initiatorTransferAmount, false);
    CreditMoney(initiatorID, deciderTransferAmount, false);
    DeductMoney(deciderID, deciderTransferAmount, false);
    mPostTradeLocalID = -1;
    mPlayer1InTrade = -1;
    mPlayer2InTrade = -1;
    RouteTradedMortgagedTiles(HandOver(*this, outgoing, initiatorID, deciderID), deciderID, 1);
    RouteTradedMortgagedTiles(HandOver(*this, incoming, deciderID, initiatorID), initiatorID, 2);
    CardManager::SetCardsPlayable(incoming);
    CardManager::SetCardsPlayable(outgoing);
    if (IsLocalMultiplayer()) {
        OnTradedMortgagedInLocalMultiplayer();
    }
    if (mLocalID == initiatorID || mLocalID == deciderID) {
        AddNotification(NotificationType::TradeAccepted, initiatorID, deciderID);
    } else {
        NotificationDetails details;
        details.type = NotificationType::Traded;
        details.player1 = initiatorID;
        details.player2 = deciderID;
        details.additionalOpts = {static_cast<int>(incoming.size()), static_cast<int>(outgoing.size()),
                                  initiatorTransferAmount, deciderTransferAmount};
        mPorts.mGameView->AddNotification(details);
    }
    if (IsOffline() && PlayerAt(initiatorID).IsAI() && mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(onJobComplete);
}

void GameManager::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing,
                               int initiatorID, int deciderID) {
    static_cast<void>(Post<&DeclineTradeOffer>(ListOf(incoming), ListOf(outgoing), SeatNumber(initiatorID),
                                               SeatNumber(deciderID)));
}

void GameManager::OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing,
                                 int initiatorID, int deciderID, JobQueueComplete onJobComplete) {
    mPendingTrade.reset();
    EndTradeWait();
    CloseIfOpen(*mScreen, Window::TradeDecision);
    CardManager::SetCardsPlayable(incoming);
    CardManager::SetCardsPlayable(outgoing);
    if (mLocalID == initiatorID || mLocalID == deciderID || IsSingleplayer()) {
        AddNotification(NotificationType::TradeDeclined, initiatorID, deciderID);
    }
    HandDeviceTo(mActiveID);
    if (IsOffline() && PlayerAt(initiatorID).IsAI() && mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(onJobComplete);
}

void GameManager::RouteTradedMortgagedTiles(const std::vector<Card*>& cards, int receiver, int slot) {
    std::vector<int>& toSettle = mMortgagesToSettle[static_cast<std::size_t>(receiver)];
    for (const Card* card : cards) {
        toSettle.push_back(card->GetCardID());
    }
    if (receiver == mLocalID && !IsLocalMultiplayer()) {
        OnTradedMortgagedTiles(cards);
    } else if (IsLocalMultiplayer() && PlayerAt(receiver).IsPlayer()) {
        (slot == 1 ? cardListA : cardListB) = cards;
        (slot == 1 ? mPlayer1InTrade : mPlayer2InTrade) = receiver;
        mPostTradeLocalID = mLocalID;
    } else if (IsOffline()) {
        // Nothing to pay leaves the held list alone: it may be the one a person is being asked about.
        const int fee = GetMortgagedValue(cards);
        if (fee == 0) {
            return;
        }
        mKeepMortgagedCost = fee;
        mTradedMortgagedTile = cards;
        mTradeMortgageSyntax = RetrieveSyntax(cards);
        if (mPorts.mComputer != nullptr) {
            mPorts.mComputer->OnTradedMortgagedProperty(receiver);
        }
    }
    // Online, the receiver's own device asks; a computer seat of an online match keeps them without a fee.
}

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
    const std::vector<Card*> cards = std::move(*pending);
    pending->clear();
    OnTradedMortgagedTiles(cards);
}

void GameManager::OnTradedMortgagedTiles(const std::vector<Card*>& cards) {
    if (cards.empty() || mLocalID < 0 || mLocalID >= mPlayerCount) {
        return;
    }
    const Player& player = PlayerAt(mLocalID);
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
    options.mRedeemAllMortgagedTiles.SetUsable(player.mMoney >= mRedeemAllCost);
    options.mKeepItMortgaged.Show();
    if (mPorts.mTradeView != nullptr) {
        mPorts.mTradeView->OnTradedMortgagesShown(prompt);
    }
}

void GameManager::RedeemAllMortgagedSites() {
    static_cast<void>(
        Post<&RedeemTradedMortgages>(SeatNumber(mLocalID), CallAmount(mRedeemAllCost),
                                     CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

void GameManager::KeepSitesMortgaged() {
    static_cast<void>(
        Post<&KeepTradedMortgages>(SeatNumber(mLocalID), CallAmount(mKeepMortgagedCost),
                                   CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

Platform::Status GameManager::CheckTradedMortgages(int id, int cost, std::string_view cards,
                                                   bool redeemAll) const {
    if (!IsMatchRunning()) {
        return Platform::Status::Error("the game is not running");
    }
    const std::vector<Card*> list = RetrieveCardList(cards);
    if (list.empty()) {
        return Platform::Status::Error("seat " + std::to_string(id) + " names no card to settle");
    }
    const std::vector<int>& toSettle = mMortgagesToSettle[static_cast<std::size_t>(id)];
    for (const Card* card : list) {
        if (card->GetOwner() != OwnerOfSeat(id) || !card->IsCardInMortgage() ||
            std::find(toSettle.begin(), toSettle.end(), card->GetCardID()) == toSettle.end()) {
            return Platform::Status::Error("card " + std::to_string(card->GetCardID()) +
                                           " is no traded mortgaged card that seat " + std::to_string(id) +
                                           " has to settle");
        }
    }
    const int fee = redeemAll ? GetRedeemValue(list) : GetMortgagedValue(list);
    if (cost != fee) {
        return Platform::Status::Error("the cards cost " + std::to_string(fee) + ", not " +
                                       std::to_string(cost));
    }
    // Keeping them is the choice that is always left, so only its fee may be paid into debt.
    if (redeemAll && PlayerAt(id).mMoney < cost) {
        return Platform::Status::Error("seat " + std::to_string(id) + " cannot pay " + std::to_string(cost) +
                                       " to redeem them");
    }
    return Platform::Status::Ok();
}

void GameManager::SettleTradedMortgages(int id, const std::vector<Card*>& cards) {
    std::vector<int>& toSettle = mMortgagesToSettle[static_cast<std::size_t>(id)];
    for (const Card* card : cards) {
        toSettle.erase(std::remove(toSettle.begin(), toSettle.end(), card->GetCardID()), toSettle.end());
    }
}

void GameManager::AIKeepSitesMortgaged(int id) {
    static_cast<void>(
        Post<&KeepTradedMortgages>(SeatNumber(id), CallAmount(mKeepMortgagedCost),
                                   CardList::FromText(mTradeMortgageSyntax).value_or(CardList())));
}

void GameManager::OnRedeemAllMortgagedSites(int id, int cost, const std::vector<Card*>& cards,
                                            JobQueueComplete onJobComplete) {
    CloseTradedMortgages(*this);
    SettleTradedMortgages(id, cards);
    for (Card* card : cards) {
        if (card->mTile != nullptr) {
            card->mTile->PaidOffMortgage();
        }
        card->mIsInTrade = false;
    }
    LogEvent(Game::LogType::RedeemAll, OwnerOfSeat(id), "", cost);
    DeductMoney(id, cost, false);
    if (IsLocalMultiplayer()) {
        mLocalID = mPostTradeLocalID >= 0 ? mPostTradeLocalID : mActiveID;
        OnTradedMortgagedInLocalMultiplayer();
    }
    Signal(onJobComplete);
}

void GameManager::OnKeepSitesMortgaged(int id, int cost, const std::vector<Card*>& cards,
                                       JobQueueComplete onJobComplete) {
    CloseTradedMortgages(*this);
    SettleTradedMortgages(id, cards);
    DeductMoney(id, cost, false);
    LogEvent(Game::LogType::KeepMortgaged, OwnerOfSeat(id), "", cost);
    CardManager::SetCardsPlayable(cards);
    if (IsLocalMultiplayer()) {
        mLocalID = mPostTradeLocalID >= 0 ? mPostTradeLocalID : mActiveID;
        OnTradedMortgagedInLocalMultiplayer();
    }
    Signal(onJobComplete);
}

// Single precision, as players have always been charged: 175 gives 17.
int GameManager::GetMortgagedValue(const std::vector<Card*>& cards) {
    int fee = 0;
    for (const Card* card : cards) {
        fee += static_cast<int>(static_cast<float>(card->mProperty->mMortgageValue) * 0.1f);
    }
    return fee;
}

int GameManager::GetRedeemValue(const std::vector<Card*>& cards) {
    int cost = 0;
    for (const Card* card : cards) {
        cost += card->mProperty->mRedeemValue;
    }
    return cost;
}

}  // namespace Qel::Kestrav::Vantora
