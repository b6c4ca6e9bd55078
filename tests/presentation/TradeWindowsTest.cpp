/*
 * Drives trades between a person in seat 0 and the computer seats by tapping the controls of a
 * running game on virtual time, then checks windows, recorded calls, card owners and money. The
 * fixture keeps one scheduler for the whole test and a game that can be rebuilt on another seed. A
 * test launches the game, usually hands out cards directly, and then goes through the screen. The
 * game must be launched and settled before the first tap, and a tap normally lets the game run on
 * until it is idle, so the computer's answer has come by the next line.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "AutoPlay.h"
#include "ShownGame.h"
#include "dealings/TradeController.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "support/GameFixture.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Tile indices on the board. The person gives tile 39 for tile 1 in these tests, an exchange the
// computer seat accepts.
constexpr int kCheap = 1;
constexpr int kDear = 39;

// A person in seat 0 against three computer seats, on the board screen, trading through taps.
class TradeWindowsTest : public ::testing::Test {
public:
    TradeWindowsTest() {
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        Restart(21);
    }
    // A new game on this seed; the old one goes first.
    void Restart(std::uint64_t seed) {
        // Without this reset the assignment below would build the new game while the old one still
        // lived, with both on the same scheduler.
        mGame.reset();
        mGame = std::make_unique<App::ShownGame>(mResources, mScheduler, mMetrics, 540, 960, seed,
                                                 App::PlayMode::Single);
    }

    // Looked up through mGame on each call, so a reference kept from before Restart dangles
    // afterwards.
    GameManager& Game() { return mGame->Game(); }
    const Presentation::TradeWindows& Trades() { return mGame->Presenter().Trades(); }
    Tile& TileAt(int tile) { return *Game().mBoard->TileAt(tile); }
    // Ownership is recorded in three places, the tile, its card and the player, and all three are
    // set here so that they agree.
    void Give(int seat, int tile) {
        TileAt(tile).mTileOwner = OwnerOfSeat(seat);
        TileAt(tile).mCard->SetOwner(OwnerOfSeat(seat));
        Game().PlayerAt(seat).BoughtTile(TileAt(tile));
    }
    // Long enough for a computer's answer to arrive. Tests that look at the state in between run
    // the scheduler for 0.5 instead.
    void Settle() { mScheduler.RunUntilIdle(600); }
    void Tap(const Ui::View* view) {
        // A fatal assertion leaves just this helper, so the calling test carries on after a failed
        // tap. A control that is not shown arrives here as null.
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(mGame->TapCentre(*view)) << view->Name() << " is not on screen";
        Settle();
    }
    void Tap(std::string_view window, std::string_view name) { Tap(mGame->FindShown(window, name)); }
    void LaunchToFirstTurn() {
        ASSERT_TRUE(mGame->Launch().IsOk());
        Settle();
        ASSERT_EQ(Game().GetActiveID(), 0);
    }
    // In the person's first turn: the Trade control, the person's dear card for seat 1's cheap one, and
    // `money` sent with the + control.
    void OfferDearForCheap(int money) {
        // The window has to be open before its cells can be tapped. Each tap on the + control adds
        // 1, so money = 3 takes three taps and 0 leaves the amount alone.
        Tap("", "optionTrade");
        ASSERT_TRUE(Game().mScreen->IsOpen(Window::TradeOffer));
        Tap(Trades().Offer().InitiatorCards().CellOf(kDear));
        Tap(Trades().Offer().DeciderCards().CellOf(kCheap));
        for (int k = 0; k < money; ++k) {
            Tap("tradeOfferWindow", "more");
        }
    }
    std::string Text(std::string_view window, std::string_view name) {
        // The cast of a null view is null too, so a missing view and one that is not a label both
        // give the placeholder text, and the comparison fails readably.
        const auto* label = dynamic_cast<const Ui::Label*>(mGame->FindShown(window, name));
        return label != nullptr ? label->Text() : std::string("(not shown)");
    }
    // Reads the card's owner, not the tile's mTileOwner.
    bool Owns(int seat, int tile) { return TileAt(tile).mCard->GetOwner() == OwnerOfSeat(seat); }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    // Declared last so that it is destroyed first, before the scheduler, resources and metrics it
    // was built with.
    std::unique_ptr<App::ShownGame> mGame;
};

TEST_F(TradeWindowsTest, APersonOffersCardsAndMoneyToAComputerThatSettlesIt) {
    LaunchToFirstTurn();
    Give(0, kDear);
    Give(1, kCheap);
    // Read after the cards are handed out, so the later difference of 3 comes from the trade.
    const int personMoney = Game().PlayerAt(0).mMoney;
    const int computerMoney = Game().PlayerAt(1).mMoney;
    OfferDearForCheap(3);
    // The selection shows on the cards' marks and in the counters; the preview is the money sent.
    EXPECT_EQ(Text("tradeOfferWindow", "initiatorCounter"), "YOUR CARDS 1/1");
    EXPECT_EQ(Text("tradeOfferWindow", "deciderCounter"), "OPPN. CARDS 1/1");
    EXPECT_EQ(Text("tradeOfferWindow", "preview"), "-" + VantoraConstants::Currency + "3");
    EXPECT_TRUE(Game().mTrade->IsOutgoingMarked(*TileAt(kDear).mCard));
    EXPECT_TRUE(Game().mTrade->IsIncomingMarked(*TileAt(kCheap).mCard));

    Tap("tradeOfferWindow", "send");
    EXPECT_FALSE(Game().mScreen->IsOpen(Window::TradeOffer));
    EXPECT_FALSE(Trades().Offer().IsOpen());
    EXPECT_TRUE(Owns(1, kDear));
    EXPECT_TRUE(Owns(0, kCheap));
    EXPECT_EQ(Game().PlayerAt(0).mMoney, personMoney - 3);
    EXPECT_EQ(Game().PlayerAt(1).mMoney, computerMoney + 3);
    // The cards left the offer window's lists for the hidden holder.
    EXPECT_TRUE(Trades().Offer().InitiatorCards().Tiles().empty());
}

// Whatever the seat did while the computer thinks would stand in the queue before the answer.
TEST_F(TradeWindowsTest, TheOfferersControlsTakeNoTapsUntilTheAnswerHasCome) {
    LaunchToFirstTurn();
    Give(0, kDear);
    Give(1, kCheap);
    OfferDearForCheap(3);
    ASSERT_TRUE(Game().mScreen->IsDiceControlShown());
    const Ui::View* send = mGame->FindShown("tradeOfferWindow", "send");
    ASSERT_NE(send, nullptr);
    // Tapped directly because Tap would settle, and the answer would already be in before the
    // waiting state could be checked.
    ASSERT_TRUE(mGame->TapCentre(*send));
    mScheduler.RunUntilIdle(0.5);
    ASSERT_TRUE(Game().mPendingTrade.has_value());
    EXPECT_FALSE(Game().mScreen->IsDiceControlShown());
    EXPECT_FALSE(Game().mScreen->ArePlayerOptionsEnabled());
    EXPECT_FALSE(Game().mCardManager->mOptions.mTurnComplete.IsUsable());
    EXPECT_EQ(mGame->FindShown("", "roll"), nullptr);

    Settle();
    EXPECT_FALSE(Game().mPendingTrade.has_value());
    EXPECT_TRUE(Owns(0, kCheap));
    EXPECT_TRUE(Game().mScreen->IsDiceControlShown());
    EXPECT_TRUE(Game().mScreen->ArePlayerOptionsEnabled());
    EXPECT_TRUE(Game().mCardManager->mOptions.mTurnComplete.IsUsable());
}

TEST_F(TradeWindowsTest, AnOfferThatMovesNoCardShowsTheInvalidTradeNoteWhichItsOwnButtonCloses) {
    LaunchToFirstTurn();
    // No card is picked, just 1 of money, so sending closes the offer and brings up the note.
    Tap("", "optionTrade");
    Tap("tradeOfferWindow", "more");
    Tap("tradeOfferWindow", "send");
    EXPECT_FALSE(Game().mScreen->IsOpen(Window::TradeOffer));
    ASSERT_TRUE(Trades().InvalidTrade().IsShown());
    EXPECT_EQ(mGame->Record().InvalidTradesShown(), 1);
    Tap("invalidTradeWindow", "ok");
    EXPECT_FALSE(Trades().InvalidTrade().IsShown());
}

// A typed amount counts without Return: the tap on SEND OFFER leaves the field, which applies it.
TEST_F(TradeWindowsTest, ATypedAmountIsSentWithTheOfferWithoutReturn) {
    LaunchToFirstTurn();
    Give(1, kCheap);
    Tap("", "optionTrade");
    Tap(Trades().Offer().DeciderCards().CellOf(kCheap));
    Tap("tradeOfferWindow", "field");
    mGame->Screen().TextInput("250");
    Tap("tradeOfferWindow", "send");
    EXPECT_EQ(mGame->Record().InvalidTradesShown(), 0);
    EXPECT_FALSE(Trades().InvalidTrade().IsShown());
    bool offered = false;
    for (const std::string& call : Game().RecordedCalls()) {
        // The whole call must match: with kCheap at 1 that is "OnLoadTrade,0,1,250,1,,0". The
        // recorded offer is checked, not the owner, so the test does not depend on the computer
        // accepting.
        offered = offered || call == "OnLoadTrade,0," + std::to_string(kCheap) + ",250,1,,0";
    }
    EXPECT_TRUE(offered);
}

TEST_F(TradeWindowsTest, TheBackKeyClosesTheOfferAndTheInvalidTradeNote) {
    LaunchToFirstTurn();
    Tap("", "optionTrade");
    mGame->Screen().Back();
    EXPECT_FALSE(Game().mScreen->IsOpen(Window::TradeOffer));
    // Opening the offer again after Back shows that the first one really closed. Sent empty, it
    // leads to the note.
    Tap("", "optionTrade");
    Tap("tradeOfferWindow", "send");
    ASSERT_TRUE(Trades().InvalidTrade().IsShown());
    mGame->Screen().Back();
    EXPECT_FALSE(Trades().InvalidTrade().IsShown());
}

TEST_F(TradeWindowsTest, AReceiverOfAMortgagedCardRedeemsItOrKeepsItForWhatTheButtonSays) {
    struct Case {
        const char* mButton;
        bool mStaysMortgaged;
    };
    for (const Case& c : {Case{"redeemAll", false}, Case{"keepMortgaged", true}}) {
        SCOPED_TRACE(c.mButton);
        Restart(21);
        TradeWindowsTest& t = *this;
        t.LaunchToFirstTurn();
        t.Give(0, kDear);
        t.Give(1, kCheap);
        // Mortgaged before the offer, so the card changes hands with its mortgage and the window
        // for the receiver opens after the trade.
        t.TileAt(kCheap).PutOnMortgage();
        t.OfferDearForCheap(0);
        t.Tap("tradeOfferWindow", "send");
        ASSERT_TRUE(t.Owns(0, kCheap));
        ASSERT_TRUE(t.Trades().TradedMortgages().IsShown());
        EXPECT_EQ(t.Text("tradedMortgagesWindow", "name"), t.Game().PlayerAt(0).mName);
        const std::string caption = t.Text(c.mButton, "caption");
        // The cost follows the last currency sign in the caption. Skipping the sign's full length
        // leaves the digits, so a caption ending in the sign and 33 gives 33.
        const std::size_t amountAt = caption.rfind(VantoraConstants::Currency);
        ASSERT_NE(amountAt, std::string::npos) << caption;
        const int cost = std::stoi(caption.substr(amountAt + VantoraConstants::Currency.size()));
        // Read after the trade, so what is missing later is the button's cost alone. Keeping the
        // mortgage costs something too.
        const int money = t.Game().PlayerAt(0).mMoney;
        t.Tap("tradedMortgagesWindow", c.mButton);
        EXPECT_FALSE(t.Trades().TradedMortgages().IsShown());
        EXPECT_EQ(t.TileAt(kCheap).mCard->IsCardInMortgage(), c.mStaysMortgaged);
        EXPECT_EQ(t.Game().PlayerAt(0).mMoney, money - cost);
        EXPECT_GT(cost, 0);
    }
}

TEST_F(TradeWindowsTest, APersonAnswersAComputersOfferThroughTheDecisionWindow) {
    for (const char* answer : {"accept", "decline"}) {
        SCOPED_TRACE(answer);
        // A game in which a computer seat offers the person a trade early on.
        Restart(7);
        TradeWindowsTest& t = *this;
        ASSERT_TRUE(t.mGame->Launch().IsOk());
        ASSERT_TRUE(App::PlayUntilShown(*t.mGame, t.mScheduler, "tradeDecisionWindow", 3000));
        const TradeController& offer = *t.Game().mTradeDecision;
        ASSERT_EQ(offer.mDeciderPlayerID, 0);
        EXPECT_EQ(t.Text("tradeDecisionWindow", "deciderCounter"), offer.mDeciderCounter);
        EXPECT_EQ(t.Text("moneyLine", "amount"), offer.mMoneyLineAmount);
        const int initiator = offer.mInitiatorPlayerID;
        // Copies of both lists, taken before the answer, so the checks below do not depend on what
        // the controller holds afterwards.
        const std::vector<Card*> asked = offer.mDeciderCardsTraded;
        const std::vector<Card*> offered = offer.mInitiatorCardsTraded;
        // At least one side must hold a card, or the loops below would check nothing.
        ASSERT_FALSE(asked.empty() && offered.empty());
        EXPECT_EQ(t.Trades().Decision().DeciderCards().Tiles().size(), asked.size());
        // Only as long as the answer takes: the computer seats may trade again later.
        ASSERT_TRUE(t.mGame->TapCentre(*t.mGame->FindShown("tradeDecisionWindow", answer)));
        t.mScheduler.RunUntilIdle(0.5);
        EXPECT_FALSE(t.Game().mScreen->IsOpen(Window::TradeDecision));
        const bool accepted = std::string(answer) == "accept";
        for (const Card* card : asked) {
            // Accepting sends the asked cards to the initiator and the offered ones to seat 0.
            // Declining leaves each with its holder, and the asked cards lose their trade mark
            // either way.
            EXPECT_EQ(card->GetOwner(), OwnerOfSeat(accepted ? initiator : 0));
            EXPECT_FALSE(card->IsCardInTrade());
        }
        for (const Card* card : offered) {
            EXPECT_EQ(card->GetOwner(), OwnerOfSeat(accepted ? 0 : initiator));
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
