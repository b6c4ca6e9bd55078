#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace Qel::Kestrav::Vantora {

class Card;
class GameManager;

// The state behind one trade window. The game holds two: the offer controller, which composes an offer of
// the local participant (the initiator) to a counterpart (the decider), and the decision controller, which
// holds a received offer until the decider answers it, with or without its window showing.
class TradeController {
public:
    struct Colour {
        float mR = 0.0f;
        float mG = 0.0f;
        float mB = 0.0f;
        float mA = 1.0f;
        bool operator==(const Colour&) const = default;
    };

    // A money slider of the offer window with its field and label; amounts are whole numbers.
    struct MoneyControl {
        float mMaximum = 0.0f;
        float mPosition = 0.0f;
        std::string mField;
        bool mFieldEditable = false;
        std::string mLabel;
    };

    explicit TradeController(GameManager& game) : mGame(&game) {}

    // Offer side.
    void LoadInitialTrade();
    void LoadNextTrade();
    void LoadPreviousTrade();
    void LoadTradeProperties(int initiatorID, int deciderID);
    void OnSelectSendMoney();
    void OnSelectAskMoney();
    // The send (1) or ask (2) slider was moved to this position.
    void OnSlider1Change(float position);
    void OnSlider2Change(float position);
    void OnIncreaseSendAmount() { OnSlider1Change(static_cast<float>(mInitiatorSliderValue + 1)); }
    void OnDecreaseSendAmount() { OnSlider1Change(static_cast<float>(mInitiatorSliderValue - 1)); }
    void OnIncreaseRequestAmount() { OnSlider2Change(static_cast<float>(mDeciderSliderValue + 1)); }
    void OnDecreaseRequestAmount() { OnSlider2Change(static_cast<float>(mDeciderSliderValue - 1)); }
    // Editing of a money field ended with this text.
    void OnEditSendField(std::string_view text);
    void OnEditAskField(std::string_view text);
    void OnAddToOutgoingList(Card& card);
    void OnRemoveFromOutgoingList(Card& card);
    void OnAddToIncomingList(Card& card);
    void OnRemoveFromIncomingList(Card& card);
    // A tap on a deed card: only the cards listed in the showing offer window can be selected.
    void OnSelectForTrade(Card& card);
    // The markers a card shows: selected in the initiator's or in the decider's list.
    bool IsOutgoingMarked(const Card& card) const;
    bool IsIncomingMarked(const Card& card) const;
    void OnOffer();
    void OnCancelTrade();

    // Decision side.
    void OnLoadTradeOffer(int initiatorID, const std::vector<Card*>& deciderCards, int initiatorMoney,
                          int deciderID, const std::vector<Card*>& initiatorCards, int deciderMoney);
    void OnAcceptTradeOffer();
    void OnDeclineTradeOffer();
    // The offer lapsed or one of its seats left the game: the answer controls take no further taps.
    void OnOfferWithdrawn() { mHasPendingOffer = false; }
    void LoadTradeMoneyDetails(int money, std::string text);

    int mInitiatorPlayerID = 0;
    int mDeciderPlayerID = 0;
    std::vector<Card*> mInitiatorCardsTraded;
    std::vector<Card*> mDeciderCardsTraded;
    int mInitiatorSliderValue = 0;
    int mDeciderSliderValue = 0;
    int mInitiatorAmount = 0;
    int mDeciderAmount = 0;
    int mInitiatorMoney = 0;
    int mDeciderMoney = 0;
    bool mIsSending = true;
    Colour mAddColor{0.16f, 0.59f, 0.1f, 1.0f};
    Colour mRemoveColor{0.92f, 0.04f, 0.04f, 1.0f};

    // What the window shows.
    std::string mInitiatorName;
    std::string mDeciderName;
    int mInitiatorColor = 0;
    int mDeciderColor = 0;
    bool mArrowsShown = true;
    std::vector<Card*> mInitiatorCardsListed;
    std::vector<Card*> mDeciderCardsListed;
    bool mInitiatorHasNoCards = false;
    bool mDeciderHasNoCards = false;
    std::string mInitiatorCounter;
    std::string mDeciderCounter;
    std::string mInitiatorTotal;
    std::string mDeciderTotal;
    MoneyControl mSend;
    MoneyControl mAsk;
    std::string mPreview;
    Colour mPreviewColor;
    // The decision window's money line: "RECEIVE" or "SEND", and the amount.
    std::string mMoneyLineCaption;
    std::string mMoneyLineAmount;

private:
    // Moves the decider by `step` seats in cyclic order, past the initiator and bankrupt seats.
    void ChangeCounterpart(int step);
    void ChooseDirection(bool sending);
    void SetAmount(bool sending, int amount);
    void EditField(bool sending, std::string_view text);
    void RefreshCounters();
    void Refresh() const;

    GameManager* mGame;
    // A loaded offer not yet answered.
    bool mHasPendingOffer = false;
};

}  // namespace Qel::Kestrav::Vantora
