/*
 * Checks that a device which is not the room's master holds incoming calls against the rules
 * before it runs them. Calls are text lines handed to the CallQueue as if the room had sent them;
 * one that the rules forbid ends up in the queue's dropped list with a reason. Accepted and
 * Refused read that list before and after a call, and Refused also compares the whole game state.
 * Tests first arrange a position, partly by setting fields directly and partly with accepted
 * calls, and call SetUp again whenever they need a fresh match.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "dealings/TradeController.h"
#include "online/CallQueue.h"
#include "scene/GameState.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// A room in which this device is not the master: every call comes in from the room; what it sends is
// counted and goes nowhere.
class ListeningRoom final : public RoomTransport {
public:
    bool IsMasterClient() const override { return false; }
    void SendCall(const WireCall&, bool) override { ++mSent; }
    std::optional<std::string> MemberName(int) const override { return std::nullopt; }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override {}
    void SetOfflineMode() override {}

    // Keeps counting when SetUp builds a new scene, because the room object stays the same.
    // Compare it with an earlier reading, not with zero.
    int mSent = 0;
};

// Tiles used: Brown 1 (mortgage 35, redeem 38) and 3, Cyan 6; tile 30 sends a piece to jail.
// Seat 1's device in an online game of three; seat 0 plays first.
class CallChecksTest : public GameFixture {
public:
    // Also called by the tests themselves to replace the scene with a new match. The player count
    // and this device's seat are set before OnlineMatchFound starts the match. Timers are off, so
    // a time-out comes from the call a test sends and not from a slow run.
    void SetUp() override {
        GameFixture::SetUp();
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = 5;
        settings.mTimersEnabled = false;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings, &mRoom);
        Manager().mPlayerCount = 3;
        Manager().SetPlayerID(1);
        ASSERT_TRUE(Manager().OnlineMatchFound().IsOk());
        Run();
    }
    CallQueue& Network() { return mScene->Network(); }
    // Queues the call and lets the scene run, so that the call has been executed or dropped by the
    // time the callers look at the counts.
    void Receive(const std::string& call) {
        Network().OnNetworkCallQueue(call);
        Run();
    }
    // Runs a call that the rules must accept.
    void Accepted(const std::string& call) {
        const std::size_t dropped = Network().DroppedCalls().size();
        Receive(call);
        // The message after the assertion is evaluated on failure alone, so back() is not called
        // on an empty list when nothing was dropped.
        ASSERT_EQ(Network().DroppedCalls().size(), dropped) << call << ": " << Network().DropReasons().back();
    }
    // The call is dropped for a reason that says `why`, and the shared state is as it was.
    void Refused(const std::string& call, const std::string& why) {
        // The state is copied before the call and compared as text afterwards, which catches a
        // call that changes something and is dropped halfway.
        const nlohmann::json before = GameStateJson(Manager());
        const std::size_t dropped = Network().DroppedCalls().size();
        Receive(call);
        ASSERT_EQ(Network().DroppedCalls().size(), dropped + 1) << call << " ran";
        EXPECT_EQ(Network().DroppedCalls().back(), call);
        EXPECT_NE(Network().DropReasons().back().find(why), std::string::npos)
            << call << " was refused because " << Network().DropReasons().back();
        EXPECT_EQ(GameStateJson(Manager()).dump(), before.dump()) << call;
    }
    // Sets the state on the card directly. No call is sent and no mortgage money is paid, so the
    // seat's cash stays as arranged.
    void Mortgage(int tile) { CardAt(tile).SetCardState(Game::CardState::InMortgage); }
    // Takes the building price from the loaded board, so a refusal comes from the position and not
    // from a wrong price in the call.
    std::string BuildCall(int tile) {
        const int price = Manager().GetProperty(tile).mConstruction;
        return "OnBuildHousesAndHotel," + std::to_string(tile) + "," + std::to_string(price) + "," +
               std::to_string(price) + ",1,False,0";
    }

    ListeningRoom mRoom;
};

// One position and the call it must refuse. An empty call stands for building on tile 3, whose
// text needs the running match.
struct RefusedCase {
    const char* what;
    std::function<void(CallChecksTest&)> arrange;
    std::string call;
    std::string why;
};

TEST_F(CallChecksTest, CallsTheRulesForbidAreRefusedWithTheirReasonAndChangeNothing) {
    // Seat 0's bid of 500 makes 501 the least next bid, so both 1 and 500 must fail.
    const auto auctionWithBid500 = [](CallChecksTest& t) {
        t.Accepted("OnRollDice,1,2,False");
        t.Accepted("OnAuctionSite,3,0");
        t.Accepted("OnBid,500,0");
    };
    // Seat 0 owns both Brown tiles and offers tile 1 to seat 1 for tile 6. The offer stays open,
    // which blocks tile 1 itself and also building on tile 3 of the same group.
    const auto brownOnOffer = [](CallChecksTest& t) {
        t.Give(0, 1);
        t.Give(0, 3);
        t.Give(1, 6);
        t.Accepted("OnLoadTrade,0,6,0,1,1,0");
    };
    // With two of three seats bankrupt one is left, and the game counts as over. Tile 1 is still
    // seat 0's, so ownership is not the reason for the refusal.
    const auto onlySeat0Left = [](CallChecksTest& t) {
        t.Give(0, 1);
        t.Seat(1).mIsBankrupt = true;
        t.Seat(2).mIsBankrupt = true;
    };
    // Seat 0 gives tile 6 to seat 2 and receives tile 1 with its mortgage. It now has to settle
    // that card once, by paying 3 to keep it mortgaged or 38 to redeem it.
    const auto received1Mortgaged = [](CallChecksTest& t) {
        t.Give(2, 1);
        t.Mortgage(1);
        t.Give(0, 6);
        t.Accepted("OnLoadTrade,0,1,0,2,6,0");
        t.Accepted("OnAcceptTrade,1,0,0,6,0,2");
    };
    // Where money is the reason, the seat is just short: 99 for a fine of 100, 37 for a redemption
    // of 38. In the trade, seat 0 could pay its 500 when it made the offer and has 100 left when
    // it is accepted, so the cash must be checked again at that point.
    const std::vector<RefusedCase> cases = {
        {"a fine paid into debt",
         [](CallChecksTest& t) {
             t.Seat(0).mIsInJail = true;
             t.Seat(0).mMoney = 99;
         },
         "OnPayJail100Fine,0", "cannot pay the fine of 100"},
        {"a first bid of nothing",
         [](CallChecksTest& t) {
             t.Accepted("OnRollDice,1,2,False");
             t.Accepted("OnAuctionSite,3,0");
         },
         "OnBid,0,0", "below the least bid of 1"},
        {"a bid below the highest", auctionWithBid500, "OnBid,1,1", "below the least bid of 501"},
        {"a bid equal to the highest", auctionWithBid500, "OnBid,500,1", "below the least bid of 501"},
        {"a card on offer mortgaged", brownOnOffer, "OnMortgageCard,1,0", "tile 1 is on offer"},
        {"a house beside a card on offer", brownOnOffer, "", "tile 1 of the group of tile 3 is on offer"},
        {"a second offer over an open one", brownOnOffer, "OnLoadTrade,0,,10,2,3,0", "awaits its answer"},
        {"an acceptance the offerer can no longer pay",
         [](CallChecksTest& t) {
             t.Give(1, 6);
             t.Accepted("OnLoadTrade,0,6,500,1,,0");
             t.Seat(0).mMoney = 100;
         },
         "OnAcceptTrade,6,500,0,,0,1", "seat 0 cannot give 500"},
        {"a mortgage after the game has ended", [&](CallChecksTest& t) { onlySeat0Left(t); },
         "OnMortgageCard,1,0", "the game is not running"},
        {"a redeem after the game has ended",
         [&](CallChecksTest& t) {
             onlySeat0Left(t);
             t.Mortgage(1);
         },
         "OnRedeemCard,1,0", "the game is not running"},
        {"a keep after the game has ended",
         [&](CallChecksTest& t) {
             received1Mortgaged(t);
             t.Seat(1).mIsBankrupt = true;
             t.Seat(2).mIsBankrupt = true;
         },
         "OnKeepSitesMortgaged,0,3,1", "the game is not running"},
        {"a keep of a card no trade brought",
         [](CallChecksTest& t) {
             t.Give(0, 1);
             t.Mortgage(1);
         },
         "OnKeepSitesMortgaged,0,3,1", "no traded mortgaged card that seat 0 has to settle"},
        {"a redeem-all by a seat that did not receive the card", received1Mortgaged,
         "OnRedeemAllMortgagedSites,2,38,1", "no traded mortgaged card that seat 2 has to settle"},
        {"a second settlement of the same cards",
         [&](CallChecksTest& t) {
             received1Mortgaged(t);
             t.Accepted("OnKeepSitesMortgaged,0,3,1");
         },
         "OnRedeemAllMortgagedSites,0,38,1", "no traded mortgaged card that seat 0 has to settle"},
        {"a redeem-all paid into debt",
         [&](CallChecksTest& t) {
             received1Mortgaged(t);
             t.Seat(0).mMoney = 37;
         },
         "OnRedeemAllMortgagedSites,0,38,1", "seat 0 cannot pay 38"},
    };
    for (const RefusedCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a new match; an open offer or a bankrupt seat from the case
        // before would change the reason for the refusal.
        SetUp();
        c.arrange(*this);
        Refused(c.call.empty() ? BuildCall(3) : c.call, c.why);
    }
}

// What the refusals above leave allowed: the fine and the keep fee at the edge, and bids that top the last.
TEST_F(CallChecksTest, TheSameCallsPassWhereTheRulesAllowThem) {
    // Exactly 100 is enough for the fine and leaves 0, one above the refused 99.
    Seat(0).mIsInJail = true;
    Seat(0).mMoney = 100;
    Accepted("OnPayJail100Fine,0");
    EXPECT_EQ(Seat(0).mMoney, 0);
    EXPECT_FALSE(Seat(0).mIsInJail);

    SetUp();
    // A first bid of 1 is the least allowed, and 2 tops it by the least step.
    Accepted("OnRollDice,1,2,False");
    Accepted("OnAuctionSite,3,0");
    Accepted("OnBid,1,0");
    Accepted("OnBid,2,1");
    EXPECT_EQ(Manager().mAuctionHouse->GetHighestAmount(), 2);

    // The fee for keeping them is due whatever the cash: it is the choice that is always left.
    SetUp();
    // Seat 0 buys the mortgaged tile 1 from seat 2 for 5 in cash. With 1 left, the fee of 3 takes
    // it to -2, whereas redeeming is refused when the cash does not cover it.
    Give(2, 1);
    Mortgage(1);
    Accepted("OnLoadTrade,0,1,5,2,,0");
    Accepted("OnAcceptTrade,1,5,0,,0,2");
    Seat(0).mMoney = 1;
    Accepted("OnKeepSitesMortgaged,0,3,1");
    EXPECT_EQ(Seat(0).mMoney, -2);
}

// The end of a turn and a time-out carry a skip-the-double flag; the jailing double decides it, not the call.
TEST_F(CallChecksTest, ASeatJailedOnADoublePassesTheTurnWhateverTheCallSays) {
    for (const std::string endOfTurn : {"OnEndTurn,False,False", "OnTimeOut,False,False,0"}) {
        SCOPED_TRACE(endOfTurn);
        SetUp();
        // From tile 26 a double of 2 leads to 26 + 4 = 30, the tile that sends the piece to jail.
        // A double normally earns another roll, but here the turn must go to seat 1.
        PlaceAt(0, 26);
        Accepted("OnRollDice,2,2,True");
        ASSERT_TRUE(Seat(0).mIsInJail);
        Accepted(endOfTurn);
        EXPECT_EQ(Manager().mActiveID, 1);
        EXPECT_TRUE(Seat(0).mIsInJail);
    }
}

// An open offer whose offerer is out, or whose turn has ended, is void on every device: nothing moves.
TEST_F(CallChecksTest, AnOfferLapsesWhenItsOffererIsOutOrItsTurnEnds) {
    struct Case {
        const char* what;
        int earlierTimeOuts;
        std::string call;
        std::string why;
    };
    // The last two cases send the same call and differ in the earlier time-outs alone. With two
    // before it, this one is the third and removes seat 0; with none, seat 0 stays in the game and
    // the late acceptance fails because the offer is gone.
    const Case cases[] = {
        {"the offerer leaves", 0, "OnDeclareBankruptcy,0,True", "seat 0 has left the game"},
        {"the offerer is kicked for a third time-out", 2, "OnTimeOut,True,True,0",
         "seat 0 has left the game"},
        {"the offer's turn times out", 0, "OnTimeOut,True,True,0", "does not match the offer on the table"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Give(0, 3);
        Give(1, 6);
        Seat(0).afkCount = c.earlierTimeOuts;
        Accepted("OnLoadTrade,0,6,100,1,3,0");
        // This device plays seat 1, the one being asked, so the decision window must be open here
        // before the offer lapses.
        ASSERT_TRUE(Screen().IsOpen(Window::TradeDecision));
        Accepted(c.call);
        EXPECT_FALSE(Manager().mPendingTrade.has_value());
        EXPECT_FALSE(CardAt(3).IsCardInTrade());
        EXPECT_FALSE(CardAt(6).IsCardInTrade());
        EXPECT_FALSE(Screen().IsOpen(Window::TradeDecision));
        // A tap on the window's accept that came too late sends nothing.
        const int sent = mRoom.mSent;
        Manager().mTradeDecision->OnAcceptTradeOffer();
        EXPECT_EQ(mRoom.mSent, sent);
        // The same acceptance can still arrive from the room after the offer has lapsed, and it
        // must be refused on its own.
        Refused("OnAcceptTrade,6,100,0,3,0,1", c.why);
        EXPECT_EQ(CardAt(6).GetOwner(), Game::Owner::Player2);
        // Owner::Player2 is seat 1. Tile 3 is checked just for not having gone to seat 1, because
        // seat 0 may have left the game by now.
        EXPECT_NE(CardAt(3).GetOwner(), Game::Owner::Player2);
        // Had the trade gone through, seat 1 would hold the offered 100 on top of its 1000.
        EXPECT_EQ(Seat(1).mMoney, 1000);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
