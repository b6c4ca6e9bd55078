/*
 * Runs both ends of a trade: composing an offer and answering a received one. On the offer side,
 * LoadInitialTrade picks the two seats and LoadTradeProperties resets the state; card taps and
 * slider or field edits then change the traded lists and amounts, and OnOffer passes them to
 * GameManager. On the decision side, OnLoadTradeOffer must come first: it stores the received
 * terms and sets the pending flag that accepting or declining clears. The view gets the whole
 * controller through Refresh, so texts and counters are brought up to date before that call.
 */
#include "dealings/TradeController.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

std::string Money(int amount) {
    return VantoraConstants::Currency + std::to_string(amount);
}

std::string Counter(std::string_view caption, std::size_t selected, std::size_t listed) {
    return std::string(caption) + std::to_string(selected) + "/" + std::to_string(listed);
}

// Compares addresses, not contents: a card counts as present only if this very object is in the
// list.
bool Contains(const std::vector<Card*>& cards, const Card& card) {
    return std::find(cards.begin(), cards.end(), &card) != cards.end();
}

// Keeps the list free of duplicates, so its size can serve directly as the selected count in the
// counters.
void Add(std::vector<Card*>& cards, Card& card) {
    if (!Contains(cards, card)) {
        cards.push_back(&card);
    }
}

void Remove(std::vector<Card*>& cards, const Card& card) {
    cards.erase(std::remove(cards.begin(), cards.end(), &card), cards.end());
}

// The cards a participant may put into an offer: none of a colour group that has houses anywhere.
std::vector<Card*> TradableCards(const Player& player) {
    std::vector<Card*> cards;
    for (Card* card : player.mOwnedCards) {
        // A mortgaged card may be offered just like one in play, but IsTradable has to hold in
        // both cases.
        if ((card->IsCardInPlay() || card->IsCardInMortgage()) && card->IsTradable()) {
            cards.push_back(card);
        }
    }
    return cards;
}

// A typed amount: empty or not a whole number reads as 0; a number too long to hold exceeds any money.
int TypedAmount(std::string_view text, int maximum) {
    int amount = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), amount);
    // Parsing stops at the first character that does not fit, so "12a" gives 0 and not 12. This
    // test comes before the range test because a number that is too long is still consumed to its
    // end and passes here.
    if (end != text.data() + text.size()) {
        return 0;
    }
    if (error == std::errc::result_out_of_range) {
        // On overflow from_chars leaves amount untouched, so the sign decides: 99999999999 becomes
        // the maximum and -99999999999 becomes 0. The text cannot be empty here, since empty text
        // reports a different error.
        return text.front() == '-' ? 0 : maximum;
    }
    if (error != std::errc()) {
        return 0;
    }
    // With a maximum of 200, "250" gives 200 and "-5" gives 0. The maximum must not be negative,
    // which LoadTradeProperties ensures by flooring it at 0.
    return std::clamp(amount, 0, maximum);
}

}  // namespace

void TradeController::LoadInitialTrade() {
    GameManager& game = *mGame;
    const int local = game.GetLocalID();
    if (local < 0 || local >= game.mPlayerCount) {
        return;
    }
    mInitiatorPlayerID = local;
    // The next seat in cyclic order: local seat 3 of 4 starts with counterpart 0. That seat may be
    // bankrupt, which is dealt with after loading.
    mDeciderPlayerID = (local + 1) % game.mPlayerCount;
    int inGame = 0;
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        inGame += game.PlayerAt(seat).mIsBankrupt ? 0 : 1;
    }
    // With exactly two participants left there is no other counterpart to switch to, so the arrows
    // are hidden.
    mArrowsShown = inGame != 2;
    mIsSending = true;
    LoadTradeProperties(mInitiatorPlayerID, mDeciderPlayerID);
    if (game.PlayerAt(mDeciderPlayerID).mIsBankrupt) {
        LoadNextTrade();
    }
}

void TradeController::LoadNextTrade() {
    ChangeCounterpart(1);
}

void TradeController::LoadPreviousTrade() {
    ChangeCounterpart(-1);
}

void TradeController::ChangeCounterpart(int step) {
    GameManager& game = *mGame;
    const int count = game.mPlayerCount;
    int decider = mDeciderPlayerID;
    // Bounded by the seat count: with nobody else left in the game the counterpart stays as it is.
    for (int moves = 0; moves < count; ++moves) {
        // Adding count before the second remainder keeps a backward step in range: from seat 0 of
        // 4 with step -1, -1 % 4 is -1, and (-1 + 4) % 4 is 3.
        decider = ((decider + step) % count + count) % count;
        if (decider == mInitiatorPlayerID) {
            continue;
        }
        // Sounds for each seat stepped to except the initiator's, so passing over a bankrupt seat
        // plays it again.
        game.PlaySound(Sound::ButtonTap);
        if (!game.PlayerAt(decider).mIsBankrupt) {
            mDeciderPlayerID = decider;
            break;
        }
    }
    // Reloads even if the counterpart did not change, which drops the selected cards and amounts.
    LoadTradeProperties(mInitiatorPlayerID, mDeciderPlayerID);
}

void TradeController::LoadTradeProperties(int initiatorID, int deciderID) {
    const Player& initiator = mGame->PlayerAt(initiatorID);
    const Player& decider = mGame->PlayerAt(deciderID);
    mInitiatorCardsTraded.clear();
    mDeciderCardsTraded.clear();
    mInitiatorMoney = initiator.mMoney;
    mDeciderMoney = decider.mMoney;
    mInitiatorName = initiator.mName + " OFFERS";
    mDeciderName = decider.mName;
    mInitiatorColor = initiator.mColor;
    mDeciderColor = decider.mColor;
    mInitiatorCardsListed = TradableCards(initiator);
    mDeciderCardsListed = TradableCards(decider);
    mInitiatorHasNoCards = mInitiatorCardsListed.empty();
    mDeciderHasNoCards = mDeciderCardsListed.empty();
    mInitiatorTotal = Money(mInitiatorMoney);
    mDeciderTotal = Money(mDeciderMoney);
    // A negative balance gives a slider range of 0 to 0, and the field is then not editable; the
    // total above still shows the real balance.
    mSend.mMaximum = static_cast<float>(std::max(mInitiatorMoney, 0));
    mAsk.mMaximum = static_cast<float>(std::max(mDeciderMoney, 0));
    mSend.mFieldEditable = mSend.mMaximum != 0.0f;
    mAsk.mFieldEditable = mAsk.mMaximum != 0.0f;
    SetAmount(true, 0);
    SetAmount(false, 0);
    // Must follow the SetAmount calls, because SetAmount writes a preview even for an amount of 0.
    mPreview.clear();
    RefreshCounters();
    Refresh();
}

// Drops the amounts of both directions, so at most one of them is non-zero afterwards. It does not
// notify the view; callers do that once their own changes are complete.
void TradeController::ChooseDirection(bool sending) {
    mIsSending = sending;
    SetAmount(true, 0);
    SetAmount(false, 0);
    mPreview.clear();
}

void TradeController::OnSelectSendMoney() {
    mGame->PlaySound(Sound::ButtonTap);
    ChooseDirection(true);
    Refresh();
}

void TradeController::OnSelectAskMoney() {
    mGame->PlaySound(Sound::ButtonTap);
    ChooseDirection(false);
    Refresh();
}

// Sets the number and all texts derived from it together, so they cannot drift apart. An amount of
// 0 leaves field and label empty. The preview is seen from the initiator's side: minus for money
// sent, plus for money asked.
void TradeController::SetAmount(bool sending, int amount) {
    MoneyControl& control = sending ? mSend : mAsk;
    (sending ? mInitiatorSliderValue : mDeciderSliderValue) = amount;
    control.mPosition = static_cast<float>(amount);
    control.mField = amount == 0 ? std::string() : std::to_string(amount);
    control.mLabel = amount == 0 ? std::string() : Money(amount);
    mPreview = (sending ? "-" : "+") + Money(amount);
    mPreviewColor = sending ? mRemoveColor : mAddColor;
}

// Only one money direction exists per offer, so moving the other direction's slider switches to it.
void TradeController::OnSlider1Change(float position) {
    if (!mIsSending) {
        ChooseDirection(true);
    }
    const float clamped = std::clamp(position, 0.0f, mSend.mMaximum);
    SetAmount(true, static_cast<int>(clamped));
    // SetAmount has just put the slider on the whole amount; this restores the fractional
    // position. At 37.6 the amount is 37 while the slider stays at 37.6.
    mSend.mPosition = clamped;
    Refresh();
}

void TradeController::OnSlider2Change(float position) {
    if (mIsSending) {
        ChooseDirection(false);
    }
    const float clamped = std::clamp(position, 0.0f, mAsk.mMaximum);
    SetAmount(false, static_cast<int>(clamped));
    mAsk.mPosition = clamped;
    Refresh();
}

void TradeController::OnEditSendField(std::string_view text) {
    EditField(true, text);
}

void TradeController::OnEditAskField(std::string_view text) {
    EditField(false, text);
}

void TradeController::EditField(bool sending, std::string_view text) {
    // Editing the field of the other direction switches to it first, clearing the amount entered
    // there, as moving its slider does.
    if (mIsSending != sending) {
        ChooseDirection(sending);
    }
    const MoneyControl& control = sending ? mSend : mAsk;
    SetAmount(sending, TypedAmount(text, static_cast<int>(control.mMaximum)));
    Refresh();
}

void TradeController::OnAddToOutgoingList(Card& card) {
    Add(mInitiatorCardsTraded, card);
    RefreshCounters();
    Refresh();
}

void TradeController::OnRemoveFromOutgoingList(Card& card) {
    Remove(mInitiatorCardsTraded, card);
    RefreshCounters();
    Refresh();
}

void TradeController::OnAddToIncomingList(Card& card) {
    Add(mDeciderCardsTraded, card);
    RefreshCounters();
    Refresh();
}

void TradeController::OnRemoveFromIncomingList(Card& card) {
    Remove(mDeciderCardsTraded, card);
    RefreshCounters();
    Refresh();
}

void TradeController::OnSelectForTrade(Card& card) {
    if (!mGame->mScreen->IsOpen(Window::TradeOffer)) {
        return;
    }
    // The owner decides which list the tap toggles. A card missing from that side's listed cards
    // is ignored, so a card that was not tradable at loading cannot enter the offer.
    if (mGame->IsLocalPlayerOwned(card.GetOwner())) {
        if (!Contains(mInitiatorCardsListed, card)) {
            return;
        }
        if (IsOutgoingMarked(card)) {
            OnRemoveFromOutgoingList(card);
        } else {
            OnAddToOutgoingList(card);
        }
        return;
    }
    if (!Contains(mDeciderCardsListed, card)) {
        return;
    }
    if (IsIncomingMarked(card)) {
        OnRemoveFromIncomingList(card);
    } else {
        OnAddToIncomingList(card);
    }
}

bool TradeController::IsOutgoingMarked(const Card& card) const {
    return Contains(mInitiatorCardsTraded, card);
}

bool TradeController::IsIncomingMarked(const Card& card) const {
    return Contains(mDeciderCardsTraded, card);
}

void TradeController::RefreshCounters() {
    // Captions are from the initiator's point of view; two of five listed cards selected reads
    // "YOUR CARDS 2/5". Needed after each change to a traded list, before Refresh.
    mInitiatorCounter = Counter("YOUR CARDS ", mInitiatorCardsTraded.size(), mInitiatorCardsListed.size());
    mDeciderCounter = Counter("OPPN. CARDS ", mDeciderCardsTraded.size(), mDeciderCardsListed.size());
}

// A valid offer moves at least one card, and each side gives something.
void TradeController::OnOffer() {
    mGame->PlaySound(Sound::ButtonTap);
    const int sent = mInitiatorSliderValue;
    const int asked = mDeciderSliderValue;
    const bool initiatorGivesNothing = mInitiatorCardsTraded.empty() && sent == 0;
    const bool deciderGivesNothing = mDeciderCardsTraded.empty() && asked == 0;
    // Rules out money for money, independently of the one-direction rule. A card for 200 asked
    // passes all three tests; a card for nothing fails the second.
    const bool noCard = mInitiatorCardsTraded.empty() && mDeciderCardsTraded.empty();
    if (initiatorGivesNothing || deciderGivesNothing || noCard) {
        mGame->InvalidTrade();
        return;
    }
    // Each seat is followed by the cards it receives and the money it pays, hence the decider's
    // cards beside the initiator. OnLoadTradeOffer takes its arguments in the same order.
    mGame->OfferTrade(mInitiatorPlayerID, mDeciderCardsTraded, sent, mDeciderPlayerID, mInitiatorCardsTraded,
                      asked);
}

void TradeController::OnCancelTrade() {
    mGame->OnCancelTrade();
}

void TradeController::OnLoadTradeOffer(int initiatorID, const std::vector<Card*>& deciderCards,
                                       int initiatorMoney, int deciderID,
                                       const std::vector<Card*>& initiatorCards, int deciderMoney) {
    const Player& initiator = mGame->PlayerAt(initiatorID);
    const Player& decider = mGame->PlayerAt(deciderID);
    mInitiatorMoney = initiator.mMoney;
    mDeciderMoney = decider.mMoney;
    mInitiatorName = initiator.mName;
    mDeciderName = decider.mName;
    mInitiatorColor = initiator.mColor;
    mDeciderColor = decider.mColor;
    mInitiatorCardsTraded = initiatorCards;
    mDeciderCardsTraded = deciderCards;
    // Listed and traded cards are the same here, as a received offer is answered whole; three
    // cards count as "3/3".
    mInitiatorCardsListed = initiatorCards;
    mDeciderCardsListed = deciderCards;
    mInitiatorHasNoCards = initiatorCards.empty();
    mDeciderHasNoCards = deciderCards.empty();
    mInitiatorAmount = initiatorMoney;
    mDeciderAmount = deciderMoney;
    mInitiatorPlayerID = initiatorID;
    mDeciderPlayerID = deciderID;
    mInitiatorTotal = Money(mInitiatorMoney);
    mDeciderTotal = Money(mDeciderMoney);
    // The reader is now the decider, so the captions are swapped compared with RefreshCounters.
    mDeciderCounter = Counter("YOUR CARDS ", deciderCards.size(), mDeciderCardsListed.size());
    mInitiatorCounter = Counter("OPPN. CARDS ", initiatorCards.size(), mInitiatorCardsListed.size());
    mHasPendingOffer = true;
    // Money the initiator pays is what the reader receives. With no money on either side the line
    // reads "SEND" with an amount of 0. This step comes last because LoadTradeMoneyDetails also
    // refreshes the view.
    if (initiatorMoney != 0) {
        LoadTradeMoneyDetails(initiatorMoney, "RECEIVE");
    } else {
        LoadTradeMoneyDetails(deciderMoney, "SEND");
    }
}

void TradeController::LoadTradeMoneyDetails(int money, std::string text) {
    mMoneyLineCaption = std::move(text);
    mMoneyLineAmount = Money(money);
    Refresh();
}

// The answer is given once: a second tap while the call is on its way would settle the offer twice.
void TradeController::OnAcceptTradeOffer() {
    if (!mHasPendingOffer) {
        return;
    }
    // Cleared before the calls below, so neither a repeated accept nor a decline gets through
    // while this answer is being handled.
    mHasPendingOffer = false;
    // An offer that no longer stands (a side can no longer pay what it offered) would be refused on every
    // device and leave the offer open; it falls through as a refusal instead.
    const Platform::Status stands = mGame->CheckTradeAnswer(
        GameManager::RetrieveSyntax(mDeciderCardsTraded), mInitiatorAmount, mInitiatorPlayerID,
        GameManager::RetrieveSyntax(mInitiatorCardsTraded), mDeciderAmount, mDeciderPlayerID);
    if (!stands) {
        mGame->DeclineTrade(mDeciderCardsTraded, mInitiatorCardsTraded, mInitiatorPlayerID, mDeciderPlayerID);
        return;
    }
    mGame->AcceptTrade(mDeciderCardsTraded, mInitiatorAmount, mInitiatorPlayerID, mInitiatorCardsTraded,
                       mDeciderAmount, mDeciderPlayerID);
}

void TradeController::OnDeclineTradeOffer() {
    if (!mHasPendingOffer) {
        return;
    }
    // Shares the flag with accepting, so whichever answer comes first wins; after OnOfferWithdrawn
    // a late tap does nothing.
    mHasPendingOffer = false;
    mGame->DeclineTrade(mDeciderCardsTraded, mInitiatorCardsTraded, mInitiatorPlayerID, mDeciderPlayerID);
}

void TradeController::Refresh() const {
    // The trade view is optional; without one the state is still kept and can be read from the
    // controller.
    if (mGame->mPorts.mTradeView != nullptr) {
        mGame->mPorts.mTradeView->OnTradeChanged(*this);
    }
}

}  // namespace Qel::Kestrav::Vantora
