/*
 * Plays the property dealings of one seat (building, selling, mortgaging and redeeming) in a
 * running local game and checks each outcome in the cash, the log, the windows and the recorded
 * calls. Most tests enter a mode through the manager, tap a tile and run the game; the current
 * mode decides what the tap does. Tiles without an overlay are read as the ones the mode accepts,
 * and after a deal they are refreshed only once its effect has been run to the end. The expected
 * amounts count from a starting cash of 1000.
 */
#include <gtest/gtest.h>

#include "headless/HeadlessView.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::IngameMode;
using Tiles = std::vector<int>;

// Seat 0 of a local game owns the three Cyan cities 6 (KESARGANJ), 8 (NEELKOT) and 9 (CHANDANWADI);
// their house price is 60.
class BuildingTest : public GameFixture {
public:
    void SetUp() override {
        GameFixture::SetUp();
        Launch(Game::GameMode::LocalMultiplayer, 2);
        for (int tile : {6, 8, 9}) {
            Give(0, tile);
        }
    }
    // Collects the tiles without an overlay in board order. In a mode these are the eligible
    // tiles; with no mode, or while the insufficient fund window is open, all 40 count as
    // uncovered.
    Tiles Uncovered() {
        Tiles tiles;
        for (const Tile& tile : GetBoard().mTiles) {
            if (!tile.Appearance().mOverlayShown) {
                tiles.push_back(tile.GetID());
            }
        }
        return tiles;
    }
    // Runs the game after the tap, so the effect has ended when the caller looks. A test that
    // checks the state during the effect has to call OnClick itself.
    void Tap(int tile) {
        TileAt(tile).OnClick();
        Run();
    }
};

TEST_F(BuildingTest, BuildingAHouseChargesLogsAndReloadsTheEligibleTilesAfterItsEffect) {
    Manager().BuildMode();
    EXPECT_EQ(Manager().GetIngameMode(), Mode::Build);
    EXPECT_TRUE(Screen().IsOpen(Window::Build));
    EXPECT_EQ(Uncovered(), (Tiles{6, 8, 9}));

    TileAt(6).OnClick();
    EXPECT_EQ(TileAt(6).mHouses, 1);
    EXPECT_EQ(Seat(0).mMoney, 940);
    EXPECT_EQ(Log().back(), "Player1 has built a house on KESARGANJ.");
    // The animating tile ignores taps and the others are not recomputed until the effect ends.
    EXPECT_EQ(Uncovered(), (Tiles{6, 8, 9}));
    TileAt(6).OnClick();
    EXPECT_EQ(TileAt(6).mHouses, 1);
    TileAt(8).OnClick();
    EXPECT_EQ(TileAt(8).mHouses, 1);
    Run();
    // Tiles 6 and 8 now hold one house each and 9 holds none, so building evenly leaves only 9
    // open.
    EXPECT_EQ(Uncovered(), Tiles{9});
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnBuildHousesAndHotel,8,60,60,1,False,0");
}

TEST_F(BuildingTest, TheFifthStepIsAHotelAtTheHousePrice) {
    for (int tile : {6, 8, 9}) {
        SetBuildings(tile, 4);
    }
    Manager().BuildMode();
    const std::size_t log = Log().size();
    Tap(9);
    // A hotel is a flag beside the four houses: the count stays at 4 and does not go on to 5 or
    // back to 0.
    EXPECT_EQ(TileAt(9).mHouses, 4);
    EXPECT_TRUE(TileAt(9).mHasHotel);
    EXPECT_EQ(Seat(0).mMoney, 940);
    ASSERT_EQ(Log().size(), log + 1);
    EXPECT_EQ(Log().back(), "Player1 has built a hotel on CHANDANWADI.");
    EXPECT_EQ(Uncovered(), (Tiles{6, 8}));
}

TEST_F(BuildingTest, TheLastCoinBuildsAndOneLessOpensTheInsufficientFundWindow) {
    Seat(0).mMoney = 60;
    Manager().BuildMode();
    Tap(6);
    EXPECT_EQ(Seat(0).mMoney, 0);
    EXPECT_EQ(TileAt(6).mHouses, 1);

    // Counted before the tap, because a purchase that cannot be paid must not add a call.
    const std::size_t calls = Manager().RecordedCalls().size();
    Seat(0).mMoney = 59;
    Tap(8);
    EXPECT_EQ(TileAt(8).mHouses, 0);
    EXPECT_EQ(Manager().RecordedCalls().size(), calls);
    EXPECT_TRUE(Screen().IsOpen(Window::InsufficientFund));
    EXPECT_FALSE(Screen().IsOpen(Window::Build));
    EXPECT_EQ(Manager().GetIngameMode(), Mode::Build);
    EXPECT_EQ(Uncovered().size(), 40u);
    Manager().CloseInsufficientFundBoard();
    EXPECT_FALSE(Screen().IsOpen(Window::InsufficientFund));
    // Build mode is still on, but 59 does not pay for a house at 60, so no tile is open.
    EXPECT_TRUE(Uncovered().empty());
}

TEST_F(BuildingTest, SellingRefundsHalfThePriceHotelFirst) {
    SetBuildings(6, 4, true);
    SetBuildings(8, 4);
    SetBuildings(9, 4);
    Manager().SellMode();
    // With the neighbours at four houses only the hotel may be sold. Once tile 6 is back at four
    // as well, all three are level and each can be sold from.
    EXPECT_EQ(Uncovered(), Tiles{6});
    Tap(6);
    EXPECT_FALSE(TileAt(6).mHasHotel);
    EXPECT_EQ(TileAt(6).mHouses, 4);
    EXPECT_EQ(Seat(0).mMoney, 1030);
    EXPECT_EQ(Log().back(), "Player1 sold a Hotel at KESARGANJ for `30.");
    EXPECT_EQ(Uncovered(), (Tiles{6, 8, 9}));
    Tap(8);
    EXPECT_EQ(TileAt(8).mHouses, 3);
    EXPECT_EQ(Log().back(), "Player1 sold a house at NEELKOT for `30.");
}

TEST_F(BuildingTest, RefundsUseIntegerHalves) {
    // An odd price shows the rounding: 75 / 2 gives 37, so the cash goes from 1000 to 1037.
    Manager().mProperties[6].mConstruction = 75;
    SetBuildings(6, 3);
    Manager().SellHousesAndHotel(TileAt(6));
    Run();
    EXPECT_EQ(Manager().RecordedCalls().back(), "OnSellHousesAndHotel,6,37,0,1,False,0");
    EXPECT_EQ(Seat(0).mMoney, 1037);
    EXPECT_EQ(TileAt(6).mHouses, 2);
    EXPECT_EQ(Log().back(), "Player1 sold a house at KESARGANJ for `37.");
}

TEST_F(BuildingTest, MortgagingPaysHalfThePriceAndRedeemingCostsTheRedeemValue) {
    Manager().MortgageMode();
    EXPECT_EQ(Uncovered(), (Tiles{6, 8, 9}));
    Tap(6);
    EXPECT_TRUE(CardAt(6).IsCardInMortgage());
    EXPECT_TRUE(TileAt(6).Appearance().mMortgageIndicatorShown);
    EXPECT_EQ(Seat(0).mMoney, 1055);
    EXPECT_EQ(Log().back(), "Player1 mortgaged KESARGANJ for `55.");
    EXPECT_EQ(Uncovered(), (Tiles{8, 9}));

    Manager().RedeemMode();
    EXPECT_EQ(Uncovered(), Tiles{6});
    // The mortgage value 55 plus a tenth is 60.5, cut to a redeem value of 60. The cash is set to
    // exactly that, so it must end at 0.
    Seat(0).mMoney = 60;
    Tap(6);
    EXPECT_TRUE(CardAt(6).IsCardInPlay());
    EXPECT_FALSE(TileAt(6).Appearance().mMortgageIndicatorShown);
    EXPECT_EQ(Seat(0).mMoney, 0);
    EXPECT_EQ(Log().back(), "Player1 redeemed KESARGANJ for `60.");
    EXPECT_TRUE(Uncovered().empty());
}

TEST_F(BuildingTest, ARedeemTheCashDoesNotCoverSendsNothing) {
    CardAt(8).SetCardState(Game::CardState::InMortgage);
    Manager().RedeemMode();
    // One below the redeem value of 60, so the card has to stay mortgaged.
    Seat(0).mMoney = 59;
    const std::size_t calls = Manager().RecordedCalls().size();
    Tap(8);
    EXPECT_TRUE(CardAt(8).IsCardInMortgage());
    EXPECT_EQ(Manager().RecordedCalls().size(), calls);
    EXPECT_TRUE(Screen().IsOpen(Window::InsufficientFund));
    EXPECT_FALSE(Screen().IsOpen(Window::Redeem));
}

TEST_F(BuildingTest, ModesReplaceEachOtherAndTheTurnStartLeavesThem) {
    Manager().BuildMode();
    Manager().MortgageMode();
    EXPECT_FALSE(Screen().IsOpen(Window::Build));
    EXPECT_TRUE(Screen().IsOpen(Window::Mortgage));
    EXPECT_EQ(Manager().GetIngameMode(), Mode::Mortgage);
    // The pieces are off the board while a mode is on, for both seats and not just the one whose
    // turn it is.
    for (int seat = 0; seat < 2; ++seat) {
        EXPECT_FALSE(Seat(seat).mPiece->mShown);
    }
    Manager().ResetMode();
    EXPECT_EQ(Manager().GetIngameMode(), Mode::None);
    EXPECT_FALSE(Screen().IsOpen(Window::Mortgage));
    EXPECT_EQ(Uncovered().size(), 40u);

    Manager().SellMode();
    Roll(1, 3);  // rolling leaves the mode and shows the pieces again
    EXPECT_EQ(Manager().GetIngameMode(), Mode::None);
    EXPECT_TRUE(Seat(1).mPiece->mShown);
}

TEST_F(BuildingTest, ATapWithoutAModePreviewsTheDeedCard) {
    Tap(9);
    EXPECT_EQ(mView.PreviewedCard(), 9);
    EXPECT_EQ(TileAt(9).mHouses, 0);
}

TEST_F(BuildingTest, CallsForTilesWithoutADeedCardAreRefusedBeforeTheyAreSent) {
    const std::size_t recorded = Manager().RecordedCalls().size();
    // Tile 7 is on the board but has no card, while 40 is one past the last tile, 39. Both kinds
    // of number must be turned away.
    Manager().MortgageCard(TileAt(7));
    Manager().BuildHousesAndHotel(7, 60, 60, 1, false);
    Manager().BuildHousesAndHotel(40, 60, 60, 1, false);
    Run();
    EXPECT_EQ(Manager().RecordedCalls().size(), recorded);
    EXPECT_EQ(Seat(0).mMoney, 1000);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
