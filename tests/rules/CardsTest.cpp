/*
 * Plays Chance and Community Chest cards through the real game manager and checks what each leaves
 * behind: log lines, money, tile, jail flags and the state of the turn. Most tests stack a deck,
 * place seat 0 three tiles short of a card tile and roll 1 and 2, then read the fixture's log,
 * seats, view and window state. Stacking and placing have to come before the roll, because the
 * draw happens while the roll plays out. The later tests cover completion signals, recorded calls
 * and the deck orders that an online master sends to other devices.
 */
#include <numeric>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "online/CallQueue.h"
#include "platform/DebugLog.h"
#include "ports/NetworkPort.h"
#include "rules/Piece.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Lines = std::vector<std::string>;

// How the turn stands once the card has been played out.
enum class Then { Done, BuyOffer, Decision };

// Seat 0 rolls from a start tile onto a Chance or Community Chest tile whose deck has a chosen card on top.
struct Landing {
    // Picks the deck to stack and the log line to expect, but not the tile. A Community Chest
    // landing must therefore also set mStart, since the default of 4 leads to Chance 7.
    bool mChance = true;
    int mCard = 0;
    int mStart = 4;  // 4 + 3 lands on Chance 7; 14 + 3 on Community Chest 17
};

// Shared steps for the card tests. LandAndDraw plays a landing and returns its log, Drew builds
// the log to compare it with, and ExpectTurnStands checks how the turn was left.
class CardsTest : public GameFixture {
protected:
    void Start(int seats = 2) { Launch(Game::GameMode::LocalMultiplayer, seats); }

    // The log entries written from the roll on. A roll of 1 and 2 is no double, so seat 0 keeps the turn.
    Lines LandAndDraw(const Landing& landing) {
        // Only the deck named by the landing is stacked, so a test can prepare the other deck
        // beforehand for cards that lead to a second draw.
        StackDeck(landing.mChance, {landing.mCard});
        PlaceAt(0, landing.mStart);
        const std::size_t before = Log().size();
        Roll(1, 2);
        const Lines log = Log();
        return Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end());
    }

    // Puts the roll and draw lines in front of the card's own lines, so a case lists only what the
    // card adds. An empty list gives just those two lines, which is what a card without effect
    // writes. The name is fixed to Player1, so it fits seat 0 only.
    static Lines Drew(bool chance, Lines lines) {
        lines.insert(lines.begin(), {"Player1 rolled a 3.", chance ? "Player1 drew a CHANCE card."
                                                                   : "Player1 drew a COMMUNITY CHEST card."});
        return lines;
    }

    // The three outcomes exclude each other through the turn-complete control, which is shown for
    // Done only. An open purchase or decision has to be settled before the turn can be ended.
    void ExpectTurnStands(Then then) {
        switch (then) {
            case Then::Done:
                EXPECT_TRUE(Controls().mTurnComplete.IsShown());
                EXPECT_FALSE(Manager().mIsDrawingCard);
                break;
            case Then::BuyOffer:
                EXPECT_TRUE(Screen().IsOpen(Window::ForSale));
                EXPECT_FALSE(Controls().mTurnComplete.IsShown());
                EXPECT_FALSE(Manager().mIsDrawingCard);
                break;
            case Then::Decision:
                EXPECT_TRUE(Screen().IsOpen(Window::PayOrTakeAChance));
                EXPECT_FALSE(Controls().mTurnComplete.IsShown());
                // The draw still counts as running while the fine card waits for an answer. It is
                // cleared once the choice has been played out, which the decision test checks
                // through Then::Done.
                EXPECT_TRUE(Manager().mIsDrawingCard);
                break;
        }
    }

    // The active seat takes the purchase its move offered, with the control of the tile's kind.
    void BuyTheOffer() {
        // Call this only while the purchase window is open. The tile is read from the manager
        // rather than from the landing, because a card may have moved the piece since the roll.
        switch (TileAt(Manager().mCurrentTileID).mTileType) {
            case Game::TileTypes::Station:
                Manager().BuyStation();
                break;
            case Game::TileTypes::ElectricCompany:
            case Game::TileTypes::Waterworks:
                Manager().BuyUtility();
                break;
            default:
                Manager().BuySite();
                break;
        }
        // Plays out what the purchase scheduled, so that the caller can end the turn straight
        // afterwards.
        Run();
    }

    // Two houses on one city and a hotel on another.
    void BuildTwoHousesAndAHotel() {
        Give(0, 6);
        Give(0, 8);
        SetBuildings(6, 2);
        // The hotel is given as four buildings plus the hotel flag. With these buildings card 3
        // costs 195 and card 4 costs 150, while card 3 costs 0 for a seat without any.
        SetBuildings(8, 4, true);
    }
};

TEST_F(CardsTest, EveryCardHasItsEffectAndLogLine) {
    struct Case {
        Landing mLanding;
        // Measured against the starting money after the roll has played out. Offers are left open
        // in this test, so a walk to an unowned tile shows 0 or just the salary.
        int mCashChange;
        int mEndTile;
        Lines mAfterDraw;
        Then mThen = Then::Done;
        bool mBuildings = false;
    };
    const std::string salary = "Player1 was paid SALARY of `200.";
    // Some cards appear twice to cover both sides of a rule. Card 1 from tile 4 walks from 7 to 15
    // and earns nothing, but from 33 it walks from 36 past Go to 15 and earns 200. Card 7 goes
    // from 7 back to 4 and pays 200 tax, or from 22 back to 19, which is for sale. Community Chest
    // card 14 goes back from 17 to 1 without salary.
    const Case cases[] = {
        {{true, 0}, 200, 0, {"<b>Player1 had to advance to GO.", salary}},
        {{true, 1}, 0, 15, {"<b>Player1 took a trip to HOWRAH STATION."}, Then::BuyOffer},
        {{true, 1, 33}, 200, 15, {"<b>Player1 took a trip to HOWRAH STATION.", salary}, Then::BuyOffer},
        {{true, 2}, 50, 7, {"<b>Player1 got paid `50 by the bank."}},
        {{true, 3}, 0, 7, {"<b>Player1 got assessed for STREET REPAIRS for a total of `0."}},
        {{true, 3},
         -195,
         7,
         {"<b>Player1 got assessed for STREET REPAIRS for a total of `195."},
         Then::Done,
         true},
        {{true, 4}, -150, 7, {"<b>Player1 had to make GENERAL REPAIRS for `150."}, Then::Done, true},
        {{true, 5}, 0, 24, {"<b>Player1 had to advance to JAIPUR."}, Then::BuyOffer},
        {{true, 6}, 100, 7, {"<b>Player1 won a crossword competition with a prize of `100."}},
        {{true, 7}, -200, 4, {"<b>Player1 had to go back three places.", "Player1 paid `200 in INCOME TAX."}},
        {{true, 7, 19}, 0, 19, {"<b>Player1 had to go back three places."}, Then::BuyOffer},
        {{true, 8}, 0, 10, {"<b>Player1 got sent to JAIL."}},
        {{true, 9}, -15, 7, {"<b>Player1 got fined `15 for SPEEDING."}},
        {{true, 10}, 0, 7, {"<b>Player1 got a GET OUT OF JAIL FREE card."}},
        {{true, 11}, -150, 7, {"<b>Player1 had to pay school fees of `150."}},
        {{true, 12}, 0, 39, {"<b>Player1 had advance to MUMBAI."}, Then::BuyOffer},
        {{true, 13}, 150, 7, {"<b>Player1 received `150 on a building loan maturity."}},
        {{true, 14}, -20, 7, {"<b>Player1 fined for `20 for drunk in charge."}},
        {{true, 15}, 0, 11, {"<b>Player1 had to advance to LUDHIANA."}, Then::BuyOffer},
        {{false, 0, 14}, 200, 17, {"<b>Player1 received `200 because of a Bank error."}},
        {{false, 1, 14}, 10, 17, {"<b>Player1 received `10 for Birthday celebrations from each player."}},
        {{false, 2, 14}, 0, 17, {"<b>Player1 has to pay a `10 FINE or TAKE A CHANCE."}, Then::Decision},
        {{false, 3, 14}, 10, 17, {"<b>Player1 won `10 by finishing second in a Beauty Contest."}},
        {{false, 4, 14}, 200, 0, {"<b>Player1 had to advance to GO.", salary}},
        {{false, 5, 14}, -50, 17, {"<b>Player1 had to pay insurance premium of `50."}},
        {{false, 6, 14}, -100, 17, {"<b>Player1 had to pay the hospital `100."}},
        {{false, 7, 14}, -50, 17, {"<b>Player1 had to pay the doctor `50."}},
        {{false, 8, 14}, 100, 17, {"<b>Player1 inherited `100."}},
        {{false, 9, 14}, 50, 17, {"<b>Player1 received `50 from sale of Stock."}},
        {{false, 10, 14}, 25, 17, {"<b>Player1 received interest of `25."}},
        {{false, 11, 14}, 0, 17, {"<b>Player1 got a GET OUT OF JAIL FREE card."}},
        {{false, 12, 14}, 20, 17, {"<b>Player1 received an Income Tax refund of `20."}},
        {{false, 13, 14}, 0, 10, {"<b>Player1 got sent to JAIL."}},
        {{false, 14, 14}, 0, 1, {"<b>Player1 had to go back to GUWAHATI."}, Then::BuyOffer},
        {{false, 15, 14}, 100, 17, {"<b>Player1 received `100 on Annuity Maturity."}},
    };
    for (const Case& c : cases) {
        const Landing& landing = c.mLanding;
        SCOPED_TRACE((landing.mChance ? "Chance " : "Community Chest ") + std::to_string(landing.mCard) +
                     " from tile " + std::to_string(landing.mStart));
        // A new match for each case keeps money, flags and buildings of one card from leaking into
        // the next.
        Start();
        if (c.mBuildings) {
            BuildTwoHousesAndAHotel();
        }
        const Lines written = LandAndDraw(landing);
        EXPECT_EQ(mView.DrawnCards().back(), std::make_pair(landing.mChance, landing.mCard));
        EXPECT_EQ(written, Drew(landing.mChance, c.mAfterDraw));
        EXPECT_EQ(Seat(0).mMoney - Game::kStartingMoney, c.mCashChange);
        EXPECT_EQ(Seat(0).mPiece->GetTileID(), c.mEndTile);
        // The jail flag and both jail card flags are checked for every case, so a card that
        // wrongly sets one of them fails too. The two decks number these cards differently: jail
        // is 8 and 13, the free card 10 and 11.
        const bool jail = landing.mChance ? landing.mCard == 8 : landing.mCard == 13;
        EXPECT_EQ(Seat(0).mIsInJail, jail);
        EXPECT_EQ(Seat(0).mHasGetOutOfJailChanceCard, landing.mChance && landing.mCard == 10);
        EXPECT_EQ(Seat(0).mHasGetOutOfJailCommunityChestCard, !landing.mChance && landing.mCard == 11);
        ExpectTurnStands(c.mThen);
    }
}

TEST_F(CardsTest, MovingCardsNameTheirDestinationInTheVantoraSkin) {
    const std::pair<Landing, std::string> cases[] = {
        {{true, 1}, "<b>Player1 took a trip to BRASSHAVEN STATION."},
        {{true, 5}, "<b>Player1 had to advance to LAMPLIGHTER SQUARE."},
        {{true, 12}, "<b>Player1 had advance to OPALCREST HEIGHTS."},
        {{true, 15}, "<b>Player1 had to advance to LARKSPIRE PARADE."},
        {{false, 14, 14}, "<b>Player1 had to go back to COBBLEWICK ROAD."},
    };
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    for (const auto& [landing, line] : cases) {
        SCOPED_TRACE(line);
        Start();
        const Lines written = LandAndDraw(landing);
        // Entries 0 and 1 are the roll and the draw, so the card's own line is entry 2. The
        // assertion stops the test before a short log is indexed past its end.
        ASSERT_GE(written.size(), 3u);
        EXPECT_EQ(written[2], line);
    }
}

TEST_F(CardsTest, BirthdayCollectsFromEverySeatStillInTheGame) {
    Start(4);
    // Seat 2 neither pays nor counts. Seat 0 gets 10 from each of seats 1 and 3, going from 1000
    // to 1020, and both payers drop to 990.
    Seat(2).mIsBankrupt = true;
    const Lines written = LandAndDraw({false, 1, 14});
    EXPECT_EQ(written, Drew(false, {"<b>Player1 received `10 for Birthday celebrations from each player."}));
    EXPECT_EQ(Seat(0).mMoney, 1020);
    EXPECT_EQ(Seat(1).mMoney, 990);
    EXPECT_EQ(Seat(2).mMoney, 1000);
    EXPECT_EQ(Seat(3).mMoney, 990);
    // The money shown on a payer's tab has to follow too, not just the seat's own balance.
    EXPECT_EQ(mView.ShownMoney(3), 990);
}

TEST_F(CardsTest, GoingBackOntoCommunityChestDrawsThatCardInTheSameTurn) {
    Start();
    // One roll draws from both decks here: 33 + 3 lands on Chance 36, card 7 goes back to
    // Community Chest 33, and card 3 there pays 10.
    StackDeck(false, {3});
    const Lines written = LandAndDraw({true, 7, 33});
    EXPECT_EQ(written,
              Drew(true, {"<b>Player1 had to go back three places.", "Player1 drew a COMMUNITY CHEST card.",
                          "<b>Player1 won `10 by finishing second in a Beauty Contest."}));
    EXPECT_EQ(Seat(0).mPiece->GetTileID(), 33);
    EXPECT_EQ(Seat(0).mMoney, 1010);
    ExpectTurnStands(Then::Done);
    // Ending the turn shows that the nested draw left nothing open that would hold the game at
    // seat 0.
    EndTurn();
    EXPECT_EQ(Manager().GetActiveID(), 1);
}

TEST_F(CardsTest, EmptyDeckRefillsInDrawnOrderWithoutTheHeldJailCard) {
    Start();
    const std::vector<int> order = {2, 6, 10, 13, 9, 14, 11, 3, 4, 0, 1, 5, 7, 8, 12, 15};
    // Puts the deck back in file order, where a card's position equals its ID, so the list applied
    // below can be read as card IDs.
    ASSERT_TRUE(Cards().InitChanceCards().IsOk());
    std::vector<int> identity(16);
    std::iota(identity.begin(), identity.end(), 0);
    // The first list is for Community Chest and the second for Chance. The identity list leaves
    // the Community Chest order as it is.
    Manager().SendShuffleLists(identity, order);
    ASSERT_EQ(Cards().ChanceOrder(), order);

    for (int card : order) {
        const int seat = Manager().GetActiveID();
        // Card 8 jails the seat that draws it, so the flag is cleared before each roll to let that
        // seat move by the dice again.
        Seat(seat).mIsInJail = false;
        // 19 + 3 lands on Chance 22. The seat is placed anew for each draw because earlier cards
        // have moved it.
        PlaceAt(seat, 19);
        Roll(1, 2);
        ASSERT_EQ(mView.DrawnCards().back(), std::make_pair(true, card));
        if (Screen().IsOpen(Window::ForSale)) {
            BuyTheOffer();
        }
        EndTurn();
    }
    // All sixteen cards are drawn and the deck stays empty until the next landing. The refill
    // happens at that draw, not when the last card leaves.
    EXPECT_TRUE(Cards().mChanceCards.empty());
    EXPECT_TRUE(Cards().mGetOutOfJailChanceCard->mIsPlayerOwned);

    const int seat = Manager().GetActiveID();
    Seat(seat).mIsInJail = false;
    PlaceAt(seat, 19);
    // PlayRoll starts the move without running it to the end, so the refilled deck can be seen
    // before its first card is taken off.
    Manager().PlayRoll(1, 2);
    // Landed and shown, but the two seconds before the draw have not passed yet.
    mScheduler.RunUntilIdle(1.5);
    std::vector<int> refilled = order;
    // Card 10 is held by a seat, so fifteen of the sixteen cards come back, in the order they were
    // drawn.
    std::erase(refilled, 10);
    EXPECT_EQ(Cards().ChanceOrder(), refilled);
    EXPECT_TRUE(Cards().mUsedChanceCards.empty());
    EXPECT_EQ(mView.DrawnCards().back(), std::make_pair(true, 2));
    Run();
    // Playing out the shown card 2 takes it off the deck, leaving 14 of the 15.
    EXPECT_EQ(Cards().mChanceCards.size(), 14u);
}

TEST_F(CardsTest, FineCardWithLessThanTheFineOnlyLetsTheSeatTakeAChance) {
    Start();
    // Set before the landing, so the decision opens with 5 against a fine of 10. The pay button
    // stays visible but cannot be used, leaving the chance as the only way on.
    Seat(0).mMoney = 5;
    LandAndDraw({false, 2, 14});
    ExpectTurnStands(Then::Decision);
    EXPECT_TRUE(Controls().mPayFineButton.IsShown());
    EXPECT_FALSE(Controls().mPayFineButton.IsUsable());
    EXPECT_TRUE(Controls().mTakeAChance.IsShown());
    EXPECT_TRUE(Controls().mTakeAChance.IsUsable());
}

TEST_F(CardsTest, FineCardDecisionPlaysOutAndEndsTheMove) {
    struct Case {
        const char* mWhat;
        bool mTake;
        int mChanceTop;
        Lines mAfterDecision;
        int mCashChange;
        int mEndTile;
        // The last call the manager recorded: the name of the action and the deciding seat,
        // separated by a comma.
        std::string mCall;
    };
    // The paying case puts the Chance card worth 50 on top, so a change of exactly -10 also shows
    // that no Chance card was played. The walk to Go ends on tile 0 with the 200 salary and no
    // fine.
    const Case cases[] = {
        {"pay", false, 2, {"Player1 choose to pay the `10 FINE."}, -10, 17, "OnPayCC10Fine,0"},
        {"take a money card",
         true,
         13,
         {"Player1 took a CHANCE card.", "<b>Player1 received `150 on a building loan maturity."},
         150,
         17,
         "OnTakeAChance,0"},
        {"take a walk to Go",
         true,
         0,
         {"Player1 took a CHANCE card.", "<b>Player1 had to advance to GO.",
          "Player1 was paid SALARY of `200."},
         200,
         0,
         "OnTakeAChance,0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Start();
        // LandAndDraw stacks only Community Chest here, so the Chance card that TakeAChance will
        // draw is prepared separately.
        StackDeck(true, {c.mChanceTop});
        LandAndDraw({false, 2, 14});
        ASSERT_TRUE(Screen().IsOpen(Window::PayOrTakeAChance));
        // Measured after the landing, so the roll, the draw and the fine card's own line are left
        // out of the comparison.
        const std::size_t before = Log().size();
        if (c.mTake) {
            Manager().TakeAChance();
        } else {
            Manager().PayCC10Fine();
        }
        Run();
        const Lines log = Log();
        EXPECT_EQ(Lines(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()), c.mAfterDecision);
        EXPECT_EQ(Seat(0).mMoney - Game::kStartingMoney, c.mCashChange);
        EXPECT_EQ(Seat(0).mPiece->GetTileID(), c.mEndTile);
        EXPECT_EQ(Manager().RecordedCalls().back(), c.mCall);
        EXPECT_FALSE(Screen().IsOpen(Window::PayOrTakeAChance));
        EXPECT_FALSE(Controls().mPayFineButton.IsShown());
        EXPECT_FALSE(Controls().mTakeAChance.IsShown());
        if (c.mTake) {
            EXPECT_EQ(mView.DrawnCards().back(), std::make_pair(true, c.mChanceTop));
        }
        ExpectTurnStands(Then::Done);
    }
}

TEST_F(CardsTest, CardsWithoutEffectCompleteTheTurnSilently) {
    Start();
    // Marks the card as already held although it is still drawn from the deck. Drawing it must
    // neither give it to the seat nor write a line, yet the turn still has to complete.
    Cards().mGetOutOfJailChanceCard->mIsPlayerOwned = true;
    EXPECT_EQ(LandAndDraw({true, 10}), Drew(true, {}));
    EXPECT_FALSE(Seat(0).mHasGetOutOfJailChanceCard);
    ExpectTurnStands(Then::Done);
    EndTurn();

    // IDs run from 0 to 15, so 16 matches no card. The front of the list is the next card drawn.
    Cards().mChanceCards.front()->mCardID = 16;
    const int seat = Manager().GetActiveID();
    PlaceAt(seat, 4);
    const std::size_t before = Log().size();
    Roll(1, 2);
    // Just the roll and the draw are logged. LandAndDraw and Drew cannot be used here, because the
    // turn has passed on from seat 0.
    EXPECT_EQ(Log().size(), before + 2);
    EXPECT_EQ(Seat(seat).mMoney, Game::kStartingMoney);
    EXPECT_EQ(Seat(seat).mPiece->GetTileID(), 7);
    ExpectTurnStands(Then::Done);
}

// Online the call queue starts the next action only when the running one signals its completion, so a
// landing must signal it exactly once, when the card and any walk it started have been played out.
TEST_F(CardsTest, LandingSignalsItsCompletionOnceTheCardHasPlayedOut) {
    struct Case {
        const char* mWhat;
        bool mChance;
        int mCard;
        int mTile;
        int mEndTile;
    };
    const Case cases[] = {
        {"money", true, 2, 7, 7},
        {"walk to a city", true, 15, 7, 11},
        {"walk onto a chest", true, 7, 36, 33},
        {"jail", false, 13, 17, 10},
        {"fine or chance", false, 2, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mWhat);
        Start();
        StackDeck(c.mChance, {c.mCard});
        // For a Community Chest case this stacks the same card again. For a Chance case it
        // prepares card 3, which the walk from 36 back to 33 draws.
        StackDeck(false, {c.mChance ? 3 : c.mCard});
        PlaceAt(0, c.mTile);
        Piece& piece = *Seat(0).mPiece;
        std::vector<int> signalledOn;
        // Notes the piece's tile at each signal, so one comparison checks both count and moment. A
        // signal sent before the walk would record 36 instead of 33, and a second signal would add
        // an entry. The fine card signals on 17 while its choice is still open.
        Manager().OnLandedOnCardTile(piece, c.mChance, [&] { signalledOn.push_back(piece.GetTileID()); });
        Run();
        EXPECT_EQ(signalledOn, std::vector<int>{c.mEndTile});
    }
}

TEST_F(CardsTest, FineCardDecisionsRunThroughTheQueueToTheirEnd) {
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "take a chance" : "pay");
        Start();
        StackDeck(true, {0});
        LandAndDraw({false, 2, 14});
        int finished = 0;
        // Set after the landing, so only the decision's own call is counted. The tile check inside
        // runs at the moment of the signal: with a chance taken, the piece must already have
        // reached Go.
        mScene->Network().SetOnCallFinished([&] {
            ++finished;
            EXPECT_EQ(Seat(0).mPiece->GetTileID(), take ? 0 : 17);
        });
        if (take) {
            Manager().TakeAChance();
        } else {
            Manager().PayCC10Fine();
        }
        Run();
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(Manager().RecordedCalls().back(), take ? "OnTakeAChance,0" : "OnPayCC10Fine,0");
    }
}

// Reads numbers separated by whitespace until one cannot be read, so "3 0 12" gives 3, 0 and 12,
// and an empty text gives an empty list.
std::vector<int> ParseOrder(const std::string& text) {
    std::vector<int> order;
    std::istringstream in(text);
    for (int card = 0; in >> card;) {
        order.push_back(card);
    }
    return order;
}

TEST_F(CardsTest, OnlyAnOnlineMasterSendsTheDeckOrders) {
    struct Case {
        bool mOnline;
        bool mMaster;
        bool mSends;
    };
    for (const Case& c : {Case{true, true, true}, Case{true, false, false}, Case{false, true, false}}) {
        SCOPED_TRACE(std::string(c.mOnline ? "online" : "offline") + (c.mMaster ? " master" : " other"));
        Start();
        FakeRoom network(c.mMaster);
        Manager().mPorts.mNetwork = &network;
        if (c.mOnline) {
            Manager().SetGameMode(Game::GameMode::OnlineMultiplayer);
        }
        Manager().SendShuffleListsSyntax();
        EXPECT_EQ(network.mSent.size(), c.mSends ? 1u : 0u);
        // The room lives only for this pass of the loop, so the manager must let go of it before
        // it is destroyed.
        Manager().mPorts.mNetwork = nullptr;
    }
}

TEST_F(CardsTest, ReceivedOrdersRebuildTheMastersDecksCardForCard) {
    Start();
    FakeRoom network(true);
    Manager().mPorts.mNetwork = &network;
    Manager().SetGameMode(Game::GameMode::OnlineMultiplayer);
    Manager().SendShuffleListsSyntax();
    Manager().mPorts.mNetwork = nullptr;
    ASSERT_EQ(network.mSent.size(), 1u);

    const std::string& call = network.mSent.front();
    const std::size_t first = call.find(',');
    const std::size_t second = call.find(',', first + 1);
    // This one check covers both commas. If the first is missing, first + 1 wraps round to 0, and
    // the second search finds nothing either.
    ASSERT_NE(second, std::string::npos) << call;
    EXPECT_EQ(call.substr(0, first), "SendShuffleLists");
    // The part between the commas is the Community Chest order and the rest is the Chance order.
    // The name has 16 characters, so the first comma is at 16 and the list starts at 17.
    const std::vector<int> chest = ParseOrder(call.substr(first + 1, second - first - 1));
    const std::vector<int> chance = ParseOrder(call.substr(second + 1));
    EXPECT_EQ(chest, Cards().CommunityChestOrder());
    EXPECT_EQ(chance, Cards().ChanceOrder());
    std::vector<int> fileOrder(16);
    std::iota(fileOrder.begin(), fileOrder.end(), 0);
    // With an unshuffled master the receiver's deck would match even if the received list were
    // ignored.
    ASSERT_NE(chance, fileOrder) << "the master's deck should be shuffled";

    // A device that does not shuffle keeps the file order until the master's order arrives.
    GameSettings settings;
    settings.mSeed = 99;
    GameScene receiver(*mResources, mScheduler, mView.AsPorts(), settings);
    ASSERT_TRUE(receiver.LoadGameData().IsOk());
    // Both decks must be filled before the lists arrive, since a list only rearranges the cards
    // already there.
    ASSERT_TRUE(receiver.Cards().InitChanceCards().IsOk());
    ASSERT_TRUE(receiver.Cards().InitCommunityChestCards().IsOk());
    receiver.Manager().SendShuffleLists(chest, chance);

    // The two scenes have their own card objects, so contents are compared instead of pointers.
    // The size assertion leaves the lambda before the loop could run past the shorter deck.
    const auto expectSameDeck = [](const std::vector<Card*>& master, const std::vector<Card*>& copy) {
        ASSERT_EQ(master.size(), copy.size());
        for (std::size_t k = 0; k < master.size(); ++k) {
            EXPECT_EQ(master[k]->mCardID, copy[k]->mCardID) << k;
            EXPECT_EQ(master[k]->mDescription, copy[k]->mDescription) << k;
        }
    };
    expectSameDeck(Cards().mChanceCards, receiver.Cards().mChanceCards);
    expectSameDeck(Cards().mCommunityChestCards, receiver.Cards().mCommunityChestCards);
    // The separate pointers to the jail cards must still name the right cards after the
    // reordering, because ownership is tracked through them.
    EXPECT_EQ(receiver.Cards().mGetOutOfJailChanceCard->mCardID, 10);
    EXPECT_EQ(receiver.Cards().mGetOutOfJailCommunityChestCard->mCardID, 11);
}

// Collects the debug log for the duration of a test, with the card category switched on.
class CapturedDebugLog {
public:
    // The earlier setting is saved in the initializer, before the body switches the category on,
    // so the destructor can put it back.
    CapturedDebugLog() : mWasEnabled(Platform::DebugLog::IsEnabled(Platform::LogCategory::SpecialCards)) {
        Platform::DebugLog::SetEnabled(Platform::LogCategory::SpecialCards, true);
        Platform::DebugLog::SetSink([this](Platform::LogCategory category, std::string_view message) {
            // The message is a view that does not own its text, so a copy is kept for reading
            // after the call.
            mWritten.emplace_back(category, std::string(message));
        });
    }
    ~CapturedDebugLog() {
        // The sink holds a pointer to this object, so it is removed before the object and its list
        // go away.
        Platform::DebugLog::SetSink({});
        Platform::DebugLog::SetEnabled(Platform::LogCategory::SpecialCards, mWasEnabled);
    }
    // A copy would not be the object the sink writes to, and its destructor would remove the sink
    // while the first one still needed it.
    CapturedDebugLog(const CapturedDebugLog&) = delete;
    CapturedDebugLog& operator=(const CapturedDebugLog&) = delete;

    std::vector<std::pair<Platform::LogCategory, std::string>> mWritten;

private:
    bool mWasEnabled;
};

TEST_F(CardsTest, BadOrderListIsRefusedAndLeavesItsDeck) {
    CapturedDebugLog debugLog;
    auto& written = debugLog.mWritten;

    std::vector<int> reversed(16);
    // Counting up from the back gives 15 down to 0, a valid list that visibly changes a deck.
    std::iota(reversed.rbegin(), reversed.rend(), 0);
    std::vector<int> repeated = reversed;
    // Entry 3 changes from 12 to 11, so 11 appears twice and 12 is missing while the length stays
    // 16.
    repeated[3] = repeated[4];
    std::vector<int> outOfRange = reversed;
    // The valid positions are 0 to 15, so this is the first value past the end.
    outOfRange[0] = 16;
    std::vector<int> negative = reversed;
    negative[0] = -1;
    const std::vector<int> tooShort(reversed.begin(), reversed.end() - 1);
    const std::vector<int> tooLong = [&] {
        std::vector<int> list = reversed;
        // Seventeen entries, with every position present and 0 given twice.
        list.push_back(0);
        return list;
    }();
    for (const std::vector<int>& bad : {repeated, outOfRange, negative, tooShort, tooLong}) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        Start();
        const std::vector<int> chest = Cards().CommunityChestOrder();
        const std::vector<int> chance = Cards().ChanceOrder();
        // Drops whatever starting the match logged, so the count below covers the refused list
        // alone.
        written.clear();
        // A good Community Chest list travels with a bad Chance list, which shows that each is
        // judged by itself: the first deck is rearranged, the second keeps its order.
        Manager().SendShuffleLists(reversed, bad);
        // The list gives positions in the current deck, so the reversed list turns round whatever
        // order the deck had, rather than sorting it by card ID.
        std::vector<int> chestReversed(chest.rbegin(), chest.rend());
        EXPECT_EQ(Cards().CommunityChestOrder(), chestReversed);
        EXPECT_EQ(Cards().ChanceOrder(), chance);
        ASSERT_EQ(written.size(), 1u);
        EXPECT_EQ(written[0].first, Platform::LogCategory::SpecialCards);
        // The single message has to name the deck whose list was refused.
        EXPECT_NE(written[0].second.find("Chance"), std::string::npos) << written[0].second;
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
