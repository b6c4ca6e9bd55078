#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShownGame.h"
#include "dealings/TradeController.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Piece.h"
#include "rules/Tile.h"
#include "support/GameFixture.h"
#include "ui/Button.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// A person in seat 0 against three computer seats, on the board screen, played through taps.
class BoardWindowsTest : public ::testing::Test {
public:
    BoardWindowsTest() {
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        Restart();
    }
    // A new game on the same seed; the old one goes first.
    void Restart() {
        mGame.reset();
        mGame = std::make_unique<App::ShownGame>(mResources, mScheduler, mMetrics, 540, 960, 21,
                                                 App::PlayMode::Single);
    }

    GameManager& Game() { return mGame->Game(); }
    BoardScreen& Screen() { return *Game().mScreen; }
    Player& Person() { return Game().PlayerAt(0); }

    // Runs until the game waits for the person; trades the computer offers the person are turned down.
    void Settle() {
        for (int round = 0; round < 100; ++round) {
            mScheduler.RunUntilIdle(600);
            if (!Screen().IsOpen(Window::TradeDecision)) {
                return;
            }
            Game().mTradeDecision->OnDeclineTradeOffer();
        }
    }
    void Tap(std::string_view window, std::string_view name) {
        const Ui::View* view = mGame->FindShown(window, name);
        ASSERT_NE(view, nullptr) << window << "/" << name << " is not on screen";
        mGame->TapCentre(*view);
        Settle();
    }
    void TapTile(int tile) { Tap("tiles", std::to_string(tile)); }
    bool Shown(std::string_view window, std::string_view name = {}) {
        return name.empty() ? mGame->FindShown("", window) != nullptr
                            : mGame->FindShown(window, name) != nullptr;
    }
    bool Usable(std::string_view window, std::string_view name) {
        const auto* button = dynamic_cast<const Ui::Button*>(mGame->FindShown(window, name));
        return button != nullptr && button->IsUsable();
    }
    bool TilesCovered() { return Game().mBoard->IsExtraBoardOverlayShown(); }
    void LaunchToFirstTurn() {
        ASSERT_TRUE(mGame->Launch().IsOk());
        Settle();
        ASSERT_TRUE(Game().IsInGame());
        ASSERT_EQ(Game().GetActiveID(), 0);
    }
    // The person walks from tile 27 onto the go-to-jail corner, ends the turn, and is back in jail when the
    // computer seats have played.
    void SendPersonToJail() {
        Person().mPiece->SetTileID(27);
        Game().PlayRoll(1, 2);
        Settle();
        ASSERT_TRUE(Person().mIsInJail);
        Tap("", "done");
        ASSERT_EQ(Game().GetActiveID(), 0);
    }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    std::unique_ptr<App::ShownGame> mGame;
};

TEST_F(BoardWindowsTest, TheBackKeyClosesTheTopWindowAsTheOpenListSays) {
    struct Step {
        std::vector<Window> mOpen;
        Game::IngameMode mMode;
        bool mCovered;
    };
    struct Case {
        const char* mName;
        std::function<void(BoardWindowsTest&)> mOpen;
        // What is listed, the mode and the tiles' cover after each press of the back key.
        std::vector<Step> mAfterEachBack;
    };
    const std::vector<Case> cases = {
        {"chat closes alone and keeps the mode",
         [](BoardWindowsTest& t) {
             t.Tap("", "optionBuild");
             t.Screen().OpenWindow(Window::Chat);
         },
         {{{Window::Build}, Game::IngameMode::Build, true}, {{}, Game::IngameMode::None, false}}},
        {"nothing while bankruptcy or repay is listed",
         [](BoardWindowsTest& t) {
             t.Tap("", "optionLog");
             t.Screen().OpenWindow(Window::BankruptcyOrRepay);
         },
         {{{Window::EventLog, Window::BankruptcyOrRepay}, Game::IngameMode::None, false}}},
        {"the purchase offer keeps the tiles covered",
         [](BoardWindowsTest& t) {
             t.Tap("", "optionLog");
             t.Screen().OpenWindow(Window::ForSale);
             t.Game().mBoard->ToggleTilesEligibility(true);
         },
         {{{}, Game::IngameMode::None, true}}},
        {"a mode without a window is left with the tiles uncovered",
         [](BoardWindowsTest& t) {
             t.Tap("", "optionRedeem");
             t.Screen().CloseWindow(Window::Redeem);
         },
         {{{}, Game::IngameMode::None, false}}},
    };
    LaunchToFirstTurn();
    for (const Case& c : cases) {
        BoardWindowsTest& t = *this;
        SCOPED_TRACE(c.mName);
        t.Game().ResetMode();
        for (Window window : std::vector<Window>(t.mGame->Presenter().Windows().OpenWindows())) {
            t.Screen().CloseWindow(window);
        }
        if (t.Screen().IsOpen(Window::ForSale)) {
            t.Screen().CloseWindow(Window::ForSale);
        }
        c.mOpen(t);
        for (const Step& step : c.mAfterEachBack) {
            t.mGame->Screen().Back();
            t.Settle();
            EXPECT_EQ(t.mGame->Presenter().Windows().OpenWindows(), step.mOpen);
            // What is listed is what is on screen.
            EXPECT_EQ(t.Shown("buildWindow"), t.Screen().IsOpen(Window::Build));
            EXPECT_EQ(t.Game().GetIngameMode(), step.mMode);
            EXPECT_EQ(t.TilesCovered(), step.mCovered);
        }
    }
}

TEST_F(BoardWindowsTest, APersonLeavesJailByEachOfTheThreeChoices) {
    enum class Way { Fine, Card, Double };
    for (Way way : {Way::Fine, Way::Card, Way::Double}) {
        SCOPED_TRACE(static_cast<int>(way));
        Restart();
        LaunchToFirstTurn();
        if (way == Way::Card) {
            // The card leaves its deck while a seat holds it.
            CardManager& cards = *Game().mCardManager;
            std::erase(cards.mChanceCards, cards.mGetOutOfJailChanceCard);
            cards.mGetOutOfJailChanceCard->mIsPlayerOwned = true;
            Person().mHasGetOutOfJailChanceCard = true;
        }
        SendPersonToJail();
        ASSERT_TRUE(Shown("inJailWindow"));
        EXPECT_TRUE(Usable("inJailWindow", "payFine"));
        EXPECT_EQ(Usable("inJailWindow", "useCard"), way == Way::Card);
        EXPECT_TRUE(Usable("inJailWindow", "rollForDouble"));
        // The window's backdrop keeps the roll control out of reach.
        const Ui::View& roll = *mGame->FindShown("", "roll");
        EXPECT_NE(
            mGame->Screen().HitTest(mGame->Screen().CanvasToWindow(roll.WorldTransform().Apply({0, 0}))),
            &roll);
        const int money = Person().mMoney;
        const int jail = Game().JailTileID();
        switch (way) {
            case Way::Fine:
                Tap("inJailWindow", "payFine");
                EXPECT_EQ(Person().mMoney, money - 100);
                break;
            case Way::Card:
                Tap("inJailWindow", "useCard");
                EXPECT_FALSE(Person().mHasGetOutOfJailChanceCard);
                EXPECT_EQ(Person().mMoney, money);
                break;
            case Way::Double: {
                const std::size_t callsBefore = Game().RecordedCalls().size();
                Tap("inJailWindow", "rollForDouble");
                // The one tap throws the dice: no second tap on the roll control, no tip left asking for a
                // decision.
                const std::vector<std::string>& calls = Game().RecordedCalls();
                ASSERT_GT(calls.size(), callsBefore);
                EXPECT_EQ(calls[callsBefore].rfind("OnRollDice,", 0), 0u) << calls[callsBefore];
                EXPECT_NE(Screen().CurrentTip(), Tip::MakeADecision);
                EXPECT_FALSE(Shown("inJailWindow"));
                if (Game().mRollOnDice1 != Game().mRollOnDice2) {
                    EXPECT_TRUE(Person().mIsInJail);
                    continue;
                }
                // The double moves the piece out of the cell and on by the roll.
                EXPECT_EQ(Person().mPiece->GetTileID(), jail + Game().mRoll);
                break;
            }
        }
        EXPECT_FALSE(Person().mIsInJail);
        EXPECT_FALSE(Shown("inJailWindow"));
    }
}

// A control whose call the rules refuse, as the state changed after the control was offered, says why on
// the tip line at once.
TEST_F(BoardWindowsTest, ARefusedTapSaysWhyOnTheTipLine) {
    ASSERT_TRUE(mGame->Launch().IsOk());
    Tile& tile = *Game().mBoard->TileAt(1);
    tile.mTileOwner = Game::Owner::Player1;
    tile.mCard->SetOwner(Game::Owner::Player1);
    Person().BoughtTile(tile);
    Person().mMoney = -10;
    Settle();
    ASSERT_TRUE(Usable("bankruptcyOrRepayWindow", "repay"));

    Person().mMoney = -100000;
    Tap("bankruptcyOrRepayWindow", "repay");
    EXPECT_EQ(mGame->Presenter().TipLabel().Text(), "seat 0 cannot raise enough to repay");
    EXPECT_TRUE(Shown("bankruptcyOrRepayWindow"));
}

TEST_F(BoardWindowsTest, ADebtIsRepaidBySellingAHouseInSellMode) {
    ASSERT_TRUE(mGame->Launch().IsOk());
    // Before the first turn starts: the person owns the first group with a house on each city, and owes.
    const std::vector<int> group = {1, 3};
    for (int id : group) {
        Tile& tile = *Game().mBoard->TileAt(id);
        tile.mTileOwner = Game::Owner::Player1;
        tile.mCard->SetOwner(Game::Owner::Player1);
        Person().BoughtTile(tile);
        tile.mHouses = 1;
    }
    Person().mMoney = -10;
    Settle();
    ASSERT_TRUE(Shown("bankruptcyOrRepayWindow"));
    EXPECT_EQ(static_cast<const Ui::Label*>(mGame->FindShown("bankruptcyOrRepayWindow", "debt"))->Text(),
              VantoraConstants::Currency + "10");
    EXPECT_TRUE(Usable("bankruptcyOrRepayWindow", "repay"));
    Tap("bankruptcyOrRepayWindow", "repay");
    EXPECT_FALSE(Shown("bankruptcyOrRepayWindow"));
    EXPECT_FALSE(Shown("roll"));
    EXPECT_EQ(mGame->Presenter().TipLabel().Text(),
              "You cannot roll until you repay the bank. (Sell/Mortgage)");
    // In debt the dealings stay open but trading does not.
    EXPECT_TRUE(Usable("", "optionSell"));
    EXPECT_FALSE(Usable("", "optionTrade"));

    Tap("", "optionSell");
    ASSERT_TRUE(Shown("sellWindow"));
    // A covered tile ignores the tap.
    TapTile(5);
    EXPECT_FALSE(mGame->Record().PreviewedCard().has_value());
    TapTile(1);
    EXPECT_EQ(Game().mBoard->TileAt(1)->mHouses, 0);
    EXPECT_FALSE(Person().mIsInDebt);
    EXPECT_GE(Person().mMoney, 0);
    EXPECT_TRUE(Shown("roll"));
    // The tip line says what the person may do now.
    EXPECT_EQ(mGame->Presenter().TipLabel().Text(), "Roll the dice");
    EXPECT_TRUE(Usable("", "optionTrade"));
    Tap("sellWindow", "close");
    EXPECT_FALSE(Shown("sellWindow"));
    EXPECT_EQ(Game().GetIngameMode(), Game::IngameMode::None);
}

TEST_F(BoardWindowsTest, AnOfferTheCashDoesNotCoverSaysWhyAndMortgagesOnTheWayBack) {
    const std::string shortBy10 = "You are " + VantoraConstants::Currency + "10 short.";
    for (const bool holdsACity : {false, true}) {
        SCOPED_TRACE(holdsACity);
        Restart();
        LaunchToFirstTurn();
        // The person lacks 10 of the price of tile 3, and may hold the last city.
        if (holdsACity) {
            Tile& held = *Game().mBoard->TileAt(39);
            held.mTileOwner = Game::Owner::Player1;
            held.mCard->SetOwner(Game::Owner::Player1);
            Person().BoughtTile(held);
        }
        const int price = Game().GetProperty(3).mBuyout;
        Person().mMoney = price - 10;
        Person().mPiece->SetTileID(0);
        Game().PlayRoll(1, 2);
        Settle();
        ASSERT_TRUE(Shown("forSaleWindow"));
        EXPECT_FALSE(Usable("forSaleWindow", "buy"));
        ASSERT_TRUE(Shown("forSaleWindow", "shortOfCash"));
        const auto* why = static_cast<const Ui::Label*>(mGame->FindShown("shortOfCash", "text"));
        ASSERT_NE(why, nullptr);
        if (!holdsACity) {
            // Nothing to mortgage: the line says why, and offers nothing it cannot do.
            EXPECT_EQ(why->Text(), shortBy10);
            EXPECT_FALSE(Shown("shortOfCash", "mortgage"));
            continue;
        }
        EXPECT_EQ(why->Text(), shortBy10 + " Mortgage to raise it.");
        Tap("shortOfCash", "mortgage");
        EXPECT_FALSE(Shown("forSaleWindow"));
        ASSERT_TRUE(Shown("mortgageWindow"));
        TapTile(39);
        EXPECT_EQ(Person().mMoney, price - 10 + Game().GetProperty(39).mMortgageValue);
        Tap("mortgageWindow", "close");
        // The offer is back, and the cash now covers it.
        ASSERT_TRUE(Shown("forSaleWindow"));
        EXPECT_FALSE(Shown("forSaleWindow", "shortOfCash"));
        EXPECT_TRUE(Usable("forSaleWindow", "buy"));
        Tap("forSaleWindow", "buy");
        EXPECT_EQ(Game().mBoard->TileAt(3)->mTileOwner, Game::Owner::Player1);
    }
}

// The back control of every card on the board stands at the card's top left, as on the screens around it.
TEST_F(BoardWindowsTest, EveryCardsBackControlStandsAtItsTopLeft) {
    LaunchToFirstTurn();
    for (const char* option : {"optionLog", "optionBuild", "optionMortgage"}) {
        SCOPED_TRACE(option);
        Tap("", option);
        mScheduler.RunUntilIdle(0.5);
        const char* window = std::string_view(option) == "optionLog"     ? "eventLog"
                             : std::string_view(option) == "optionBuild" ? "buildWindow"
                                                                         : "mortgageWindow";
        const Ui::View* close = mGame->FindShown(window, "close");
        ASSERT_NE(close, nullptr);
        const Ui::View& card = *close->Parent();
        const auto cardCorners = card.WorldCorners();
        const auto closeCorners = close->WorldCorners();
        const float cardLeft = std::min(cardCorners[0].x, cardCorners[2].x);
        const float cardRight = std::max(cardCorners[0].x, cardCorners[2].x);
        const float closeCentre = (closeCorners[0].x + closeCorners[2].x) / 2;
        EXPECT_LT(closeCentre - cardLeft, (cardRight - cardLeft) / 4);
        Tap(window, "close");
        mScheduler.RunUntilIdle(0.5);
    }
}

TEST_F(BoardWindowsTest, ADebtWithNothingToSellEndsInBankruptcy) {
    ASSERT_TRUE(mGame->Launch().IsOk());
    Person().mMoney = -10;
    Settle();
    ASSERT_TRUE(Shown("bankruptcyOrRepayWindow"));
    EXPECT_FALSE(Usable("bankruptcyOrRepayWindow", "repay"));
    // The back key does nothing while the window is up.
    mGame->Screen().Back();
    EXPECT_TRUE(Shown("bankruptcyOrRepayWindow"));
    Tap("bankruptcyOrRepayWindow", "bankruptcy");
    EXPECT_TRUE(Person().mIsBankrupt);
    EXPECT_FALSE(Shown("bankruptcyOrRepayWindow"));
    EXPECT_TRUE(Game().IsPostGame());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
