/*
 * Drives trades from composing an offer to settling it, and checks ownership, cash, windows and
 * recorded calls. An offer is composed in one window, sent as an OnLoadTrade call that marks its
 * cards as in trade, and answered by a person in the decision window or by the scripted computer
 * after a delay. Accepting moves money and cards, while declining gives the cards their earlier
 * state back. A receiver of mortgaged cards must then redeem them or pay to keep them. Tests with
 * a computer answer need Run before the result can be read.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "dealings/TradeController.h"
#include "online/CallQueue.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;
using Tiles = std::vector<int>;
using Lines = std::vector<std::string>;

// Tiles of the board used here: Brown 1 (GUWAHATI, mortgage 35) and 3 (TEESTAPUR, mortgage 40), station 5
// (AMBERPUR STATION), Cyan 6, 8, 9, utilities 12 and 28, Blue 39 (MUMBAI); 7 is Chance and has no card.
class TradeTest : public GameFixture {
protected:
    // Launches before it creates the opponent, because the opponent is given the address of the
    // running manager. The fixture owns the opponent and the manager's port holds only a raw
    // pointer to it, so both are wired anew by each Start.
    void Start(Mode mode, int seats) {
        Launch(mode, seats);
        mOpponent = std::make_unique<ScriptedOpponent>(mScheduler);
        mOpponent->mGame = &Manager();
        Manager().mPorts.mComputer = mOpponent.get();
    }
    // The offer and the decision window are two separate controllers of the same type: this one
    // belongs to the seat composing the offer, Decision to the seat answering it.
    TradeController& Offer() { return *Manager().mTrade; }
    CallQueue& Queue() { return mScene->Network(); }
    // A call as the room delivers it, through this game's queue.
    void Queue(const std::string& call) { Queue().OnNetworkCallQueue(call); }
    TradeController& Decision() { return *Manager().mTradeDecision; }
    // Sets only the state of the card. No call is recorded and no cash is paid, so starting
    // amounts stay as they were.
    void Mortgage(int tile) { CardAt(tile).SetCardState(Game::CardState::InMortgage); }

    // Seat 0 opens the offer window, selects cards of both sides and types the money fields in order.
    void Compose(const Tiles& give, const Tiles& ask,
                 const std::vector<std::pair<bool, std::string>>& money = {}) {
        Manager().OnOfferTrade();
        for (int tile : give) {
            Offer().OnSelectForTrade(CardAt(tile));
        }
        for (int tile : ask) {
            Offer().OnSelectForTrade(CardAt(tile));
        }
        // A true entry goes to the send field and a false one to the ask field. The order matters,
        // since typing in one field clears the other.
        for (const auto& [sending, text] : money) {
            sending ? Offer().OnEditSendField(text) : Offer().OnEditAskField(text);
        }
    }
    // Keeps the order of the cards, so a comparison also checks the order in which they were
    // selected, read or received.
    static Tiles Numbers(const std::vector<Card*>& cards) {
        Tiles tiles;
        for (const Card* card : cards) {
            tiles.push_back(card->GetCardID());
        }
        return tiles;
    }
    // Walks the cards in board order, so the result does not follow the order of selection:
    // offering 1 and 6 for 3 gives 1, 3, 6. Places without a card are null and are skipped.
    Tiles InTrade() {
        Tiles tiles;
        for (const auto& card : Cards().mCards) {
            if (card != nullptr && card->IsCardInTrade()) {
                tiles.push_back(card->GetCardID());
            }
        }
        return tiles;
    }
    Tiles Owned(int seat) { return Numbers(Seat(seat).mOwnedCards); }
    // Returns the lines written since the caller noted the size of the log, which keeps the lines
    // of the setup out of the comparison.
    Lines LogFrom(std::size_t first) {
        const Lines log = Log();
        return Lines(log.begin() + static_cast<std::ptrdiff_t>(first), log.end());
    }
    // Gives the two cards the mortgage values 30 and 175, with the redeem values the board loader derives.
    void SetMortgageValues(int tileA, int tileB) {
        // The two buyouts lead to the values: 60 gives a mortgage value of 30 and a redeem value
        // of 33, and 350 gives 175 and 192. Cards read their values from these properties, so this
        // has to come after Start.
        for (const auto& [tile, buyout] : {std::pair{tileA, 60}, std::pair{tileB, 350}}) {
            Property& property = Manager().mProperties[static_cast<std::size_t>(tile)];
            property.mMortgageValue = Property::MortgageValueOf(buyout);
            property.mRedeemValue = Property::RedeemValueOf(buyout);
        }
    }

    // The person plays a turn to the income tax and hands it to computer seat 1, which leaves its turn to
    // the test.
    void GiveTheTurnToSeatOne() {
        mOpponent->mScripts[1] = {ScriptedOpponent::Hold()};
        Roll(1, 3);
        EndTurn();
        // A failed assertion here leaves only this helper; the calling test goes on with the wrong
        // seat active.
        ASSERT_EQ(Manager().mActiveID, 1);
    }

    std::unique_ptr<ScriptedOpponent> mOpponent;
};

// One composed offer and its expected outcome. In the call text the fields are the initiator, the
// decider's cards, the money sent, the decider, the initiator's cards and the money asked.
struct ValidityCase {
    const char* mName;
    Tiles mGive;
    Tiles mAsk;
    std::vector<std::pair<bool, std::string>> mMoney;
    // The call sent for a valid offer; empty for an invalid one.
    std::string mCall;
};

class TradeValidityTest : public TradeTest, public ::testing::WithParamInterface<ValidityCase> {};

// Seat 0 owns 1, seat 1 owns 3; each side must give something and at least one card must move.
TEST_P(TradeValidityTest, OnlyOffersWhereEachSideGivesSomethingAndACardMovesAreSent) {
    const ValidityCase& trade = GetParam();
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    Give(1, 3);
    const std::size_t calls = Manager().RecordedCalls().size();
    Compose(trade.mGive, trade.mAsk, trade.mMoney);
    Offer().OnOffer();

    // The offer window closes in both cases; an invalid offer is not kept open for correction.
    EXPECT_FALSE(Screen().IsOpen(Window::TradeOffer));
    // An invalid offer must leave no trace: one message is shown, no call is recorded and no card
    // is marked as in trade.
    if (trade.mCall.empty()) {
        EXPECT_EQ(mView.InvalidTradesShown(), 1);
        EXPECT_EQ(Manager().RecordedCalls().size(), calls);
        EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
        EXPECT_TRUE(InTrade().empty());
    } else {
        EXPECT_EQ(mView.InvalidTradesShown(), 0);
        ASSERT_EQ(Manager().RecordedCalls().size(), calls + 1);
        EXPECT_EQ(Manager().RecordedCalls().back(), trade.mCall);
        EXPECT_TRUE(Screen().IsOpen(Window::TradeDecision));
    }
}

// For example, MoneyForOneCard asks for card 3 and sends 70, which gives 0, then 3, then 70, then
// decider 1, an empty card list and 0 asked. The name of each case becomes part of the test name,
// so it must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Trade, TradeValidityTest,
    ::testing::Values(ValidityCase{"Nothing", {}, {}, {}, ""},
                      ValidityCase{"MoneyForNothing", {}, {}, {{true, "50"}}, ""},
                      ValidityCase{"NothingForMoney", {}, {}, {{false, "50"}}, ""},
                      // Typing the ask field switches the direction, so the 50 sent is gone again.
                      ValidityCase{"MoneyForMoney", {}, {}, {{true, "50"}, {false, "50"}}, ""},
                      ValidityCase{"OneCardForNothing", {1}, {}, {}, ""},
                      ValidityCase{"NothingForOneCard", {}, {3}, {}, ""},
                      ValidityCase{"OneCardForMoney", {1}, {}, {{false, "50"}}, "OnLoadTrade,0,,0,1,1,50"},
                      ValidityCase{"MoneyForOneCard", {}, {3}, {{true, "70"}}, "OnLoadTrade,0,3,70,1,,0"},
                      ValidityCase{"CardForCard", {1}, {3}, {}, "OnLoadTrade,0,3,0,1,1,0"}),
    [](const ::testing::TestParamInfo<ValidityCase>& param) { return std::string(param.param.mName); });

TEST_F(TradeTest, CardListTextsReadSkippingMalformedPiecesAndWriteSpaceSeparatedNumbers) {
    Start(Mode::LocalMultiplayer, 2);
    // Pieces are split at spaces, and a bad one is dropped without losing the rest. Dropped are
    // empty pieces, text that is not wholly a number such as 12x, negative or overflowing numbers,
    // 40, which is past the board, and 7, which has no card.
    const std::vector<std::pair<std::string, Tiles>> reads = {
        {"3  6", {3, 6}},       {"a", {}},         {"", {}},     {"3 40", {3}},
        {"3 7", {3}},           {"-1 3", {3}},     {" 3 ", {3}}, {"12x 5", {5}},
        {"99999999999 1", {1}}, {"39 1", {39, 1}}, {"5", {5}}};
    for (const auto& [text, tiles] : reads) {
        EXPECT_EQ(Numbers(Manager().RetrieveCardList(text)), tiles) << '"' << text << '"';
    }
    const auto cards = [this](const Tiles& tiles) {
        std::vector<Card*> list;
        for (int tile : tiles) {
            list.push_back(&CardAt(tile));
        }
        return list;
    };
    EXPECT_EQ(GameManager::RetrieveSyntax({}), "");
    EXPECT_EQ(GameManager::RetrieveSyntax(cards({12})), "12");
    EXPECT_EQ(GameManager::RetrieveSyntax(cards({14, 1, 39})), "14 1 39");
    // Writing and reading back must keep the order 14, 1, 39; sorting on either side would break
    // this.
    EXPECT_EQ(Numbers(Manager().RetrieveCardList(GameManager::RetrieveSyntax(cards({14, 1, 39})))),
              (Tiles{14, 1, 39}));
}

TEST_F(TradeTest, ReceivingAnOfferMarksItsCardsAndFillsTheDecisionWindow) {
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 12);
    Give(0, 14);
    // Seat 0 offers its cards 12 and 14 together with 50 and asks for nothing, so the decider's
    // card list and the last money field stay empty or zero.
    Queue("OnLoadTrade,0,,50,1,12 14,0");

    EXPECT_TRUE(Queue().IsIdle());
    EXPECT_TRUE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(InTrade(), (Tiles{12, 14}));
    EXPECT_TRUE(Decision().mDeciderCardsTraded.empty());
    EXPECT_TRUE(Decision().mDeciderHasNoCards);
    EXPECT_EQ(Numbers(Decision().mInitiatorCardsTraded), (Tiles{12, 14}));
    EXPECT_EQ(Decision().mDeciderCounter, "YOUR CARDS 0/0");
    EXPECT_EQ(Decision().mInitiatorCounter, "OPPN. CARDS 2/2");
    // The captions are worded for the decider: money the initiator sends is received, and money
    // the initiator asks for is to be sent.
    EXPECT_EQ(Decision().mMoneyLineCaption, "RECEIVE");
    EXPECT_EQ(Decision().mMoneyLineAmount, "`50");
    // The total still shows 1000, as the offered 50 is not taken before the offer is accepted.
    EXPECT_EQ(Decision().mInitiatorTotal, "`1000");

    // Without money offered the line shows what is asked.
    Queue("OnDeclineTrade,,12 14,0,1");
    Queue("OnLoadTrade,0,,0,1,12,80");
    EXPECT_EQ(Decision().mMoneyLineCaption, "SEND");
    EXPECT_EQ(Decision().mMoneyLineAmount, "`80");
}

TEST_F(TradeTest, SwitchingTheCounterpartEmptiesTheSelectionsAndSkipsBankruptSeats) {
    Start(Mode::LocalMultiplayer, 4);
    Give(0, 1);
    Give(1, 3);
    Give(2, 6);
    Seat(3).mIsBankrupt = true;
    Compose({1}, {3}, {{false, "40"}});
    ASSERT_EQ(Offer().mDeciderPlayerID, 1);
    EXPECT_TRUE(Offer().mArrowsShown);
    // The counters show selected cards over listed cards, so 1/1 becomes 0/1 once the selection is
    // dropped.
    EXPECT_EQ(Offer().mInitiatorCounter, "YOUR CARDS 1/1");
    EXPECT_EQ(Offer().mDeciderCounter, "OPPN. CARDS 1/1");
    EXPECT_TRUE(Offer().IsOutgoingMarked(CardAt(1)));

    Offer().LoadNextTrade();
    EXPECT_EQ(Offer().mDeciderPlayerID, 2);
    EXPECT_EQ(Offer().mDeciderName, "Player3");
    EXPECT_EQ(Offer().mInitiatorName, "Player1 OFFERS");
    // The initiator's own selection is dropped too, although its cards could be offered to seat 2
    // just as well. The marks on the cards and the money asked go with it.
    EXPECT_TRUE(Offer().mInitiatorCardsTraded.empty());
    EXPECT_TRUE(Offer().mDeciderCardsTraded.empty());
    EXPECT_FALSE(Offer().IsOutgoingMarked(CardAt(1)));
    EXPECT_EQ(Offer().mDeciderSliderValue, 0);
    EXPECT_EQ(Offer().mAsk.mField, "");
    EXPECT_EQ(Numbers(Offer().mDeciderCardsListed), Tiles{6});
    EXPECT_EQ(Offer().mInitiatorCounter, "YOUR CARDS 0/1");
    EXPECT_EQ(Offer().mDeciderCounter, "OPPN. CARDS 0/1");

    // Past the bankrupt seat 3 and the initiator, back to seat 1; backwards from 1 also skips both.
    Offer().LoadNextTrade();
    EXPECT_EQ(Offer().mDeciderPlayerID, 1);
    Offer().LoadPreviousTrade();
    EXPECT_EQ(Offer().mDeciderPlayerID, 2);
    Offer().LoadPreviousTrade();
    EXPECT_EQ(Offer().mDeciderPlayerID, 1);
}

TEST_F(TradeTest, OpeningPassesABankruptNextSeatAndHidesTheArrowsWithTwoLeft) {
    Start(Mode::LocalMultiplayer, 3);
    Seat(1).mIsBankrupt = true;
    Manager().OnOfferTrade();
    EXPECT_TRUE(Screen().IsOpen(Window::TradeOffer));
    // Seat 1 would be next but is bankrupt, so the window opens on seat 2. With no other
    // counterpart left there is nothing to switch to, and the arrows are hidden.
    EXPECT_EQ(Offer().mInitiatorPlayerID, 0);
    EXPECT_EQ(Offer().mDeciderPlayerID, 2);
    EXPECT_FALSE(Offer().mArrowsShown);
    EXPECT_TRUE(Offer().mIsSending);
    EXPECT_TRUE(Offer().mInitiatorHasNoCards);
    EXPECT_EQ(Offer().mInitiatorTotal, "`1000");
}

TEST_F(TradeTest, CardsWithHousesInTheirGroupAreNotListedNorSelectable) {
    Start(Mode::LocalMultiplayer, 2);
    for (int tile : {1, 6, 8, 9}) {
        Give(0, tile);
    }
    Give(1, 3);
    Give(1, 5);
    Mortgage(5);
    SetBuildings(9, 1);
    Manager().OnOfferTrade();
    // 6 and 8 carry no house themselves but share the group with 9; a mortgaged station is listed.
    EXPECT_EQ(Numbers(Offer().mInitiatorCardsListed), Tiles{1});
    EXPECT_EQ(Numbers(Offer().mDeciderCardsListed), (Tiles{3, 5}));
    // A card that is not listed can still be tapped on the board, so the selection has to check it
    // again by itself.
    Offer().OnSelectForTrade(CardAt(6));
    EXPECT_TRUE(Offer().mInitiatorCardsTraded.empty());

    SetBuildings(9, 0);
    // The window is closed and opened again before the lists are read, so they are built with the
    // house on 9 gone.
    Manager().OnCancelTrade();
    Manager().OnOfferTrade();
    EXPECT_EQ(Numbers(Offer().mInitiatorCardsListed), (Tiles{1, 6, 8, 9}));
    Manager().OnCancelTrade();
    // Taps count only while the offer window shows.
    Offer().OnSelectForTrade(CardAt(6));
    EXPECT_TRUE(Offer().mInitiatorCardsTraded.empty());
}

TEST_F(TradeTest, MoneyFieldsSlidersAndButtonsKeepOneDirectionWithinTheMoney) {
    Start(Mode::LocalMultiplayer, 2);
    Seat(1).mMoney = 300;
    Manager().OnOfferTrade();
    // The reference is used again after the window has been closed and reopened, so the test
    // relies on the manager keeping the same controller.
    TradeController& offer = Offer();
    EXPECT_TRUE(offer.mSend.mFieldEditable);
    // The ask side is limited by the cash of seat 1 and the send side by that of seat 0, so the
    // two limits differ here: 300 and 1000.
    EXPECT_EQ(offer.mAsk.mMaximum, 300.0f);

    // Typed amounts are cut to the cash at hand, and the field is rewritten to match: 1500 turns
    // into 1000 in the value, the field and the label.
    offer.OnEditSendField("1500");
    EXPECT_EQ(offer.mInitiatorSliderValue, 1000);
    EXPECT_EQ(offer.mSend.mField, "1000");
    EXPECT_EQ(offer.mSend.mLabel, "`1000");
    EXPECT_EQ(offer.mPreview, "-`1000");
    EXPECT_EQ(offer.mPreviewColor, offer.mRemoveColor);

    // Asking for money ends sending it. The 1000 typed before drops to 0 and its field is emptied,
    // so an offer cannot carry money both ways.
    offer.OnEditAskField("120");
    EXPECT_FALSE(offer.mIsSending);
    EXPECT_EQ(offer.mInitiatorSliderValue, 0);
    EXPECT_EQ(offer.mSend.mField, "");
    EXPECT_EQ(offer.mDeciderSliderValue, 120);
    EXPECT_EQ(offer.mPreview, "+`120");
    EXPECT_EQ(offer.mPreviewColor, offer.mAddColor);

    offer.OnIncreaseRequestAmount();
    EXPECT_EQ(offer.mDeciderSliderValue, 121);
    // The limit applies to the slider as well: 999.7 ends at 300, and one more step up stays
    // there.
    offer.OnSlider2Change(999.7f);
    EXPECT_EQ(offer.mDeciderSliderValue, 300);
    offer.OnIncreaseRequestAmount();
    EXPECT_EQ(offer.mDeciderSliderValue, 300);
    // Stepping down from 0 must not go negative. A zero amount is shown as empty text and not as
    // 0.
    offer.OnSlider2Change(0.0f);
    offer.OnDecreaseRequestAmount();
    EXPECT_EQ(offer.mDeciderSliderValue, 0);
    EXPECT_EQ(offer.mAsk.mField, "");
    EXPECT_EQ(offer.mAsk.mLabel, "");
    // Empty text, letters and a negative number all count as no money.
    for (const char* text : {"", "abc", "-5"}) {
        offer.OnEditAskField(text);
        EXPECT_EQ(offer.mDeciderSliderValue, 0) << text;
    }

    // Slider positions are cut to whole coins and not rounded, so 42.9 gives 42.
    offer.OnSlider2Change(42.9f);
    EXPECT_EQ(offer.mDeciderSliderValue, 42);
    offer.OnSelectSendMoney();
    EXPECT_TRUE(offer.mIsSending);
    EXPECT_EQ(offer.mDeciderSliderValue, 0);
    // Moving a slider or pressing a step button also picks the direction. Setting 10 here turns to
    // asking; the first step on the send side then turns back, starts from 0 and clears the 10.
    offer.OnSlider2Change(10.0f);
    EXPECT_FALSE(offer.mIsSending);
    offer.OnIncreaseSendAmount();
    EXPECT_TRUE(offer.mIsSending);
    EXPECT_EQ(offer.mInitiatorSliderValue, 1);
    EXPECT_EQ(offer.mDeciderSliderValue, 0);

    // A participant in debt has nothing to take money from.
    Manager().OnCancelTrade();
    Seat(1).mMoney = -50;
    Manager().OnOfferTrade();
    EXPECT_EQ(offer.mAsk.mMaximum, 0.0f);
    EXPECT_FALSE(offer.mAsk.mFieldEditable);
    // The limit of 0 also holds when the edit handler is called although the field is locked.
    offer.OnEditAskField("20");
    EXPECT_EQ(offer.mDeciderSliderValue, 0);
}

// Seat 0 owns the whole Cyan group and the mortgaged 1; seat 1 owns 3.
class TradePendingTest : public TradeTest {
protected:
    // The base setup must come first, since Start launches a game on what it prepares. Card 1 is
    // mortgaged so that an offer can show whether that state survives.
    void SetUp() override {
        TradeTest::SetUp();
        Start(Mode::LocalMultiplayer, 2);
        for (int tile : {1, 6, 8, 9}) {
            Give(0, tile);
        }
        Mortgage(1);
        Give(1, 3);
    }
};

TEST_F(TradePendingTest, CardsOfAPendingOfferAreNotEligibleUntilItIsDeclined) {
    EXPECT_EQ(Eligible(0, Game::IngameMode::Build), (Tiles{6, 8, 9}));
    Compose({1, 6}, {3});
    Offer().OnOffer();
    ASSERT_TRUE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(InTrade(), (Tiles{1, 3, 6}));
    // Card 6 is held by the offer, which stops building on the whole Cyan group and not on tile 6
    // alone.
    EXPECT_TRUE(Eligible(0, Game::IngameMode::Build).empty());
    // Mortgaging goes by the single card, so 8 and 9 stay open. Card 1 cannot be redeemed and seat
    // 1 cannot mortgage 3 while they are held.
    EXPECT_EQ(Eligible(0, Game::IngameMode::Mortgage), (Tiles{8, 9}));
    EXPECT_TRUE(Eligible(0, Game::IngameMode::Redeem).empty());
    EXPECT_TRUE(Eligible(1, Game::IngameMode::Mortgage).empty());

    const std::size_t log = Log().size();
    Decision().OnDeclineTradeOffer();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnDeclineTrade,3,1 6,0,1");
    EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_TRUE(InTrade().empty());
    EXPECT_EQ(Eligible(0, Game::IngameMode::Build), (Tiles{6, 8, 9}));
    // Card 1 returns to being mortgaged and not simply to being in play, so the state from before
    // the offer must have been remembered.
    EXPECT_EQ(Eligible(0, Game::IngameMode::Redeem), Tiles{1});
    EXPECT_EQ(Eligible(1, Game::IngameMode::Mortgage), Tiles{3});
    EXPECT_EQ(Owned(0), (Tiles{1, 6, 8, 9}));
    EXPECT_EQ(Owned(1), Tiles{3});
    EXPECT_EQ(Seat(0).mMoney, 1000);
    // A refusal is announced by a notification only; the log gets no line.
    EXPECT_EQ(Log().size(), log);
    EXPECT_EQ(NotificationCount(NotificationType::TradeDeclined), 1);

    // The answer is given once.
    const std::size_t calls = Manager().RecordedCalls().size();
    // The second answer must do nothing. Otherwise an offer already declined could still move
    // cards and money.
    Decision().OnAcceptTradeOffer();
    EXPECT_EQ(Manager().RecordedCalls().size(), calls);
}

TEST_F(TradePendingTest, CancellingWhileComposingChangesNothing) {
    Compose({1, 6}, {3}, {{false, "30"}});
    const std::size_t calls = Manager().RecordedCalls().size();
    // Nothing has been sent while composing, so the selected cards were not marked as in trade and
    // there is nothing for a call to undo.
    Offer().OnCancelTrade();
    EXPECT_FALSE(Screen().IsOpen(Window::TradeOffer));
    EXPECT_EQ(Manager().RecordedCalls().size(), calls);
    EXPECT_TRUE(InTrade().empty());
    EXPECT_EQ(Eligible(0, Game::IngameMode::Build), (Tiles{6, 8, 9}));
    EXPECT_EQ(Eligible(0, Game::IngameMode::Redeem), Tiles{1});
    EXPECT_EQ(Seat(1).mMoney, 1000);
}

TEST_F(TradeTest, AcceptingPaysThenMovesTheCardsOutgoingFirst) {
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    Give(0, 5);
    Give(1, 3);
    Compose({1, 5}, {3}, {{true, "40"}});
    Offer().OnOffer();
    // Each side is listed in order of selection: 3 is asked from the decider, 40 is sent and cards
    // 1 and 5 are given.
    ASSERT_EQ(Manager().RecordedCalls().back(), "OnLoadTrade,0,3,40,1,1 5,0");
    const std::size_t log = Log().size();
    Decision().OnAcceptTradeOffer();

    EXPECT_EQ(Manager().RecordedCalls().back(), "OnAcceptTrade,3,40,0,1 5,0,1");
    // The cards leaving the initiator are logged before those it receives. The log is also the
    // only place where this order shows.
    EXPECT_EQ(LogFrom(log),
              (Lines{"Player2 is the new owner of GUWAHATI.", "Player2 is the new owner of AMBERPUR STATION.",
                     "Player1 is the new owner of TEESTAPUR."}));
    EXPECT_EQ(Seat(0).mMoney, 960);
    EXPECT_EQ(Seat(1).mMoney, 1040);
    EXPECT_EQ(Owned(0), Tiles{3});
    EXPECT_EQ(Owned(1), (Tiles{1, 5}));
    for (const auto& [tile, seat] : {std::pair{1, 1}, std::pair{5, 1}, std::pair{3, 0}}) {
        // The owner is held by the tile and by the card, and both must change together.
        EXPECT_EQ(TileAt(tile).mTileOwner, OwnerOfSeat(seat)) << tile;
        EXPECT_EQ(CardAt(tile).GetOwner(), OwnerOfSeat(seat)) << tile;
    }
    EXPECT_TRUE(InTrade().empty());
    EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
    // None of the moved cards is mortgaged, so nobody is asked about redeeming.
    EXPECT_TRUE(mView.TradedMortgagesPrompts().empty());
    EXPECT_EQ(NotificationCount(NotificationType::TradeAccepted), 1);
}

// Money cannot be held back like cards: an acceptance of money its payer no longer has is a refusal.
TEST_F(TradeTest, AnOfferWhoseMoneyFellMeanwhileIsDeclinedOnAcceptanceAndNobodyGoesIntoDebt) {
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    Give(1, 3);
    Compose({1}, {3}, {{true, "40"}});
    Offer().OnOffer();
    // The cash drops after the offer was sent, when 40 was still covered. The check therefore has
    // to be repeated at the answer.
    Seat(0).mMoney = 10;
    Decision().OnAcceptTradeOffer();

    // The accept button ends in a decline call, so the call itself already carries the refusal.
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnDeclineTrade,3,1,0,1");
    EXPECT_EQ(Seat(0).mMoney, 10);
    EXPECT_EQ(Seat(1).mMoney, 1000);
    EXPECT_EQ(Owned(0), Tiles{1});
    EXPECT_EQ(Owned(1), Tiles{3});
    EXPECT_TRUE(InTrade().empty());
    EXPECT_FALSE(Manager().mPendingTrade.has_value());
    EXPECT_EQ(NotificationCount(NotificationType::TradeDeclined), 1);
}

TEST_F(TradeTest, MoneyAskedFromTheDeciderCanClearTheInitiatorsDebt) {
    Start(Mode::LocalMultiplayer, 2);
    Give(1, 3);
    Seat(0).mMoney = -20;
    Seat(0).mIsInDebt = true;
    // Both calls are fed in as the room would deliver them, without any window. Seat 0 asks 50 for
    // nothing but gets card 3 too, and its cash goes from -20 to 30.
    Queue("OnLoadTrade,0,3,0,1,,50");
    Queue("OnAcceptTrade,3,0,0,,50,1");
    EXPECT_EQ(Seat(0).mMoney, 30);
    EXPECT_FALSE(Seat(0).mIsInDebt);
    EXPECT_EQ(NotificationCount(NotificationType::PaidOffDebt), 1);
    EXPECT_EQ(Seat(1).mMoney, 950);
    EXPECT_EQ(Owned(0), Tiles{3});
}

TEST_F(TradeTest, KeepFeeAndRedeemCostAreTruncatedPerCardInSinglePrecision) {
    Start(Mode::LocalMultiplayer, 2);
    SetMortgageValues(1, 39);
    const std::vector<Card*> both = {&CardAt(1), &CardAt(39)};
    // The fee is 3 for the value 30 and 17 for 175, together 20; redeeming costs 33 and 192,
    // together 225. Cutting only the sums 20.5 and 225.5 would give the same, so it is the pair of
    // 55s below that tells the two ways apart.
    EXPECT_EQ(GameManager::GetMortgagedValue(both), 20);
    EXPECT_EQ(GameManager::GetRedeemValue(both), 225);
    EXPECT_EQ(GameManager::GetMortgagedValue({&CardAt(39)}), 17);
    EXPECT_EQ(GameManager::GetRedeemValue({&CardAt(39)}), 192);
    EXPECT_EQ(GameManager::GetMortgagedValue({}), 0);
    // Two tenths of 55 make 10, not the 11 of their sum.
    EXPECT_EQ(GameManager::GetMortgagedValue({&CardAt(6), &CardAt(8)}), 10);
}

// The cards received, the expected texts of the two buttons and the amounts the manager keeps for
// them.
struct PromptCase {
    const char* mName;
    Tiles mCards;
    const char* mRedeem;
    const char* mKeep;
    int mRedeemCost;
    int mKeepFee;
};

class TradeReceiveTest : public TradeTest {
protected:
    // In single player the person (seat 0) pays 100 for the computer's mortgaged cards; the computer accepts.
    void ReceiveMortgagedCards(const Tiles& tiles) {
        Start(Mode::Singleplayer, 2);
        SetMortgageValues(1, 39);
        for (int tile : tiles) {
            Give(1, tile);
            Mortgage(tile);
        }
        // The computer answers during Run, so its consent has to be set before that.
        mOpponent->mAcceptsTrades = true;
        Compose({}, tiles, {{true, "100"}});
        Offer().OnOffer();
        Run();
    }
};

class TradeMortgagesTest : public TradeReceiveTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(TradeMortgagesTest, TheLocalReceiverIsAskedToRedeemAllOrKeepThemForAFee) {
    const PromptCase& prompt = GetParam();
    ReceiveMortgagedCards(prompt.mCards);
    ASSERT_EQ(mOpponent->mTradeOffersReceived, 1);
    ASSERT_TRUE(Screen().IsOpen(Window::TradedMortgagedSites));
    // Stops the test if no prompt came, because front on an empty list is undefined.
    ASSERT_EQ(mView.TradedMortgagesPrompts().size(), 1u);
    const TradedMortgagesPrompt& shown = mView.TradedMortgagesPrompts().front();
    EXPECT_EQ(shown.mSeat, 0);
    EXPECT_EQ(shown.mName, "Guest");
    // The 100 for the cards is already paid when the question is shown, so the text says 900 and
    // not 1000.
    EXPECT_EQ(shown.mMoneyText, "`900");
    EXPECT_EQ(shown.mRedeemText, prompt.mRedeem);
    EXPECT_EQ(shown.mKeepText, prompt.mKeep);
    EXPECT_TRUE(Controls().mRedeemAllMortgagedTiles.IsShown());
    EXPECT_TRUE(Controls().mKeepItMortgaged.IsShown());
    EXPECT_EQ(Manager().mRedeemAllCost, prompt.mRedeemCost);
    EXPECT_EQ(Manager().mKeepMortgagedCost, prompt.mKeepFee);
}

// The wording depends on the count: one card gets the singular text, several get the text for
// redeeming all. The amounts are those of buyouts 60 and 350, so 39 alone costs 192 to redeem or
// 17 to keep.
INSTANTIATE_TEST_SUITE_P(
    Trade, TradeMortgagesTest,
    ::testing::Values(
        PromptCase{
            "TwoCards", {1, 39}, "REDEEM ALL MORTGAGED TILES: `225", "KEEP IT MORTGAGED: `20", 225, 20},
        PromptCase{"OneCard", {39}, "REDEEM MORTGAGED TILE: `192", "KEEP IT MORTGAGED: `17", 192, 17}),
    [](const ::testing::TestParamInfo<PromptCase>& param) { return std::string(param.param.mName); });

TEST_F(TradeReceiveTest, RedeemingAllLiftsTheMortgagesAndCharges) {
    ReceiveMortgagedCards({1, 39});
    const std::size_t log = Log().size();
    Manager().RedeemAllMortgagedSites();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnRedeemAllMortgagedSites,0,225,1 39");
    EXPECT_EQ(LogFrom(log),
              Lines{"Guest redeemed all Sites they received from the previous trade for `225."});
    // 1000 minus 100 for the trade and 225 for redeeming leaves 675.
    EXPECT_EQ(Seat(0).mMoney, 675);
    EXPECT_TRUE(CardAt(1).IsCardInPlay());
    EXPECT_TRUE(CardAt(39).IsCardInPlay());
    EXPECT_FALSE(TileAt(39).Appearance().mMortgageIndicatorShown);
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
    EXPECT_FALSE(Controls().mRedeemAllMortgagedTiles.IsShown());
    EXPECT_FALSE(Controls().mKeepItMortgaged.IsShown());
    // Being open for a mortgage again shows that the cards now count as ordinary property of seat
    // 0.
    EXPECT_EQ(Eligible(0, Game::IngameMode::Mortgage), (Tiles{1, 39}));
}

TEST_F(TradeReceiveTest, KeepingThemPaysTheFeeAndLeavesThemMortgaged) {
    ReceiveMortgagedCards({1, 39});
    const std::size_t log = Log().size();
    Manager().KeepSitesMortgaged();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnKeepSitesMortgaged,0,20,1 39");
    EXPECT_EQ(LogFrom(log), Lines{"Guest decided to keep the Sites mortgaged and paid `20 to the Bank."});
    // 1000 minus 100 for the trade and a fee of 20 leaves 880.
    EXPECT_EQ(Seat(0).mMoney, 880);
    EXPECT_TRUE(CardAt(1).IsCardInMortgage());
    EXPECT_TRUE(CardAt(39).IsCardInMortgage());
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
    EXPECT_FALSE(Controls().mKeepItMortgaged.IsShown());
    // The fee lifts nothing: both cards can still be redeemed later at their normal cost.
    EXPECT_EQ(Eligible(0, Game::IngameMode::Redeem), (Tiles{1, 39}));
}

TEST_F(TradeTest, ADebtShowsInTheMoneyLineOfTheMortgagesWindow) {
    Start(Mode::LocalMultiplayer, 2);
    Give(1, 3);
    Mortgage(3);
    Seat(0).mMoney = -15;
    Queue("OnLoadTrade,0,3,0,1,,0");
    // No money moves in this trade, so the debt of 15 is unchanged when seat 0 receives the
    // mortgaged card.
    Queue("OnAcceptTrade,3,0,0,,0,1");
    ASSERT_EQ(mView.TradedMortgagesPrompts().size(), 1u);
    EXPECT_EQ(mView.TradedMortgagesPrompts().back().mMoneyText, "`-15 in debt.");
    // Redeeming is paid from cash; keeping them is always left, even into debt.
    EXPECT_FALSE(Controls().mRedeemAllMortgagedTiles.IsUsable());
    EXPECT_TRUE(Controls().mKeepItMortgaged.IsUsable());
}

TEST_F(TradeTest, LocalMultiplayerHandsTheDeviceToEachReceiverDeciderFirst) {
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    Give(1, 3);
    Mortgage(1);
    Mortgage(3);
    Compose({1}, {3});
    Offer().OnOffer();
    Decision().OnAcceptTradeOffer();

    // Both seats receive a mortgaged card, but only the decider is asked at first. The second
    // prompt waits for the first answer, as both share one device.
    ASSERT_EQ(mView.TradedMortgagesPrompts().size(), 1u);
    EXPECT_EQ(mView.TradedMortgagesPrompts().back().mSeat, 1);
    // Card 1 has a mortgage value of 35, so a tenth is 3.5 and the fee is 3.
    EXPECT_EQ(mView.TradedMortgagesPrompts().back().mKeepText, "KEEP IT MORTGAGED: `3");
    EXPECT_EQ(Manager().GetLocalID(), 1);
    Manager().KeepSitesMortgaged();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnKeepSitesMortgaged,1,3,1");
    EXPECT_EQ(Seat(1).mMoney, 997);

    ASSERT_EQ(mView.TradedMortgagesPrompts().size(), 2u);
    EXPECT_EQ(mView.TradedMortgagesPrompts().back().mSeat, 0);
    // Card 3 has a mortgage value of 40, so redeeming it costs 40 plus 4.
    EXPECT_EQ(mView.TradedMortgagesPrompts().back().mRedeemText, "REDEEM MORTGAGED TILE: `44");
    EXPECT_EQ(Manager().GetLocalID(), 0);
    EXPECT_TRUE(Screen().IsOpen(Window::TradedMortgagedSites));
    Manager().RedeemAllMortgagedSites();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnRedeemAllMortgagedSites,0,44,3");
    EXPECT_EQ(Seat(0).mMoney, 956);
    EXPECT_TRUE(CardAt(3).IsCardInPlay());
    EXPECT_TRUE(CardAt(1).IsCardInMortgage());

    // Nothing is left to ask about: the device stays with the seat whose turn it is.
    EXPECT_EQ(mView.TradedMortgagesPrompts().size(), 2u);
    EXPECT_EQ(Manager().GetLocalID(), 0);
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
}

// A fee of 0 stands for the case in which no keep call is expected.
struct ComputerKeepCase {
    const char* mName;
    int mMortgageValue;
    int mFee;
};

class TradeComputerKeepsTest : public TradeTest, public ::testing::WithParamInterface<ComputerKeepCase> {};

// The person gives the mortgaged 39 and the unmortgaged 1 to the computer for 100.
TEST_P(TradeComputerKeepsTest, AComputerReceiverKeepsMortgagedCardsAndPaysTheFee) {
    const ComputerKeepCase& keep = GetParam();
    Start(Mode::Singleplayer, 2);
    // Only the mortgage value is changed, as the computer keeps the card and the redeem value
    // plays no part.
    Manager().mProperties[39].mMortgageValue = keep.mMortgageValue;
    Give(0, 1);
    Give(0, 39);
    Mortgage(39);
    mOpponent->mAcceptsTrades = true;
    Compose({1, 39}, {}, {{false, "100"}});
    Offer().OnOffer();
    // The computer thinks a moment; meanwhile the cards are held in the offer.
    EXPECT_EQ(InTrade(), (Tiles{1, 39}));
    EXPECT_EQ(mOpponent->mTradeOffersReceived, 1);
    // Noted after the offer but before Run, so the lines compared are those of the answer and the
    // settlement.
    const std::size_t log = Log().size();
    Run();

    Lines expected = {"Player2 is the new owner of GUWAHATI.", "Player2 is the new owner of MUMBAI."};
    // When the fee comes to 0, neither a call nor a log line follows, and the acceptance stays the
    // last recorded call.
    if (keep.mFee != 0) {
        expected.push_back("Player2 decided to keep the Sites mortgaged and paid `" +
                           std::to_string(keep.mFee) + " to the Bank.");
        EXPECT_EQ(Manager().RecordedCalls().back(),
                  "OnKeepSitesMortgaged,1," + std::to_string(keep.mFee) + ",39");
    } else {
        // Searching backwards from position 0 can match only at the start, so this checks the
        // prefix of the call.
        EXPECT_EQ(Manager().RecordedCalls().back().rfind("OnAcceptTrade,", 0), 0u);
    }
    EXPECT_EQ(LogFrom(log), expected);
    // The computer pays 100 for the trade and then the fee: 1000 - 100 - 17 = 883 in the first
    // case and 900 in the second.
    EXPECT_EQ(Seat(1).mMoney, 900 - keep.mFee);
    EXPECT_EQ(Seat(0).mMoney, 1100);
    EXPECT_TRUE(CardAt(39).IsCardInMortgage());
    EXPECT_TRUE(InTrade().empty());
    EXPECT_TRUE(mView.TradedMortgagesPrompts().empty());
    EXPECT_FALSE(Screen().IsOpen(Window::TradedMortgagedSites));
    // The person offered, so the computer is not told its own trade is settled.
    EXPECT_EQ(mOpponent->mTradesSettled, 0);
}

// A tenth of 175 is cut to 17, and a tenth of 9 is cut to 0.
INSTANTIATE_TEST_SUITE_P(Trade, TradeComputerKeepsTest,
                         ::testing::Values(ComputerKeepCase{"Fee", 175, 17},
                                           ComputerKeepCase{"MortgageValueBelowTen", 9, 0}),
                         [](const ::testing::TestParamInfo<ComputerKeepCase>& param) {
                             return std::string(param.param.mName);
                         });

TEST_F(TradeTest, AnOfferTheComputerDeclinesReleasesTheCards) {
    Start(Mode::Singleplayer, 2);
    Give(0, 1);
    Give(1, 3);
    Compose({1}, {3});
    Offer().OnOffer();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnLoadTrade,0,3,0,1,1,0");
    // A computer decides here, so the decision window is not opened for the person, yet the cards
    // are held until the answer comes.
    EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(InTrade(), (Tiles{1, 3}));
    // The consent flag was left untouched in this test, and the scripted opponent then declines.
    Run();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnDeclineTrade,3,1,0,1");
    EXPECT_TRUE(InTrade().empty());
    EXPECT_EQ(Owned(0), Tiles{1});
    EXPECT_EQ(NotificationCount(NotificationType::TradeDeclined), 1);
}

TEST_F(TradeTest, AComputerInitiatorIsToldWhenThePersonAnswers) {
    Start(Mode::Singleplayer, 3);
    Give(0, 3);
    Give(0, 5);
    Mortgage(5);
    // The turn goes to the computer first, so that its offer comes from the active seat.
    GiveTheTurnToSeatOne();
    // The computer asks for a card and gives only money, as it does on its turn.
    Manager().OfferTrade(1, {&CardAt(3)}, 150, 0, {}, 0);
    ASSERT_TRUE(Screen().IsOpen(Window::TradeDecision));
    EXPECT_EQ(Decision().mMoneyLineCaption, "RECEIVE");
    Decision().OnDeclineTradeOffer();
    // The computer is told of a refusal as well as of an acceptance, so the count rises with each
    // answer.
    EXPECT_EQ(mOpponent->mTradesSettled, 1);
    EXPECT_EQ(NotificationCount(NotificationType::TradeDeclined), 1);

    Manager().OfferTrade(1, {&CardAt(5)}, 150, 0, {}, 0);
    Decision().OnAcceptTradeOffer();
    EXPECT_EQ(mOpponent->mTradesSettled, 2);
    EXPECT_EQ(NotificationCount(NotificationType::TradeAccepted), 1);
    // The computer keeps the mortgaged station at once: a tenth of 110.
    EXPECT_EQ(Seat(1).mMoney, 1000 - 150 - 11);
    EXPECT_EQ(Log().back(), "Player2 decided to keep the Sites mortgaged and paid `11 to the Bank.");
}

TEST_F(TradeTest, ATradeBetweenTwoOtherSeatsIsAnnouncedWithItsCountsAndAmounts) {
    Start(Mode::Singleplayer, 3);
    Give(2, 6);
    Give(2, 8);
    mOpponent->mAcceptsTrades = true;
    GiveTheTurnToSeatOne();
    // Seat 1 asks seat 2 for cards 6 and 8 and sends 120. Both seats are computers, so no window
    // asks the person and the answer comes during Run.
    Manager().OfferTrade(1, {&CardAt(6), &CardAt(8)}, 120, 2, {}, 0);
    Run();
    ASSERT_EQ(NotificationCount(NotificationType::Traded), 1);
    const NotificationDetails& traded = mView.Notifications().back();
    EXPECT_EQ(traded.player1, 1);
    EXPECT_EQ(traded.player2, 2);
    // The list holds the two cards asked for, none given, 120 sent and nothing asked back.
    EXPECT_EQ(traded.additionalOpts, (std::vector<int>{2, 0, 120, 0}));
    EXPECT_EQ(Owned(1), (Tiles{6, 8}));
    EXPECT_EQ(mOpponent->mTradesSettled, 1);
}

TEST_F(TradeTest, TheNextTurnStartClosesAnOpenOfferWindow) {
    Start(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    // The roll has to come first, so that the turn can be ended with the offer window still open.
    Roll(1, 3);
    // Card 1 is only selected and the offer is not sent, so closing the window has no held card to
    // release.
    Compose({1}, {});
    ASSERT_TRUE(Screen().IsOpen(Window::TradeOffer));
    EndTurn();
    EXPECT_EQ(Manager().GetActiveID(), 1);
    EXPECT_FALSE(Screen().IsOpen(Window::TradeOffer));
    EXPECT_TRUE(InTrade().empty());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
