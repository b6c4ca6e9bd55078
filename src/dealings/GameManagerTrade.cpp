#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "dealings/TradeController.h"
#include "platform/DebugLog.h"
#include "rules/BoardScreen.h"
#include "rules/CallText.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

void CloseIfOpen(BoardScreen& screen, Window window) {
    if (screen.IsOpen(window)) {
        screen.CloseWindow(window);
    }
}

// A call from another device names seats by number; one that names no seat of this game is ignored.
bool NamesSeats(const GameManager& game, std::initializer_list<int> seats, const char* call) {
    for (int seat : seats) {
        if (seat < 0 || seat >= game.mPlayerCount) {
            Platform::DebugLog::Write(
                Platform::LogCategory::GameEvents,
                std::string(call) + " names no seat " + std::to_string(seat) + "; ignored");
            return false;
        }
    }
    return true;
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
    mTrade->LoadIntialTrade();
}

void GameManager::OfferTrade(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                             int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney) {
    CloseIfOpen(*mScreen, Window::TradeOffer);
    const std::string deciderSyntax = RetrieveSyntax(deciderCards);
    const std::string initiatorSyntax = RetrieveSyntax(initiatorCards);
    Act(CallText("OnLoadTrade", initiatorID, deciderSyntax, initiatorMoney, deciderID, initiatorSyntax,
                 deciderMoney),
        [=, this] {
            if (IsSingleplayer() && deciderID != mLocalID) {
                if (mPorts.mComputer == nullptr) {
                    return;
                }
                // Marked as on the devices of an online match, so that nothing is built on or mortgaged
                // while the computer thinks.
                OnPutCardsInTrade(deciderCards, initiatorCards, {});
                mPorts.mComputer->DecideOnTrade(initiatorID, deciderCards, initiatorMoney, deciderID,
                                                initiatorCards, deciderMoney, {});
            } else if (IsSingleplayer() || IsLocalMultiplayer()) {
                OnLoadTrade(initiatorID, deciderSyntax, initiatorMoney, deciderID, initiatorSyntax,
                            deciderMoney, {});
            }
        });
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
    if (!NamesSeats(*this, {initiatorID, deciderID}, "OnLoadTrade")) {
        Signal(onJobComplete);
        return;
    }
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
    Act(CallText("OnAcceptTrade", RetrieveSyntax(incoming), initiatorTransferAmount, initiatorID,
                 RetrieveSyntax(outgoing), deciderTransferAmount, deciderID),
        [=, this] {
            OnAcceptTrade(incoming, initiatorTransferAmount, initiatorID, outgoing, deciderTransferAmount,
                          deciderID, {});
        });
}

void GameManager::OnAcceptTrade(const std::vector<Card*>& incoming, int initiatorTransferAmount,
                                int initiatorID, const std::vector<Card*>& outgoing,
                                int deciderTransferAmount, int deciderID, JobQueueComplete onJobComplete) {
    if (!NamesSeats(*this, {initiatorID, deciderID}, "OnAcceptTrade")) {
        Signal(onJobComplete);
        return;
    }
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
    if (IsSingleplayer() && PlayerAt(initiatorID).IsAI() && mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(onJobComplete);
}

void GameManager::DeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing,
                               int initiatorID, int deciderID) {
    Act(CallText("OnDeclineTrade", RetrieveSyntax(incoming), RetrieveSyntax(outgoing), initiatorID,
                 deciderID),
        [=, this] { OnDeclineTrade(incoming, outgoing, initiatorID, deciderID, {}); });
}

void GameManager::OnDeclineTrade(const std::vector<Card*>& incoming, const std::vector<Card*>& outgoing,
                                 int initiatorID, int deciderID, JobQueueComplete onJobComplete) {
    CloseIfOpen(*mScreen, Window::TradeDecision);
    CardManager::SetCardsPlayable(incoming);
    CardManager::SetCardsPlayable(outgoing);
    if (mLocalID == initiatorID || mLocalID == deciderID || IsSingleplayer()) {
        AddNotification(NotificationType::TradeDeclined, initiatorID, deciderID);
    }
    if (IsSingleplayer() && NamesSeats(*this, {initiatorID}, "OnDeclineTrade") &&
        PlayerAt(initiatorID).IsAI() && mPorts.mComputer != nullptr) {
        mPorts.mComputer->OnTradeStatusComplete();
    }
    Signal(onJobComplete);
}

void GameManager::RouteTradedMortgagedTiles(const std::vector<Card*>& cards, int receiver, int slot) {
    if (receiver == mLocalID && !IsLocalMultiplayer()) {
        OnTradedMortgagedTiles(cards);
    } else if (IsLocalMultiplayer()) {
        (slot == 1 ? cardListA : cardListB) = cards;
        (slot == 1 ? mPlayer1InTrade : mPlayer2InTrade) = receiver;
        mPostTradeLocalID = mLocalID;
    } else if (IsSingleplayer()) {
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
    } else {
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
    options.mKeepItMortgaged.Show();
    if (mPorts.mTradeView != nullptr) {
        mPorts.mTradeView->OnTradedMortgagesShown(prompt);
    }
}

void GameManager::RedeemAllMortgagedSites() {
    const int id = mLocalID;
    const int cost = mRedeemAllCost;
    const std::vector<Card*> cards = mTradedMortgagedTile;
    Act(CallText("OnRedeemAllMortgagedSites", id, cost, mTradeMortgageSyntax),
        [=, this] { OnRedeemAllMortgagedSites(id, cost, cards, {}); });
}

void GameManager::KeepSitesMortgaged() {
    const int id = mLocalID;
    const int cost = mKeepMortgagedCost;
    const std::vector<Card*> cards = mTradedMortgagedTile;
    Act(CallText("OnKeepSitesMortgaged", id, cost, mTradeMortgageSyntax),
        [=, this] { OnKeepSitesMortgaged(id, cost, cards, {}); });
}

void GameManager::AIKeepSitesMortgaged(int id) {
    Act(CallText("OnKeepSitesMortgaged", id, mKeepMortgagedCost, mTradeMortgageSyntax),
        [this, id] { OnAIKeepSitesMortgaged(id); });
}

void GameManager::OnAIKeepSitesMortgaged(int id) {
    OnKeepSitesMortgaged(id, mKeepMortgagedCost, mTradedMortgagedTile, {});
}

void GameManager::OnRedeemAllMortgagedSites(int id, int cost, const std::vector<Card*>& cards,
                                            JobQueueComplete onJobComplete) {
    if (!NamesSeats(*this, {id}, "OnRedeemAllMortgagedSites")) {
        Signal(onJobComplete);
        return;
    }
    CloseTradedMortgages(*this);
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
    if (!NamesSeats(*this, {id}, "OnKeepSitesMortgaged")) {
        Signal(onJobComplete);
        return;
    }
    CloseTradedMortgages(*this);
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
