/*
 * Checks what a seat may do with its holdings: build, sell, mortgage, redeem, repay a debt,
 * complete a set and go bankrupt. Each test sets up a position through the fixture, handing out
 * tiles with Give, placing houses with SetBuildings and changing card states or cash directly, and
 * then queries the seat or the Eligible list for a mode. Prices are read from the loaded property
 * data, so the money limits follow that data. Several tests change one fact at a time, so their
 * later expectations depend on the steps before them.
 */
#include <gtest/gtest.h>

#include "rules/Property.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::IngameMode;
using Tiles = std::vector<int>;

class PlayerLedgerTest : public GameFixture {
protected:
    void SetUp() override {
        // The order matters: the base fixture is set up first, then the shipped data is loaded,
        // and players are seated last. Three seats leave two possible opponents for seat 0.
        GameFixture::SetUp();
        LoadShipped();
        SeatPlayers(3);
    }
    // Seat 0 owns the three Cyan cities 6, 8 and 9.
    void GiveCyan() {
        for (int tile : {6, 8, 9}) {
            Give(0, tile);
        }
    }
};

// A build level is the house count, or 5 with a hotel.
TEST_F(PlayerLedgerTest, EvenBuildingDecidesWhichTilesMayBuildAndSell) {
    // The levels belong to tiles 6, 8 and 9 in that order. The other two lists name the tiles that
    // may gain or lose a level.
    struct Case {
        const char* what;
        std::array<int, 3> levels;
        Tiles build;
        Tiles sell;
    };
    const Case cases[] = {
        {"bare group", {0, 0, 0}, {6, 8, 9}, {}},       {"one ahead", {1, 1, 2}, {6, 8}, {9}},
        {"all level", {2, 2, 2}, {6, 8, 9}, {6, 8, 9}}, {"hotel then fours", {5, 4, 4}, {8, 9}, {6}},
        {"all hotels", {5, 5, 5}, {}, {6, 8, 9}},       {"four and a gap", {4, 3, 4}, {8}, {6, 9}},
    };
    GiveCyan();
    for (const Case& c : cases) {
        const int tiles[] = {6, 8, 9};
        for (int i = 0; i < 3; ++i) {
            const int level = c.levels[static_cast<std::size_t>(i)];
            // Level 5 is stored as four houses plus the hotel flag. With levels 5, 4, 4 only tiles
            // 8 and 9 may build, being the lowest, and only tile 6 may sell, being the highest.
            SetBuildings(tiles[i], std::min(level, 4), level == 5);
        }
        EXPECT_EQ(Eligible(0, Mode::Build), c.build) << c.what;
        EXPECT_EQ(Eligible(0, Mode::Sell), c.sell) << c.what;
    }
}

TEST_F(PlayerLedgerTest, BuildingNeedsTheWholeGroupInPlayAndOutOfTrade) {
    Give(0, 6);
    Give(0, 8);
    EXPECT_EQ(Eligible(0, Mode::Build), Tiles{});
    Give(0, 9);
    EXPECT_EQ(Eligible(0, Mode::Build), (Tiles{6, 8, 9}));
    // One mortgaged card stops building on the whole group, not just on its own tile.
    CardAt(8).SetCardState(Game::CardState::InMortgage);
    EXPECT_EQ(Eligible(0, Mode::Build), Tiles{});
    // Seat 0 still owns all three cards; the answer is false because tile 8 is mortgaged, and it
    // turns true once that card is back in play.
    EXPECT_FALSE(Seat(0).IsOwnerOfAllCardsInGroup(GetBoard().GetGroupCounts(1), Game::Group::Cyan));
    CardAt(8).SetCardState(Game::CardState::InPlay);
    EXPECT_TRUE(Seat(0).IsOwnerOfAllCardsInGroup(GetBoard().GetGroupCounts(1), Game::Group::Cyan));
    CardAt(9).mIsInTrade = true;
    EXPECT_EQ(Eligible(0, Mode::Build), Tiles{});
    // A card in trade still counts for the even-selling rule of its group-mates, but is not sold itself.
    SetBuildings(6, 1);
    SetBuildings(9, 2);
    // The levels are now 1, 0 and 2. Tile 9 is the highest but is in trade, and tile 6 may not
    // sell while tile 9 stands above it, so nothing is left to sell.
    EXPECT_EQ(Eligible(0, Mode::Sell), Tiles{});
    CardAt(9).mIsInTrade = false;
    EXPECT_EQ(Eligible(0, Mode::Sell), Tiles{9});
}

TEST_F(PlayerLedgerTest, MortgageAndRedeemEligibility) {
    GiveCyan();
    Give(0, 5);
    Give(0, 12);
    Give(0, 1);
    // The list comes in tile order, although the tiles were given in another order.
    EXPECT_EQ(Eligible(0, Mode::Mortgage), (Tiles{1, 5, 6, 8, 9, 12}));
    // A single house on tile 8 also bars tiles 6 and 9, because a group has to be free of
    // buildings before any of its cards can be mortgaged.
    SetBuildings(8, 1);
    EXPECT_EQ(Eligible(0, Mode::Mortgage), (Tiles{1, 5, 12}));
    CardAt(5).mIsInTrade = true;
    CardAt(1).SetCardState(Game::CardState::InMortgage);
    EXPECT_EQ(Eligible(0, Mode::Mortgage), Tiles{12});

    CardAt(5).SetCardState(Game::CardState::InMortgage);
    // Tile 5 is now both mortgaged and in trade, and the trade keeps it off the redeem list until
    // the flag is cleared.
    EXPECT_EQ(Eligible(0, Mode::Redeem), Tiles{1});
    CardAt(5).mIsInTrade = false;
    EXPECT_EQ(Eligible(0, Mode::Redeem), (Tiles{1, 5}));
    // Another seat's holdings are never uncovered.
    EXPECT_EQ(Eligible(1, Mode::Redeem), Tiles{});
}

TEST_F(PlayerLedgerTest, DebtCanBeRepaidOnlyWhenSaleValueExceedsIt) {
    Give(0, 5);  // the station's mortgage value is the whole sale value
    const int worth = Manager().GetProperty(5).mBuyout / 2;
    Seat(0).mMoney = -worth;
    // With -1 the answer follows the seat's own balance: only mMoney changes between this check
    // and the next. A debt equal to the sale value is refused, one unit less is accepted.
    EXPECT_FALSE(Seat(0).CanRepayDebt(-1));
    Seat(0).mMoney = -(worth - 1);
    EXPECT_TRUE(Seat(0).CanRepayDebt(-1));
    // A positive argument is taken as the debt itself in place of the balance.
    EXPECT_FALSE(Seat(0).CanRepayDebt(worth));
    EXPECT_TRUE(Seat(0).CanRepayDebt(-(worth - 1)));

    // Houses add half their price each, a hotel one more half; mortgaged cards add nothing.
    GiveCyan();
    SetBuildings(6, 4, true);
    SetBuildings(8, 4);
    const int half = Manager().GetProperty(6).mConstruction / 2;
    // Nine halves: tile 6 counts four houses and a hotel, which is five, and tile 8 counts four
    // houses.
    int wealth = worth + 9 * half;
    for (int tile : {6, 8, 9}) {
        wealth += Manager().GetProperty(tile).mBuyout / 2;
    }
    EXPECT_TRUE(Seat(0).CanRepayDebt(wealth - 1));
    EXPECT_FALSE(Seat(0).CanRepayDebt(wealth));
    CardAt(5).SetCardState(Game::CardState::InMortgage);
    // With the station mortgaged, wealth - worth is exactly what remains, and an equal debt is
    // still refused.
    EXPECT_FALSE(Seat(0).CanRepayDebt(wealth - worth));
}

TEST_F(PlayerLedgerTest, CashThresholds) {
    struct Case {
        int money;
        bool needsMoney;
        bool closeToDebt;
    };
    // The values sit on both sides of each limit. A seat needs money below 100, and is close to
    // debt from 0 to 19; at -5 it is already in debt, so the second answer is false.
    for (const Case& c : {Case{-5, true, false}, Case{0, true, true}, Case{19, true, true},
                          Case{20, true, false}, Case{99, true, false}, Case{100, false, false}}) {
        Seat(0).mMoney = c.money;
        EXPECT_EQ(Seat(0).NeedsMoney(), c.needsMoney) << c.money;
        EXPECT_EQ(Seat(0).IsCloseToFallingInDebt(), c.closeToDebt) << c.money;
    }
}

TEST_F(PlayerLedgerTest, RedeemableAndBuildableWithTheCashAtHand) {
    Give(0, 1);
    CardAt(1).SetCardState(Game::CardState::InMortgage);
    const int redeem = Manager().GetProperty(1).mRedeemValue;
    Seat(0).mMoney = redeem - 1;
    EXPECT_FALSE(Seat(0).HasRedeemableProperties());
    // Cash equal to the price is enough, both here and for the house below, unlike the debt check,
    // which needs more than the amount.
    Seat(0).mMoney = redeem;
    EXPECT_TRUE(Seat(0).HasRedeemableProperties());

    GiveCyan();
    const int house = Manager().GetProperty(6).mConstruction;
    Seat(0).mMoney = house - 1;
    EXPECT_FALSE(Seat(0).IsBuildingHousesFeasible());
    Seat(0).mMoney = house;
    EXPECT_TRUE(Seat(0).IsBuildingHousesFeasible());
    for (int tile : {6, 8, 9}) {
        SetBuildings(tile, 4, true);
    }
    // The cash still covers a house, but with a hotel on each tile there is nowhere to build.
    EXPECT_FALSE(Seat(0).IsBuildingHousesFeasible());
}

TEST_F(PlayerLedgerTest, HouseAndHotelCountsCountFourHousesUnderEachHotel) {
    GiveCyan();
    SetBuildings(6, 2);
    SetBuildings(8, 4, true);
    // Two houses on tile 6 plus the four under the hotel on tile 8.
    EXPECT_EQ(Seat(0).GetHouseCount(), 6);
    EXPECT_EQ(Seat(0).GetHotelCount(), 1);
    EXPECT_EQ(Seat(0).GetOwnedCards(), 3);
    // Buying a tile the seat already holds must not list it twice.
    Seat(0).BoughtTile(TileAt(6));
    EXPECT_EQ(Seat(0).GetOwnedCards(), 3);
}

TEST_F(PlayerLedgerTest, CardsNeededFromOthersKeepTheirRepeats) {
    const auto ids = [](const std::vector<Card*>& cards) {
        Tiles tiles;
        for (const Card* card : cards) {
            tiles.push_back(card->GetCardID());
        }
        return tiles;
    };
    Give(0, 6);
    Give(0, 8);
    EXPECT_FALSE(Seat(0).IsGroupableCardsOwnedByOtherPlayers());  // tile 9 is still the bank's
    Give(1, 9);
    Give(0, 5);
    Give(2, 25);
    Give(1, 35);
    Give(0, 12);
    Give(2, 28);
    // Tile 9 appears twice because both 6 and 8 lack it. Tile 5 then adds stations 25 and 35, and
    // tile 12 adds 28. Station 15 is absent because no other seat holds it.
    EXPECT_EQ(ids(Seat(0).GetCardsNeededFromOtherPlayers()), (Tiles{9, 9, 25, 35, 28}));
    EXPECT_TRUE(Seat(0).IsGroupableCardsOwnedByOtherPlayers());
    EXPECT_EQ(ids(Seat(2).GetCardsNeededFromOtherPlayers()), (Tiles{5, 35, 12}));
}

// Whether another seat holds a card of a set the seat has begun, as the list of needed cards would say.
TEST_F(PlayerLedgerTest, AnotherSeatHoldingACardOfAStartedSetIsFoundForEveryKindOfSet) {
    struct Case {
        const char* what;
        Tiles mine;
        Tiles theirs;
        bool expected;
    };
    const Case cases[] = {
        {"same colour", {6}, {8}, true},
        {"other colour", {6}, {1}, false},
        {"stations", {5}, {15}, true},
        {"the two utilities", {12}, {28}, true},
        {"utility and station", {12}, {5}, false},
        {"taxes make no set", {4}, {38}, false},
        {"nothing owned", {}, {8}, false},
        {"nothing held by others", {6, 8}, {}, false},
    };
    for (const Case& c : cases) {
        // Reloading and seating again clears the ownership left by the previous case.
        LoadShipped();
        SeatPlayers(3);
        for (int tile : c.mine) {
            Give(0, tile);
        }
        for (int tile : c.theirs) {
            Give(1, tile);
        }
        EXPECT_EQ(Seat(0).IsGroupableCardsOwnedByOtherPlayers(), c.expected) << c.what;
        // The yes-or-no query and the list must agree, so a change to the rule in one has to be
        // made in the other.
        EXPECT_EQ(!Seat(0).GetCardsNeededFromOtherPlayers().empty(), c.expected) << c.what;
    }
}

// A card on a seat's list that another seat is marked as holding is no partner of itself.
TEST_F(PlayerLedgerTest, ACardHeldByAnotherSeatIsNotItsOwnPartner) {
    Give(1, 8);
    Seat(0).BoughtTile(TileAt(8));
    EXPECT_FALSE(Seat(0).IsGroupableCardsOwnedByOtherPlayers());
    EXPECT_TRUE(Seat(0).GetCardsNeededFromOtherPlayers().empty());
    Give(0, 6);
    EXPECT_TRUE(Seat(0).IsGroupableCardsOwnedByOtherPlayers());
    EXPECT_EQ(Seat(0).GetCardsNeededFromOtherPlayers(), (std::vector<Card*>{&CardAt(8)}));
}

TEST_F(PlayerLedgerTest, TradeCycleAndInactivityCount) {
    std::vector<bool> results;
    for (int i = 0; i < 7; ++i) {
        // The query itself moves the cycle on: two calls answer true, the third false, and then it
        // starts over. An extra call anywhere shifts the later answers.
        results.push_back(Seat(0).HasRecentlyTraded());
    }
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true, false, true}));

    for (int i = 1; i <= 4; ++i) {
        Seat(1).OnAFK();
        // Eligibility holds at exactly the third report and is gone again at the fourth.
        EXPECT_EQ(Seat(1).IsEligibleForKick(), i == 3) << i;
    }
}

TEST_F(PlayerLedgerTest, BankruptcyHandsEverythingBackToTheBank) {
    GiveCyan();
    Give(0, 5);
    SetBuildings(6, 4, true);
    SetBuildings(8, 4);
    // The shown flags are set by hand so that bankruptcy has something to clear; otherwise the
    // checks below could pass without any clearing.
    TileAt(8).EditAppearance().mHouseObjectShown.fill(true);
    TileAt(6).EditAppearance().mHotelObjectShown = true;
    TileAt(5).PutOnMortgage();
    // Lets scheduled work finish before bankruptcy starts, so that it cannot run afterwards and
    // disturb the result.
    mScheduler.RunUntilIdle();
    TileAt(9).DimTileText();
    CardAt(9).mIsInTrade = true;
    CardManager& cards = Cards();
    // Holding the jail card is recorded twice, on the card and on the seat, and both records must
    // be reset.
    cards.mGetOutOfJailChanceCard->mIsPlayerOwned = true;
    Seat(0).mHasGetOutOfJailChanceCard = true;
    const int money = Seat(0).mMoney;

    Seat(0).OnBankrupt();

    EXPECT_EQ(Seat(0).GetOwnedCards(), 0);
    // The cash balance is left as it was; only the holdings go back.
    EXPECT_EQ(Seat(0).mMoney, money);
    for (int tile : {5, 6, 8, 9}) {
        const Tile& t = TileAt(tile);
        EXPECT_EQ(t.mTileOwner, Game::Owner::Banker) << tile;
        EXPECT_EQ(CardAt(tile).GetOwner(), Game::Owner::Banker) << tile;
        EXPECT_EQ(t.mHouses, 0) << tile;
        EXPECT_FALSE(t.mHasHotel) << tile;
        EXPECT_TRUE(CardAt(tile).IsCardInPlay()) << tile;
        EXPECT_FALSE(CardAt(tile).IsCardInTrade()) << tile;
        EXPECT_FALSE(t.Appearance().mOwnerMarkerShown) << tile;
        EXPECT_FALSE(t.Appearance().mMortgageIndicatorShown) << tile;
        EXPECT_FALSE(t.Appearance().mHotelObjectShown) << tile;
        EXPECT_EQ(t.Appearance().mHouseObjectShown, (std::array<bool, 4>{})) << tile;
        EXPECT_FLOAT_EQ(t.Appearance().mLabelOpacity, 1.0f) << tile;
    }
    EXPECT_FALSE(Seat(0).mHasGetOutOfJailChanceCard);
    EXPECT_FALSE(cards.mGetOutOfJailChanceCard->mIsPlayerOwned);
    // ASSERT stops the test here, because calling back() on an empty container is undefined.
    ASSERT_FALSE(cards.mUsedChanceCards.empty());
    EXPECT_EQ(cards.mUsedChanceCards.back(), cards.mGetOutOfJailChanceCard);
    // The seat held only the Chance card, so nothing may land on the Community Chest pile.
    EXPECT_TRUE(cards.mUsedCommunityChestCards.empty());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
