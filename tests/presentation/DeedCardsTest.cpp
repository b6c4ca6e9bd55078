/*
 * Checks the printed deed card and the windows that show it. The first test works on plain values:
 * it builds a property, turns it into a face and prints that face in a bare view with no game
 * running. The others launch a game on a virtual clock, step it to the person's turn, and then act
 * through taps, rolls or the presenter. What they compare is the rules state, the open windows and
 * the holder a card currently sits in. Sound results need the scheduler run on after a roll,
 * because the offer opens some time after the dice.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ShownGame.h"
#include "presentation/DeedCardView.h"
#include "presentation/PlayerCardList.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/Player.h"
#include "rules/Property.h"
#include "rules/Tile.h"
#include "support/GameFixture.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::DeedCardView;
using Skins = VantoraConstants::Skins;

// Builds a bare property holding just the fields set here. An empty rents list leaves mRentValues
// at the default of Property, which is why the utility and tax cases leave the argument out.
Property MakeProperty(int id, Game::TileTypes type, const std::string& name, int buyout,
                      std::vector<int> rents = {}, int construction = 0) {
    Property property;
    property.mID = id;
    property.mType = type;
    property.mName = name;
    property.mBuyout = buyout;
    if (!rents.empty()) {
        // The parameter is taken by value, so moving from it costs the caller nothing.
        property.mRentValues = std::move(rents);
    }
    property.mConstruction = construction;
    return property;
}

TEST(DeedCardFaceTest, EveryKindPrintsTheTextsOfItsSkin) {
    // The property, skin and priceLabel go in; the remaining fields are what the face must hold.
    struct Case {
        Property property;
        Skins skin;
        std::string priceLabel;
        Game::TileTypes kind;
        std::string title;
        bool dark;
        std::vector<std::string> rents;
        std::vector<std::string> lower;
    };
    // The mortgage line is half the buyout in each case that has one: 220 gives 110, 270 gives 135
    // and 150 gives 75. The two tax cases have a buyout of 0 and expect the price label back as
    // their lower line. The super tax also expects the kind IncomeTax, so both taxes share one
    // kind of face.
    const std::vector<int> cityRents = {16, 80, 220, 600, 800, 1000};
    const std::vector<Case> cases = {
        {MakeProperty(27, Game::TileTypes::City, "VIJAYGARH", 220, cityRents, 100),
         Skins::Corvinel,
         "`220",
         Game::TileTypes::City,
         "VIJAYGARH",
         true,
         {"`16", "`80", "`220", "`600", "`800", "`1000"},
         {"Construction `100 each", "`100 plus 4 houses", "Mortgage `110"}},
        {MakeProperty(28, Game::TileTypes::City, "HALBERD STREET", 220, cityRents, 100),
         Skins::Vantora,
         "$220",
         Game::TileTypes::City,
         "HALBERD STREET",
         false,
         {"$16", "$80", "$220", "$600", "$800", "$1000"},
         {"Construction $100 each", "$100 plus 4 houses", "Mortgage $110"}},
        {MakeProperty(26, Game::TileTypes::City, "SONAKOT", 270, {18}, 160),
         Skins::Corvinel,
         "",
         Game::TileTypes::City,
         "SONAKOT",
         true,
         {"`18"},
         {"Construction `160 each", "`160 plus 4 houses", "Mortgage `135"}},
        {MakeProperty(29, Game::TileTypes::City, "KAMALNAGAR", 290, {19}, 160),
         Skins::Vantora,
         "",
         Game::TileTypes::City,
         "KAMALNAGAR",
         true,
         {"$19"},
         {"Construction $160 each", "$160 plus 4 houses", "Mortgage $145"}},
        {MakeProperty(5, Game::TileTypes::Station, "AMBERPUR STATION", 200, {25, 50, 100, 200}),
         Skins::Corvinel,
         "",
         Game::TileTypes::Station,
         "AMBERPUR STATION",
         false,
         {"`25", "`50", "`100", "`200"},
         {"Mortgage Value - `100"}},
        {MakeProperty(5, Game::TileTypes::Station, "NORTH STATION", 200, {25, 50, 100, 200}),
         Skins::Vantora,
         "",
         Game::TileTypes::Station,
         "NORTH STATION",
         false,
         {"$25", "$50", "$100", "$200"},
         {"Mortgage - $100"}},
        {MakeProperty(12, Game::TileTypes::ElectricCompany, "JYOTI ELECTRIC", 150),
         Skins::Corvinel,
         "",
         Game::TileTypes::ElectricCompany,
         "JYOTI ELECTRIC",
         false,
         {},
         {"Mortgage Value - `75"}},
        {MakeProperty(28, Game::TileTypes::Waterworks, "WATERWORKS", 160),
         Skins::Vantora,
         "",
         Game::TileTypes::Waterworks,
         "WATERWORKS",
         false,
         {},
         {"Mortgage - $80"}},
        {MakeProperty(4, Game::TileTypes::IncomeTax, "INCOME TAX", 0),
         Skins::Corvinel,
         "PAY `200",
         Game::TileTypes::IncomeTax,
         "INCOME TAX",
         false,
         {},
         {"PAY `200"}},
        {MakeProperty(38, Game::TileTypes::SuperTax, "SUPER TAX", 0),
         Skins::Vantora,
         "PAY $100",
         Game::TileTypes::IncomeTax,
         "SUPER TAX",
         false,
         {},
         {"PAY $100"}},
    };
    for (const Case& c : cases) {
        const auto face = DeedCardView::FaceOf(c.property, c.skin, c.priceLabel);
        // Names the failing case by its title, since the expectations below are shared by the
        // whole table.
        SCOPED_TRACE(c.title);
        EXPECT_EQ(face.mKind, c.kind);
        EXPECT_EQ(face.mTitle, c.title);
        EXPECT_EQ(face.mDarkTitle, c.dark);
        // Rent lines are compared for cities and stations alone; the empty lists of the utility
        // and tax cases are placeholders and are not checked.
        if (c.kind == Game::TileTypes::City || c.kind == Game::TileTypes::Station) {
            EXPECT_EQ(face.mRentLines, c.rents);
        }
        EXPECT_EQ(face.mLowerLines, c.lower);

        // The view prints the face and writes the title in the colour the tile asks for where it reads at
        // 4.5:1 on the strip (white on the dark blue), else in one that does (on the pale yellow).
        const auto palette = Presentation::Palette::ForSkin(c.skin);
        // The strip colour is passed in separately from the property, so each face is tried on
        // both strips whatever its own tile is. That brings both title colours together with a
        // pale and a dark background.
        for (const Game::Group group : {Game::Group::Yellow, Game::Group::Blue}) {
            // Declared ahead of the view that is built on it, so it is destroyed after that view.
            Ui::View parking;
            const Ui::Color strip = palette.Group(group);
            DeedCardView view(parking, face, c.property.mID, strip, palette);
            std::vector<std::string> printed;
            for (const Ui::Label* label : view.LowerLabels()) {
                printed.push_back(label->Text());
            }
            EXPECT_EQ(printed, c.lower);
            EXPECT_EQ(view.Title().Text(), c.title);
            if (c.kind == Game::TileTypes::City) {
                const Ui::Color asked = c.dark ? DeedCardView::DarkTitleColour() : Ui::Color::Hex(0xFFFFFF);
                EXPECT_GE(Ui::ContrastRatio(view.Title().TextColor(), strip), 4.5f);
                // The asked colour is demanded exactly where it reaches 4.5:1 by itself. Where it
                // falls short, the check above still requires a readable substitute but leaves
                // open which colour that is.
                if (Ui::ContrastRatio(asked, strip) >= 4.5f) {
                    EXPECT_EQ(view.Title().TextColor(), asked);
                }
            }
        }
    }
}

// A single-player game on the board screen, the person in seat 0.
class DeedCardScreenTest : public ::testing::Test {
public:
    // The step is set here, ahead of the launch in SetUp, so the whole game runs at sixty frames a
    // second.
    DeedCardScreenTest() { mScheduler.SetFrameSeconds(1.0 / 60.0); }

    // Runs scheduled work one item at a time until seat 0 is to move and the dice control is up,
    // so that each test can roll at once. The launch is checked here because a fatal assertion
    // cannot be used in a constructor, and its failure here skips the test body. An empty schedule
    // fails as well, and the step limit keeps a game that makes no progress from looping forever.
    void SetUp() override {
        ASSERT_TRUE(mShown.Launch().IsOk());
        for (int step = 0;
             step < 100000 && !(Game().IsLocalPlayerTurn() && Game().mScreen->IsDiceControlShown()); ++step) {
            ASSERT_TRUE(mScheduler.RunNext());
        }
    }

    GameManager& Game() { return mShown.Game(); }
    const Presentation::BoardPresenter& Presenter() { return mShown.Presenter(); }

    // Taps the middle of a view, found halfway between two opposite corners: corners at (100, 200)
    // and (140, 260) give (120, 230). The tap goes to the screen at that point and not to the view
    // itself, so whatever lies on top receives it. The tests of covered tiles and unusable buttons
    // depend on this.
    void TapOn(const Ui::View& view) {
        const auto corners = view.WorldCorners();
        mShown.Screen().Tap(mShown.Screen().CanvasToWindow(
            {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2}));
        mScheduler.RunUntilIdle(0.5);
    }

    // Gives the seat the tile's card, with that many houses and a hotel or not.
    void GiveTile(int seat, int tileID, int houses, bool hotel) {
        // The tile's mTileOwner is left as it was; the card is added to what the player holds,
        // which is what the card list test reads.
        Tile& tile = *Game().mBoard->TileAt(tileID);
        tile.mHouses = houses;
        tile.mHasHotel = hotel;
        Game().PlayerAt(seat).mOwnedCards.push_back(tile.mCard);
    }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    // Declared last because it is built from the resources, scheduler and metrics above; members
    // are initialised in order of declaration and destroyed in reverse.
    App::ShownGame mShown{mResources, mScheduler, mMetrics, 540, 960, 5, App::PlayMode::Single, 4};
};

// Tile 3 is the first city a roll of three reaches from Go.
TEST_F(DeedCardScreenTest, TheBuyButtonIsUsableOnlyWhenTheCashCoversThePrice) {
    const int price = Game().GetProperty(3).mBuyout;
    // One short of the price is the nearest amount that must still be refused.
    Game().PlayerAt(0).mMoney = price - 1;
    Game().PlayRoll(1, 2);
    mScheduler.RunUntilIdle(5.0);
    ASSERT_TRUE(Game().mScreen->IsOpen(Window::ForSale));
    const auto& offer = Presenter().Offer();
    EXPECT_TRUE(offer.IsOpen());
    EXPECT_FALSE(offer.BuyButton().IsUsable());
    EXPECT_FLOAT_EQ(offer.BuyCaption().Opacity(), 0.5f);
    EXPECT_TRUE(offer.AuctionButton().IsUsable());
    ASSERT_EQ(offer.Holder().Children().size(), 1u);
    // The holder contains the card named after the tile, so the offer shows the tile's own card.
    EXPECT_EQ(offer.Holder().Children().front()->Name(), "3");
    // A tap on the unusable button buys nothing.
    TapOn(offer.BuyButton());
    EXPECT_EQ(Game().mBoard->TileAt(3)->mTileOwner, Game::Owner::Banker);
}

// The cash is left as the game deals it, which covers the price here; the usable button and full
// caption opacity confirm that before the purchase.
TEST_F(DeedCardScreenTest, ATapOnBuyInTheOfferBuysTheTile) {
    Game().PlayRoll(1, 2);
    mScheduler.RunUntilIdle(5.0);
    ASSERT_TRUE(Presenter().Offer().IsOpen());
    EXPECT_TRUE(Presenter().Offer().BuyButton().IsUsable());
    EXPECT_FLOAT_EQ(Presenter().Offer().BuyCaption().Opacity(), 1.0f);
    // A tap on the board under the offer reaches no tile.
    TapOn(*mShown.Screen().Root().Find("1"));
    EXPECT_FALSE(Presenter().Preview().IsShown());
    EXPECT_NE(mShown.Record().PreviewedCard(), 1);
    TapOn(Presenter().Offer().BuyButton());
    // Seat 0 rolled, and it appears as Player1 among the owners, because Banker is a separate
    // value there.
    EXPECT_EQ(Game().mBoard->TileAt(3)->mTileOwner, Game::Owner::Player1);
    EXPECT_FALSE(Presenter().Offer().IsOpen());
    EXPECT_TRUE(Presenter().Offer().Holder().Children().empty());
}

TEST_F(DeedCardScreenTest, ATileTapPreviewsItsCardUntilTheCloseButton) {
    TapOn(*mShown.Screen().Root().Find("5"));
    const auto& preview = Presenter().Preview();
    ASSERT_TRUE(preview.IsShown());
    EXPECT_EQ(preview.Shown(), 5);
    EXPECT_TRUE(preview.CloseButton().IsShown());
    EXPECT_EQ(mShown.Record().PreviewedCard(), 5);
    // A tap beside the card lands on the backdrop and closes the preview; the card goes back to the hidden
    // holder.
    TapOn(*mShown.Screen().Root().Find("1"));
    EXPECT_FALSE(preview.IsShown());
    EXPECT_TRUE(Presenter().Cards().At(5)->IsIn(Presenter().Cards().Hidden()));
    // The same tile needs a second tap, since the first was spent on closing the preview.
    TapOn(*mShown.Screen().Root().Find("1"));
    EXPECT_EQ(preview.Shown(), 1);
    TapOn(preview.CloseButton());
    EXPECT_FALSE(preview.IsShown());
    EXPECT_FALSE(mShown.Record().PreviewedCard().has_value());
    // The roll closes a preview as well.
    TapOn(*mShown.Screen().Root().Find("1"));
    ASSERT_TRUE(preview.IsShown());
    Game().PlayRoll(3, 5);
    // Checked with no scheduler run in between, so the preview has to close within the PlayRoll
    // call itself.
    EXPECT_FALSE(preview.IsShown());
}

TEST_F(DeedCardScreenTest, TheCardListShowsWhatTheSeatHolds) {
    Player& jailCardOnly = Game().PlayerAt(1);
    // A jail card with no property must be enough to show a row in place of the notice that
    // nothing is owned.
    jailCardOnly.mHasGetOutOfJailChanceCard = true;
    mShown.Presenter().OpenPlayerCardList(1);
    const auto& list = Presenter().CardList();
    ASSERT_TRUE(Game().mScreen->IsOpen(Window::PlayerCards));
    EXPECT_FALSE(list.NothingOwned().IsShown());
    EXPECT_TRUE(list.Row(1).IsShownInTree());
    EXPECT_EQ(list.RowCards(1).Children().size(), 1u);
    // Opening again while the list is open changes nothing.
    mShown.Presenter().OpenPlayerCardList(2);
    EXPECT_EQ(list.NameLabel().Text(), jailCardOnly.mName);
    // The list has to be closed before another seat's can open, because a request made while it is
    // open is ignored.
    Game().mScreen->CloseWindow(Window::PlayerCards);

    GiveTile(2, 1, 4, true);
    GiveTile(2, 3, 4, true);
    GiveTile(2, 6, 3, false);
    Game().PlayerAt(2).mMoney = -150;
    mShown.Presenter().OpenPlayerCardList(2);
    // Houses on a tile with a hotel are left out: 4 and 4 under hotels plus 3 without one count as
    // 3 houses and 2 hotels, not 11 houses.
    EXPECT_EQ(list.HouseCount().Text(), "3");
    EXPECT_EQ(list.HotelCount().Text(), "2");
    // A debt keeps its sign after the currency mark.
    EXPECT_EQ(list.MoneyLabel().Text(), VantoraConstants::Currency + "-150");
    EXPECT_EQ(list.RowCards(2).Children().size(), 3u);
    EXPECT_FALSE(list.Row(1).IsShown());
    // The jail card left seat 1's row for its parking place, not for another row.
    EXPECT_TRUE(list.RowCards(1).Children().empty());
    Game().mScreen->CloseWindow(Window::PlayerCards);

    mShown.Presenter().OpenPlayerCardList(3);
    EXPECT_TRUE(list.NothingOwned().IsShownInTree());
    EXPECT_FALSE(list.Row(3).IsShown());
    Game().mScreen->CloseWindow(Window::PlayerCards);

    // Seat 2 still holds its three cards, so it is the bankruptcy alone that keeps the list shut.
    Game().PlayerAt(2).mIsBankrupt = true;
    mShown.Presenter().OpenPlayerCardList(2);
    EXPECT_FALSE(Game().mScreen->IsOpen(Window::PlayerCards));
    EXPECT_FALSE(list.IsOpen());
}

// Goes through the real tab and close button, where the test above calls the presenter directly;
// the rules' window state and the view must agree after both taps.
TEST_F(DeedCardScreenTest, ASeatTabTapOpensThatSeatsCardList) {
    TapOn(Presenter().Tabs().TabView(1));
    EXPECT_TRUE(Presenter().CardList().IsOpen());
    EXPECT_EQ(Presenter().CardList().NameLabel().Text(), Game().PlayerAt(1).mName);
    TapOn(Presenter().CardList().CloseButton());
    EXPECT_FALSE(Game().mScreen->IsOpen(Window::PlayerCards));
    EXPECT_FALSE(Presenter().CardList().IsOpen());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
