/*
 * Plays turns through the game manager and checks the seats, the controls, the log and what the
 * view recorded. A test launches a game, arranges seats and tiles, rolls or calls a manager
 * action, then reads the outcome. Checks can follow Roll directly, while actions such as BuySite
 * are followed by Run so that their scheduled steps finish first. The log and the recorded jumps
 * pile up during a game, so a test interested in one move notes their size beforehand and reads
 * from that mark. Getting back to a seat in a two-seat game takes EndTurn and then PassTurn for
 * the other seat.
 */
#include <gtest/gtest.h>

#include "rules/MovementManager.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Mode = Game::GameMode;

class TurnEngineTest : public GameFixture {
protected:
    // The log lines written since `mark` entries were there.
    std::vector<std::string> LogSince(std::size_t mark) const {
        // Both iterators below must come from one vector, so the log is held in a local first. The
        // mark has to be a size read earlier in the same game; a larger one would start past the
        // end.
        const std::vector<std::string> all = Log();
        return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(mark), all.end());
    }
    // Gives the tiles the pieces hopped onto, in order, from the mark onwards. A mark at the end
    // of the record gives an empty list.
    std::vector<int> JumpedTiles(std::size_t mark) const {
        std::vector<int> tiles;
        for (std::size_t i = mark; i < mView.Jumps().size(); ++i) {
            tiles.push_back(mView.Jumps()[i].mTile);
        }
        return tiles;
    }
    int TileOf(int seat) { return Seat(seat).mPiece->GetTileID(); }
    // The active seat plays a turn that asks nothing of it: from tile 15 a roll of 5 reaches the rest corner.
    void PassTurn() {
        // 15 + 5 = 20, a corner that offers no purchase and charges nothing, so the balance stays
        // as it was and the turn can end at once. The dice differ because a double would grant
        // another roll.
        PlaceAt(Manager().mActiveID, 15);
        Roll(2, 3);
        // A failed ASSERT leaves this helper only, before EndTurn; the calling test carries on
        // with the same seat active.
        ASSERT_TRUE(Controls().mTurnComplete.IsShown()) << "seat " << Manager().mActiveID;
        EndTurn();
    }
};

TEST_F(TurnEngineTest, ALocalGameSeatsEveryoneAndStartsWithSeatZero) {
    Launch(Mode::LocalMultiplayer, 3);
    EXPECT_TRUE(Manager().IsInGame());
    EXPECT_EQ(Manager().mPlayerCount, 3);
    for (int seat = 0; seat < 3; ++seat) {
        // Seats count from 0 but their default names count from 1, so seat 2 is Player3.
        EXPECT_EQ(Seat(seat).mName, "Player" + std::to_string(seat + 1));
        EXPECT_EQ(Seat(seat).mMoney, 1000);
        EXPECT_TRUE(Seat(seat).IsPlayer());
        EXPECT_EQ(mView.SeatName(seat), Seat(seat).mName);
        EXPECT_EQ(mView.ShownMoney(seat), 1000);
        EXPECT_EQ(TileOf(seat), 0);
    }
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(mView.TurnIndicator(), 0);
    EXPECT_TRUE(Screen().IsDiceControlShown());
    EXPECT_TRUE(Screen().ArePlayerOptionsEnabled());
}

TEST_F(TurnEngineTest, SinglePlayerSeatsTheProfileAgainstComputerSeats) {
    Launch(Mode::Singleplayer, 3);
    EXPECT_EQ(Seat(0).mName, Manager().mPlayerProfile.name);
    EXPECT_TRUE(Seat(0).IsPlayer());
    EXPECT_TRUE(Seat(1).IsAI());
    EXPECT_EQ(Seat(2).mName, "Player3");
    EXPECT_EQ(mView.SeatPicture(2), "guest2");
}

// The scene is built by hand here because the room has to be in the ports before GameScene
// receives them. Mode, seat count and local seat are set before InitPlayers, which fills the seats
// from them.
TEST_F(TurnEngineTest, OnlineSeatsTakeTheRoomsNamesOrGuest) {
    FakeRoom room;
    // Seat 0 is the local seat and takes the profile's name over the room's. Seat 1 has no name
    // and seat 3 has only white space, and both become Guest.
    room.mNames = {std::string("Ann"), std::nullopt, std::string("Bo"), std::string("  \t")};
    room.mPictures[2] = "photo2";
    Ports ports = mView.AsPorts();
    ports.mNetwork = &room;
    mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
    mScene = std::make_unique<GameScene>(*mResources, mScheduler, ports);
    Manager().SetGameMode(Mode::OnlineMultiplayer);
    Manager().mPlayerCount = 4;
    Manager().SetPlayerID(0);
    Manager().mPlayerProfile.name = "Me";
    Manager().InitPlayers();
    EXPECT_EQ(Seat(0).mName, "Me");
    EXPECT_EQ(Seat(1).mName, "Guest");
    EXPECT_EQ(Seat(2).mName, "Bo");
    EXPECT_EQ(Seat(3).mName, "Guest");
    EXPECT_EQ(mView.SeatPicture(1), "default");
    EXPECT_EQ(mView.SeatPicture(2), "photo2");
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_TRUE(Seat(seat).IsPlayer());
        EXPECT_EQ(Seat(seat).mMoney, 1000);
    }
}

// 1 and 7 lie just outside the accepted range. A refused launch must leave the manager in its
// pre-game state.
TEST_F(TurnEngineTest, LaunchRefusesSeatCountsOutsideTwoToSix) {
    mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
    mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts());
    EXPECT_FALSE(Manager().LaunchLocalMultiplayerGame(1).IsOk());
    EXPECT_FALSE(Manager().LaunchLocalMultiplayerGame(7).IsOk());
    EXPECT_TRUE(Manager().IsPreGame());
}

// Follows one purchase from the roll to the next seat's turn: the offer opens, BuySite closes it
// and takes the price, and only then is the turn-complete control expected. The price of 110
// leaves 890.
TEST_F(TurnEngineTest, BuyingACityFromTheOfferThenEndingTheTurn) {
    Launch(Mode::LocalMultiplayer, 3);
    Roll(2, 4);
    EXPECT_EQ(TileOf(0), 6);
    EXPECT_EQ(JumpedTiles(0), (std::vector<int>{1, 2, 3, 4, 5, 6}));
    // The dice turn for 0.25 s, then the piece walks 0.3 s a tile.
    EXPECT_DOUBLE_EQ(mScheduler.Now(), 0.25 + 6 * 0.3);
    EXPECT_TRUE(Screen().IsOpen(Window::ForSale));
    EXPECT_TRUE(Controls().mBuySiteButton.IsShown());
    EXPECT_TRUE(Controls().mBuySiteButton.IsUsable());
    EXPECT_TRUE(Controls().mAuctionButton.IsShown());
    EXPECT_EQ(Screen().CurrentTip(), Tip::MakeADecision);
    EXPECT_EQ(mView.PreviewedCard(), 6);

    Manager().BuySite();
    Run();
    EXPECT_EQ(TileAt(6).mTileOwner, Game::Owner::Player1);
    EXPECT_EQ(Seat(0).mMoney, 1000 - 110);
    EXPECT_EQ(Seat(0).GetOwnedCards(), 1);
    EXPECT_FALSE(Screen().IsOpen(Window::ForSale));
    EXPECT_FALSE(Controls().mBuySiteButton.IsShown());
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
    EXPECT_EQ(Log(), (std::vector<std::string>{"Player1 rolled a 6.", "Player1 bought KESARGANJ for `110."}));
    ASSERT_EQ(NotificationCount(NotificationType::BoughtSite), 1);
    EXPECT_EQ(mView.Notifications().back().text, "LAND BOUGHT");
    EXPECT_EQ(mView.Notifications().back().cost, 110);

    EndTurn();
    EXPECT_EQ(Manager().mActiveID, 1);
    // In a local game the local seat moves along with the active one, since the players share one
    // screen.
    EXPECT_EQ(Manager().mLocalID, 1);
    EXPECT_FALSE(Controls().mTurnComplete.IsShown());
    // The recorded calls keep the order of play and carry their arguments after commas, so the two
    // dice appear separately and not as their sum.
    EXPECT_EQ(Manager().RecordedCalls(),
              (std::vector<std::string>{"OnRollDice,2,4,False", "OnBuySite,6", "OnEndTurn,False,False"}));
}

TEST_F(TurnEngineTest, TheBuyControlIsUnusableWhenTheCashFallsShort) {
    Launch(Mode::LocalMultiplayer, 2);
    // One short of the price of 110. The buy control stays visible but cannot be used, while the
    // auction remains open to the seat.
    Seat(0).mMoney = 109;
    Roll(2, 4);
    EXPECT_TRUE(Controls().mBuySiteButton.IsShown());
    EXPECT_FALSE(Controls().mBuySiteButton.IsUsable());
    EXPECT_TRUE(Controls().mAuctionButton.IsUsable());
}

// The first roll is a double, so the dice come back to the same seat and the count becomes 1. The
// plain roll of 3 resets the count to 0, and EndTurn then hands over to seat 1.
TEST_F(TurnEngineTest, ADoubleGivesAnotherRollAndTheNextRollPassesTheTurn) {
    Launch(Mode::LocalMultiplayer, 3);
    Roll(1, 1);  // tile 2, a Community Chest tile
    EXPECT_EQ(Manager().mActiveID, 0);
    EXPECT_EQ(Manager().mDoublesCount, 1);
    EXPECT_TRUE(Screen().IsDiceControlShown());
    Roll(1, 2);  // tile 5, a station
    Manager().BuyStation();
    Run();
    EXPECT_EQ(Manager().mDoublesCount, 0);
    EndTurn();
    EXPECT_EQ(Manager().mActiveID, 1);
}

// The site on tile 6 is bought so that the offer is settled before the second roll. The third
// double would have led from 10 to 18, but the seat is jailed instead of walking.
TEST_F(TurnEngineTest, ThreeDoublesSendTheSeatToJailWithoutMoving) {
    Launch(Mode::LocalMultiplayer, 2);
    Roll(3, 3);  // 6
    Manager().BuySite();
    Run();
    Roll(2, 2);  // 10, just visiting
    Roll(4, 4);
    EXPECT_TRUE(Seat(0).mIsInJail);
    // The second roll had already brought the piece to tile 10, which serves both visitors and
    // prisoners, so the tile number alone does not show the arrest; mIsInJail does.
    EXPECT_EQ(TileOf(0), 10);
    EXPECT_EQ(Manager().mDoublesCount, 0);
    EXPECT_EQ(Log().back(), "Player1 got sent to JAIL for OVERSPEEDING.");
    EXPECT_EQ(NotificationCount(NotificationType::Overspeeding), 1);
    // Still one, from the second roll: being jailed on the same tile must not count as a visit.
    EXPECT_EQ(NotificationCount(NotificationType::JustVisiting), 1);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
    EndTurn();
    EXPECT_EQ(Manager().mActiveID, 1);
}

TEST_F(TurnEngineTest, TurnsSkipBankruptSeats) {
    Launch(Mode::LocalMultiplayer, 3);
    Seat(1).mIsBankrupt = true;
    Manager().HandleTurns();
    EXPECT_EQ(Manager().mActiveID, 2);
    Manager().HandleTurns();
    EXPECT_EQ(Manager().mActiveID, 0);
    // With nobody left to play, the search for the next seat has to come to an end and leave the
    // active seat at 0.
    for (int seat = 0; seat < 3; ++seat) {
        Seat(seat).mIsBankrupt = true;
    }
    Manager().HandleTurns();
    EXPECT_EQ(Manager().mActiveID, 0);
}

// The roll from 0 lands on tile 6, which the seat already owns, so neither an offer nor a rent
// payment follows.
TEST_F(TurnEngineTest, LandingOnOnesOwnPropertyCompletesTheTurnWithoutPayment) {
    Launch(Mode::LocalMultiplayer, 2);
    Give(0, 6);
    Roll(2, 4);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_FALSE(Screen().IsOpen(Window::ForSale));
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

// Seat 0 rolls from `start` onto `tile`, which seat 1 owns.
struct RentCase {
    const char* what;
    int start, die1, die2, tile;
    // Runs after the launch and before the roll, so holdings, mortgages and buildings are in place
    // when rent is worked out.
    std::function<void(TurnEngineTest&)> arrange;
    // The amount that leaves seat 0 and reaches seat 1. With 0 both balances stay at 1000 and the
    // log line is not checked.
    int rent;
};

TEST_F(TurnEngineTest, RentByKindOfProperty) {
    const auto own = [](std::vector<int> tiles, std::vector<int> mortgaged = {}) {
        // The vectors are captured by copy because this lambda is stored in the table and runs
        // after the call that made it has returned.
        return [tiles, mortgaged](TurnEngineTest& t) {
            for (int tile : tiles) {
                t.Give(1, tile);
            }
            for (int tile : mortgaged) {
                t.CardAt(tile).SetCardState(Game::CardState::InMortgage);
            }
        };
    };
    // No row rolls a double, because a double would bring the dice back and each row expects a
    // completed turn. A mortgaged card drops out of the count: three stations earn 120, but 60
    // with one mortgaged. The utility rows start on tile 2, so the 10 that sets the rent also
    // leads to tile 12.
    const RentCase cases[] = {
        {"bare city", 0, 1, 5, 6, own({6}), 7},
        {"whole group doubles the bare rent", 0, 1, 5, 6, own({6, 8, 9}), 14},
        {"a mortgaged group-mate stops the doubling", 0, 1, 5, 6, own({6, 8, 9}, {9}), 7},
        {"two houses", 0, 1, 5, 6, [](TurnEngineTest& t) { t.Give(1, 6), t.SetBuildings(6, 2); }, 105},
        {"hotel", 0, 1, 5, 6, [](TurnEngineTest& t) { t.Give(1, 6), t.SetBuildings(6, 4, true); }, 495},
        {"mortgaged city earns nothing", 0, 1, 5, 6, own({6}, {6}), 0},
        {"three stations", 0, 1, 4, 5, own({5, 15, 25}), 120},
        {"three stations, one mortgaged", 0, 1, 4, 5, own({5, 15, 25}, {25}), 60},
        {"one utility after a roll of 10", 2, 4, 6, 12, own({12}), 40},
        {"both utilities after a roll of 10", 2, 4, 6, 12, own({12, 28}), 100},
        {"both utilities, one mortgaged", 2, 4, 6, 12, own({12, 28}, {28}), 40},
    };
    for (const RentCase& c : cases) {
        // A fresh game per row keeps owners, buildings and balances of one row out of the next.
        Launch(Mode::LocalMultiplayer, 2);
        c.arrange(*this);
        PlaceAt(0, c.start);
        Roll(c.die1, c.die2);
        EXPECT_EQ(TileOf(0), c.tile) << c.what;
        EXPECT_EQ(Seat(0).mMoney, 1000 - c.rent) << c.what;
        EXPECT_EQ(Seat(1).mMoney, 1000 + c.rent) << c.what;
        EXPECT_TRUE(Controls().mTurnComplete.IsShown()) << c.what;
        if (c.rent > 0) {
            EXPECT_EQ(Log().back(), "Player1 paid Player2 `" + std::to_string(c.rent) + " in rent.")
                << c.what;
        }
    }
}

// City rent is logged with the owner's changed name, while station rent keeps the label made from
// the seat number. The second landing is 1 + 4 = 5, where a single station earns 30.
TEST_F(TurnEngineTest, CityRentNamesTheOwnerAndStationRentItsSeat) {
    Launch(Mode::LocalMultiplayer, 2);
    Seat(1).mName = "Rosa";
    Give(1, 6);
    Give(1, 5);
    Roll(2, 4);
    EXPECT_EQ(Log().back(), "Player1 paid Rosa `7 in rent.");
    EndTurn();
    PassTurn();
    PlaceAt(0, 1);
    Roll(1, 3);
    EXPECT_EQ(Log().back(), "Player1 paid Player2 `30 in rent.");
}

TEST_F(TurnEngineTest, SalaryIsPaidOnceWhenAWalkStepsOntoGo) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 36);
    // Both marks are taken after PlaceAt, so the lists below cover this roll alone.
    const std::size_t log = Log().size();
    const std::size_t jumps = mView.Jumps().size();
    Roll(3, 5);  // 36 + 8 = tile 4, income tax
    EXPECT_EQ(JumpedTiles(jumps), (std::vector<int>{37, 38, 39, 0, 1, 2, 3, 4}));
    // Salary and tax cancel out at 1000, so the balance cannot show that either took place; the
    // log lines and notifications below do.
    EXPECT_EQ(Seat(0).mMoney, 1000 + 200 - 200);
    EXPECT_EQ(LogSince(log),
              (std::vector<std::string>{"Player1 rolled a 8.", "Player1 was paid SALARY of `200.",
                                        "Player1 paid `200 in INCOME TAX."}));
    EXPECT_EQ(NotificationCount(NotificationType::Salary), 1);
    EXPECT_EQ(NotificationCount(NotificationType::PaidTax), 1);
}

// PassTurn relies on this outcome: from 15 a roll of 5 ends on tile 20 with the balance untouched.
TEST_F(TurnEngineTest, TheRestCornerOnlyLogsTheVisit) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 15);
    Roll(2, 3);
    EXPECT_EQ(TileOf(0), 20);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(Log().back(), "Player1 checked into a rest room.");
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

// 33 + 7 = 40 wraps to tile 0. The last step onto the tile pays 200, and landing there must not
// pay it again.
TEST_F(TurnEngineTest, ARollEndingOnGoPaysOnceAndLandsThere) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 33);
    Roll(3, 4);
    EXPECT_EQ(TileOf(0), 0);
    EXPECT_EQ(Seat(0).mMoney, 1200);
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

TEST_F(TurnEngineTest, BackwardWalksWrapWithoutSalaryAndFastModeTakesATenthPerTile) {
    Launch(Mode::LocalMultiplayer, 2);
    struct Case {
        int from, destination;
        std::vector<int> tiles;
    };
    // The first walk crosses from 0 back to 39. The second gives its target as -2, which wraps to
    // 38. The third stays clear of the edge.
    for (const Case& c : {Case{2, 39, {1, 0, 39}}, Case{1, -2, {0, 39, 38}}, Case{7, 4, {6, 5, 4}}}) {
        PlaceAt(0, c.from);
        const std::size_t jumps = mView.Jumps().size();
        const double start = mScheduler.Now();
        // Set again for each walk, because the flag is cleared by the time a walk has finished, as
        // the last check in the loop shows.
        Manager().mFastForward = true;
        Manager().mMovement->Move(*Seat(0).mPiece, c.destination, false, {});
        Run();
        EXPECT_EQ(JumpedTiles(jumps), c.tiles) << c.from;
        for (const std::string& line : Log()) {
            EXPECT_EQ(line.find("SALARY"), std::string::npos) << c.from;
        }
        // Three tiles at a tenth of a second make 0.3 s, where the normal pace would need 0.9 s.
        // The tolerance absorbs rounding from adding up the steps.
        EXPECT_NEAR(mScheduler.Now() - start, 0.1 * static_cast<double>(c.tiles.size()), 1e-9) << c.from;
        EXPECT_TRUE(mView.Jumps().back().mFast);
        EXPECT_FALSE(Manager().mFastForward);
    }
}

TEST_F(TurnEngineTest, TheGoToJailCornerWalksBackToJailWithoutSalary) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 25);
    const std::size_t jumps = mView.Jumps().size();
    Roll(1, 4);
    std::vector<int> expected = {26, 27, 28, 29, 30};
    // After the five forward steps the piece goes back through 29 down to 10, twenty tiles, and
    // never touches tile 0, so no salary is due.
    for (int tile = 29; tile >= 10; --tile) {
        expected.push_back(tile);
    }
    EXPECT_EQ(JumpedTiles(jumps), expected);
    EXPECT_TRUE(Seat(0).mIsInJail);
    EXPECT_EQ(Seat(0).mPiece->mArea, PieceArea::Tile);
    EXPECT_EQ(Seat(0).mMoney, 1000);
    EXPECT_EQ(Log().back(), "Player1 got sent to the JAIL.");
    EXPECT_TRUE(Controls().mTurnComplete.IsShown());
}

// The roll of 5 from tile 25 reaches the corner that jails the seat. Its choices appear when its
// next turn starts, so seat 1 has to play in between.
TEST_F(TurnEngineTest, JailChoicesAtTheStartOfAJailedTurn) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 25);
    Roll(1, 4);
    EndTurn();
    PassTurn();
    ASSERT_EQ(Manager().mActiveID, 0);
    EXPECT_TRUE(Screen().IsOpen(Window::InJail));
    EXPECT_TRUE(Controls().mPay100FineButton.IsUsable());
    // The seat holds no card that frees it, so paying or rolling are the choices left.
    EXPECT_FALSE(Controls().mUseCardButton.IsUsable());
    EXPECT_TRUE(Controls().mRollForDouble.IsShown());
    EXPECT_EQ(Screen().CurrentTip(), Tip::MakeADecision);

    Manager().PayJail100Fine();
    Run();
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_EQ(Seat(0).mMoney, 900);
    // The prisoner's piece stands in the Tile area of the same tile; release moves it to the
    // visitors' area without changing its tile.
    EXPECT_EQ(Seat(0).mPiece->mArea, PieceArea::Visitors);
    EXPECT_FALSE(Screen().IsOpen(Window::InJail));
    EXPECT_EQ(Log().back(), "Player1 paid a fine of `100 to get out of JAIL.");
    // Paying does not use up the turn: the seat still rolls, and 10 + 3 = 13.
    Roll(1, 2);
    EXPECT_EQ(TileOf(0), 13);
}

TEST_F(TurnEngineTest, ThreeFailedRollsChargeTheFineAndMoveByTheThird) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 25);
    Roll(1, 4);
    // Two tries without a double keep the seat on tile 10 and raise its jail count to 1 and then
    // 2. Each failed try completes the turn.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EndTurn();
        PassTurn();
        Manager().RollForDouble();
        Roll(1, 2);
        EXPECT_TRUE(Seat(0).mIsInJail) << attempt;
        EXPECT_EQ(Seat(0).mWasInJailTurns, attempt);
        EXPECT_EQ(TileOf(0), 10);
        EXPECT_TRUE(Controls().mTurnComplete.IsShown());
    }
    EndTurn();
    PassTurn();
    // The third miss takes the fine of 100 and still counts as a move: 10 + 3 = 13. The balance of
    // 900 shows that it was charged once.
    Roll(1, 2);
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_EQ(TileOf(0), 13);
    EXPECT_EQ(Seat(0).mMoney, 900);
}

// The double frees the seat and moves it to 10 + 4 = 14, but unlike an ordinary double it earns no
// further roll. Once the site is bought, EndTurn passes play to seat 1.
TEST_F(TurnEngineTest, ADoubleFreesTheSeatWithoutAnotherRoll) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 25);
    Roll(1, 4);
    EndTurn();
    PassTurn();
    Manager().RollForDouble();
    Roll(2, 2);
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_EQ(Seat(0).mWasInJailTurns, 0);
    EXPECT_EQ(TileOf(0), 14);
    Manager().BuySite();
    Run();
    EndTurn();
    EXPECT_EQ(Manager().mActiveID, 1);
}

TEST_F(TurnEngineTest, TheChanceCardIsHandedInFirstWhenBothAreHeld) {
    Launch(Mode::LocalMultiplayer, 2);
    PlaceAt(0, 25);
    Roll(1, 4);
    Seat(0).mHasGetOutOfJailChanceCard = true;
    Seat(0).mHasGetOutOfJailCommunityChestCard = true;
    // The flags are set by hand instead of drawing the cards, so the card itself is marked as held
    // to agree with them.
    Cards().mGetOutOfJailChanceCard->mIsPlayerOwned = true;
    EndTurn();
    PassTurn();
    EXPECT_TRUE(Controls().mUseCardButton.IsUsable());
    Manager().UseJailFreeCard();
    Run();
    EXPECT_FALSE(Seat(0).mIsInJail);
    EXPECT_FALSE(Seat(0).mHasGetOutOfJailChanceCard);
    EXPECT_TRUE(Seat(0).mHasGetOutOfJailCommunityChestCard);
    // The used card goes to the end of the used Chance pile, while the Community Chest card stays
    // with the seat.
    EXPECT_EQ(Cards().mUsedChanceCards.back(), Cards().mGetOutOfJailChanceCard);
    EXPECT_EQ(Log().back(), "Player1 used a GET OUT OF JAIL FREE card (CHANCE).");
    EXPECT_EQ(NotificationCount(NotificationType::UseCard), 1);
}

TEST_F(TurnEngineTest, DebtAtTurnStartThenRepaidBySalesClearsIt) {
    Launch(Mode::LocalMultiplayer, 2);
    // This holding is what makes repaying possible later; the next test leaves it out and finds
    // the control unusable.
    Give(0, 39);
    Seat(0).mMoney = 150;
    // The tax of 200 is taken in full from 150, leaving the balance at -50 and the seat in debt.
    // The choice to repay comes at the start of its next turn.
    Roll(1, 3);  // income tax
    EXPECT_EQ(Seat(0).mMoney, -50);
    EXPECT_TRUE(Seat(0).mIsInDebt);
    EndTurn();
    PassTurn();
    ASSERT_EQ(Manager().mActiveID, 0);
    EXPECT_TRUE(Screen().IsOpen(Window::BankruptcyOrRepay));
    EXPECT_TRUE(Controls().mRepayDebt.IsUsable());
    EXPECT_TRUE(Controls().mDeclareBankruptcy.IsShown());
    EXPECT_FALSE(Screen().IsTradeControlUsable());

    // RepayDebt settles nothing by itself. It closes the window and leaves the seat to raise the
    // money, with the dice withheld until then.
    Manager().RepayDebt();
    Run();
    EXPECT_FALSE(Screen().IsOpen(Window::BankruptcyOrRepay));
    EXPECT_EQ(Screen().CurrentTip(), Tip::InDebt);
    EXPECT_FALSE(Screen().IsDiceControlShown());

    // 50 brings the balance to exactly 0, which is enough to clear the debt and give back the dice
    // and the trade control.
    Manager().CreditMoney(0, 50, false);
    EXPECT_FALSE(Seat(0).mIsInDebt);
    EXPECT_EQ(NotificationCount(NotificationType::PaidOffDebt), 1);
    EXPECT_TRUE(Screen().IsDiceControlShown());
    EXPECT_TRUE(Screen().IsTradeControlUsable());
}

TEST_F(TurnEngineTest, RepayIsUnusableWhenHoldingsCannotCoverTheDebt) {
    Launch(Mode::LocalMultiplayer, 2);
    Seat(0).mMoney = 150;
    Roll(1, 3);
    EndTurn();
    PassTurn();
    EXPECT_TRUE(Screen().IsOpen(Window::BankruptcyOrRepay));
    EXPECT_FALSE(Controls().mRepayDebt.IsUsable());
}

TEST_F(TurnEngineTest, WorkStillScheduledWhenTheSceneGoesIsDropped) {
    Launch(Mode::LocalMultiplayer, 2);
    Give(0, 1);
    TileAt(1).OnHouseBuilt({});
    // PlayRoll is used in place of Roll so that its steps are still waiting when the scene is
    // destroyed. Run must then reach idle without any of them touching the destroyed scene.
    Manager().PlayRoll(2, 4);
    mScene.reset();
    Run();
    EXPECT_TRUE(mScheduler.IsIdle());
}

TEST_F(TurnEngineTest, TheVantoraSkinWritesDollars) {
    // The skin is chosen before the launch. The same tax line carries a backtick before the amount
    // in the tests that do not choose this skin.
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    Launch(Mode::LocalMultiplayer, 2);
    Roll(1, 3);
    EXPECT_EQ(Log().back(), "Player1 paid $200 in INCOME TAX.");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
