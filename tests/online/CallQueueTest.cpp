#include <gtest/gtest.h>

#include <algorithm>

#include "dealings/AuctionHouse.h"
#include "online/CallQueue.h"
#include "platform/RoomTextLimit.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// A room of one that keeps what is sent.
class LoopbackRoom final : public RoomTransport {
public:
    bool IsMasterClient() const override { return mMaster; }
    void SendCall(const WireCall& call, bool toOthersOnly) override {
        mSent.push_back(CallQueue::FromWire(call).value_or(call.mName));
        mCalls.push_back(call);
        mToOthersOnly.push_back(toOthersOnly);
    }
    std::optional<std::string> MemberName(int) const override { return std::nullopt; }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override { mMaster = false; }
    void SetOfflineMode() override {}

    bool mMaster = true;
    std::vector<std::string> mSent;
    std::vector<WireCall> mCalls;
    std::vector<bool> mToOthersOnly;
};

// A computer decider that answers a trade offer by releasing the queue twice, as a faulty executor would.
class TwiceReleasingComputer final : public ComputerOpponent {
public:
    void OnCurrentTurn(Player&) override {}
    void OnTurnComplete() override {}
    void OnPerformMove(Tile&) override {}
    void DecideOnPayOrTakeAChance() override {}
    void OnAIBidSession(int) override {}
    void DecideOnTrade(int, const std::vector<Card*>&, int, int, const std::vector<Card*>&, int,
                       JobQueueComplete onJobComplete) override {
        onJobComplete();
        onJobComplete();
    }
    void OnTradeStatusComplete() override {}
    void OnTradedMortgagedProperty(int) override {}
};

// Seat 0's device in an online game of three, master client, with its queue.
class CallQueueTest : public GameFixture {
public:
    void SetUp() override {
        StartDevice();
        Run();
    }
    // The match starts on this device: its board is still opening.
    void StartDevice() {
        GameFixture::SetUp();
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = 5;
        settings.mTimersEnabled = false;
        Ports ports = mView.AsPorts();
        ports.mComputer = &mComputer;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, ports, settings);
        mNetwork = std::make_unique<CallQueue>(Manager(), &mRoom);
        Manager().mPorts.mNetwork = mNetwork.get();
        Manager().mPlayerCount = 3;
        ASSERT_TRUE(Manager().OnlineMatchFound().IsOk());
    }
    void Receive(const std::string& call) { mNetwork->OnNetworkCallQueue(call); }

    LoopbackRoom mRoom;
    TwiceReleasingComputer mComputer;
    std::unique_ptr<CallQueue> mNetwork;
};

TEST(WireCallTest, CallTextsTravelAsNamedCallsWithTypedArgumentsAndComeBackUnchanged) {
    for (const char* text : {"OnBuildHousesAndHotel,39,200,200,2,False,2", "OnTimeOut,True,True,3",
                             "OnLoadTrade,0,,50,1,12 14,0", "OnBid,-5,1", "SendShuffleLists,3 0 15,7 2"}) {
        const std::optional<WireCall> call = CallQueue::ToWire(text);
        ASSERT_TRUE(call.has_value()) << text;
        EXPECT_EQ(CallQueue::FromWire(*call), std::optional<std::string>(text));
    }
    const WireCall build = *CallQueue::ToWire("OnBuildHousesAndHotel,39,200,200,2,False,2");
    EXPECT_EQ(build.mName, "OnBuildHousesAndHotel");
    EXPECT_EQ(build.mArguments[0], WireArgument(39));
    EXPECT_EQ(build.mArguments[4], WireArgument(false));
    EXPECT_EQ(CallQueue::ToWire("OnLoadTrade,0,,50,1,12 14,0")->mArguments[1], WireArgument(std::string()));

    for (const char* bad : {"OnFlyAway,1", "OnRollDice,1,2", "OnRollDice,a,2,False"}) {
        EXPECT_FALSE(CallQueue::ToWire(bad).has_value()) << bad;
    }
    const std::vector<int> order = {3, 0, 15};
    const WireCall unconvertible[] = {
        {"OnFold", {std::string("1")}},
        {"OnFold", {}},
        {"SendShuffleLists", {}},
        {"SendShuffleLists", {order}},
        {"SendShuffleLists", {order, order, order}},
        {"SendShuffleLists", {order, 7}},
        {"OnLoadTrade", {0, std::string("1,2"), 50, 1, std::string("12 14"), 0}},
    };
    for (const WireCall& call : unconvertible) {
        EXPECT_FALSE(CallQueue::FromWire(call).has_value())
            << call.mName << " with " << call.mArguments.size() << " arguments";
    }
}

// A typed call converts to the room's form and back from its procedure's signature, to what its text does;
// arguments that are not exactly the row's convert to nothing, and the queue then checks them as text.
TEST(WireCallTest, TypedCallsConvertStraightToTheRoomsFormAndBack) {
    for (const char* text : {"OnBuildHousesAndHotel,39,200,200,2,False,2", "OnTimeOut,True,True,3",
                             "OnLoadTrade,0,,50,1,12 14,0", "OnBid,-5,1"}) {
        const CallFields fields(text);
        const CallDefinition& definition = *FindQueuedCall(fields.Name());
        const TypedCall typed = definition.mFromFields(fields);
        EXPECT_EQ(definition.mToWire(typed), CallQueue::ToWire(text)->mArguments) << text;
        const std::optional<TypedCall> back = definition.mFromWire(CallQueue::ToWire(text)->mArguments);
        ASSERT_TRUE(back.has_value()) << text;
        EXPECT_EQ(CallTextOf(definition, *back), text);
    }
    const CallDefinition& trade = *FindQueuedCall("OnLoadTrade");
    const std::vector<WireArgument> inexact[] = {
        {0, std::string("12  14"), 50, 1, std::string(), 0},
        {0, std::string("012"), 50, 1, std::string(), 0},
        {0, std::string("12 "), 50, 1, std::string(), 0},
        {0, std::string(), true, 1, std::string(), 0},
        {0, std::string(), 50, 1, std::string()},
    };
    for (const std::vector<WireArgument>& arguments : inexact) {
        EXPECT_FALSE(trade.mFromWire(arguments).has_value()) << arguments.size();
    }
}

TEST_F(CallQueueTest, ActionsAreSentAndOnlyTheQueueRunsThem) {
    EXPECT_EQ(mRoom.mSent.size(), 1u);  // the master's deck orders
    EXPECT_EQ(mRoom.mSent[0].rfind("SendShuffleLists,", 0), 0u);
    EXPECT_TRUE(mRoom.mToOthersOnly[0]);
    Manager().PlayRoll(2, 4);
    ASSERT_EQ(mRoom.mSent.back(), "OnRollDice,2,4,False");
    Run();
    EXPECT_EQ(Seat(0).mPiece->GetTileID(), 0);
    Receive(mRoom.mSent.back());
    Run();
    EXPECT_EQ(Seat(0).mPiece->GetTileID(), 6);
    EXPECT_TRUE(Screen().IsOpen(Window::ForSale));
}

TEST_F(CallQueueTest, CallsRunOneAtATimeInArrivalOrder) {
    // Four steps end on the income tax: the move is over once the tax is paid.
    Receive("OnRollDice,1,3,False");
    Receive("OnEndTurn,False,False");
    EXPECT_EQ(mNetwork->QueuedCount(), 2u);  // the roll holds the queue while it animates
    EXPECT_EQ(mNetwork->ExecutedCalls(), std::vector<std::string>{"OnRollDice,1,3,False"});
    Run();
    EXPECT_TRUE(mNetwork->IsIdle());
    EXPECT_EQ(mNetwork->ExecutedCalls(),
              (std::vector<std::string>{"OnRollDice,1,3,False", "OnEndTurn,False,False"}));
    EXPECT_EQ(Manager().mActiveID, 1);
}

// Seat 0's board opened sooner and its first roll arrives here while this board still opens: the roll waits
// for the first turn's start, so that the start cannot undo it and a second roll is refused as everywhere.
TEST_F(CallQueueTest, ARollThatArrivesWhileTheBoardOpensRunsAfterTheFirstTurnStarts) {
    StartDevice();
    Receive("OnRollDice,1,3,False");
    EXPECT_TRUE(mNetwork->ExecutedCalls().empty());
    Run();
    Receive("OnRollDice,2,3,False");
    Run();
    EXPECT_EQ(Manager().mTurnCount, 1);
    EXPECT_EQ(Seat(0).mPiece->GetTileID(), 4);
    EXPECT_EQ(mNetwork->DroppedCalls(), std::vector<std::string>{"OnRollDice,2,3,False"});
}

TEST_F(CallQueueTest, OnlyTheExactTextTrueIsTrue) {
    struct Case {
        const char* flag;
        bool departed;
    };
    // A removal says whether the seat's device left; anything but "True" is a declared bankruptcy.
    for (const Case& c : {Case{"True", true}, Case{"False", false}, Case{"true", false}, Case{"1", false}}) {
        SetUp();
        const int departures = NotificationCount(NotificationType::Disconnected);
        const int declared = NotificationCount(NotificationType::DeclaredBankruptcy);
        Receive(std::string("OnDeclareBankruptcy,2,") + c.flag);
        Run();
        EXPECT_EQ(NotificationCount(NotificationType::Disconnected) - departures, c.departed ? 1 : 0)
            << c.flag;
        EXPECT_EQ(NotificationCount(NotificationType::DeclaredBankruptcy) - declared, c.departed ? 0 : 1)
            << c.flag;
    }
}

TEST_F(CallQueueTest, CallsThatDoNotParseAreDroppedAndTheQueueMovesOn) {
    Receive("OnRollDice,1,3,False");
    for (const char* bad :
         {"OnFlyAway,1", "", "OnRollDice,two,3,False", "OnRollDice,1,2", "OnEndTurn,False"}) {
        Receive(bad);
    }
    Receive("OnEndTurn,False,False");
    Run();
    EXPECT_EQ(mNetwork->DroppedCalls().size(), 5u);
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_TRUE(mNetwork->IsIdle());
}

TEST_F(CallQueueTest, ASecondReleaseOfACompletionDoesNotSkipTheNextCall) {
    Seat(1).mController = Player::Controller::AI;
    Give(1, 6);
    Receive("OnRollDice,1,3,False");
    Receive("OnLoadTrade,0,6,50,1,,0");
    Receive("OnEndTurn,False,False");
    Run();
    EXPECT_EQ(mNetwork->ExecutedCalls(),
              (std::vector<std::string>{"OnRollDice,1,3,False", "OnLoadTrade,0,6,50,1,,0",
                                        "OnEndTurn,False,False"}));
    EXPECT_EQ(Manager().mActiveID, 1);
}

TEST_F(CallQueueTest, AnEmptyCardListFieldReadsAsNoCards) {
    Give(0, 12);
    Give(0, 14);
    EXPECT_TRUE(Manager().RetrieveCardList("").empty());
    EXPECT_EQ(Manager().RetrieveCardList("12 14").size(), 2u);
    Receive("OnLoadTrade,0,,50,1,12 14,0");
    Run();
    EXPECT_TRUE(mNetwork->DroppedCalls().empty());
    EXPECT_TRUE(mNetwork->IsIdle());
}

TEST_F(CallQueueTest, ATimeOutWithoutADrawEndsTheTurnLikeAnEndOfTurn) {
    Receive("OnTimeOut,True,True,0");
    Run();
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(Seat(0).afkCount, 1);
    // A time-out for a seat whose turn has already passed is stale.
    Receive("OnTimeOut,True,True,0");
    Run();
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(Seat(0).afkCount, 1);
}

// The draw outlasts the call that started it here, so the time-out finds it in progress.
TEST_F(CallQueueTest, ATimeOutDuringADrawWaitsInSecondStepsForTheDrawToEnd) {
    Manager().mIsDrawingCard = true;
    mScheduler.After(2.5, [this] { Manager().mIsDrawingCard = false; });
    const double start = mScheduler.Now();
    Receive("OnTimeOut,True,True,0");
    Receive("OnEndTurn,False,False");
    EXPECT_TRUE(Manager().mTimedOut);
    EXPECT_TRUE(Manager().mJailSkipDouble);
    EXPECT_EQ(mNetwork->QueuedCount(), 2u);
    mScheduler.RunUntilIdle(2.9);
    EXPECT_EQ(mNetwork->QueuedCount(), 2u);  // checked at 1 and 2 seconds: still drawing
    Run();
    EXPECT_TRUE(mNetwork->IsIdle());
    EXPECT_DOUBLE_EQ(mScheduler.Now() - start, 3.0);
    EXPECT_EQ(Seat(0).afkCount, 0);  // the timed-out draw ends as an ordinary turn
}

TEST_F(CallQueueTest, ATimeOutWhilePayOrTakeAChanceIsPendingEndsTheTurnAtOnce) {
    PlaceAt(0, 0);
    StackDeck(false, {2});
    Receive("OnRollDice,1,1,True");
    Run();
    ASSERT_TRUE(Manager().mIsPayOrTakeAChancePending);
    ASSERT_TRUE(Screen().IsOpen(Window::PayOrTakeAChance));
    Receive("OnTimeOut,True,True,0");
    Run();
    EXPECT_FALSE(Manager().mIsDrawingCard);
    EXPECT_FALSE(Screen().IsOpen(Window::PayOrTakeAChance));
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(Seat(0).afkCount, 1);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// The master (seat 2) sends its time-outs in a row: the room service's stamps, not the master, say whether
// the turn (60 s) or the awaited bid (15 s) ran out since the call that started it.
TEST_F(CallQueueTest, TheMastersTimeOutsCountOnlyOnceTheCountdownRanOutByTheRoomsClock) {
    for (int seat : {0, 1, 2}) {
        mNetwork->SetSeatHasDevice(seat, true);
    }
    mNetwork->OnMasterSeatChanged(2);
    const auto arrive = [this](const char* call, int sender, double stamp) {
        mNetwork->OnNetworkCallQueue(call, sender, stamp);
        Run();
    };
    // The first turn counts from the start of the match.
    Manager().mTurnStartStamp = 100.0;
    arrive("OnTimeOut,True,True,0", 2, 100.5);
    arrive("OnTimeOut,True,True,0", 2, 159.5);
    EXPECT_EQ(Manager().mActiveID, 0);
    arrive("OnTimeOut,True,True,0", 2, 160.0);
    EXPECT_EQ(Manager().mActiveID, 1);
    EXPECT_EQ(Seat(0).afkCount, 1);
    // The next turn counts from the time-out that started it.
    arrive("OnTimeOut,True,True,1", 2, 160.5);
    EXPECT_EQ(Manager().mActiveID, 1);

    PlaceAt(1, 0);
    arrive("OnRollDice,1,2,False", 1, 161.0);
    arrive("OnAuctionSite,3,1", 1, 162.0);
    ASSERT_TRUE(Manager().mAuctionHouse->IsAwaitingBid());
    ASSERT_EQ(Manager().mAuctionHouse->mCurrentBidSessionID, 1);
    arrive("OnFold,0", 2, 300.0);
    arrive("OnFold,1", 2, 176.5);
    EXPECT_FALSE(Manager().mAuctionHouse->IsFolded(1));
    arrive("OnFold,1", 2, 177.0);
    EXPECT_TRUE(Manager().mAuctionHouse->IsFolded(1));

    const std::vector<std::string>& why = mNetwork->DropReasons();
    ASSERT_EQ(why.size(), 5U);
    for (std::size_t k : {0U, 1U, 2U, 4U}) {
        EXPECT_NE(why[k].find("timed out after"), std::string::npos) << why[k];
    }
    EXPECT_EQ(why[3], "seat 0 is not the bidder awaited");
}

// Deck orders and chat act on arrival, whatever the queue is running, and only from who may send them.
TEST_F(CallQueueTest, DeckOrdersComeFromTheMasterAndChatFromItsOwnSeatOnArrival) {
    // The lists give positions in the deck as it stands; this one turns the Community Chest over.
    const std::vector<int> keep = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const std::vector<int> turnOver = {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    std::vector<int> reversed = Manager().mCardManager->CommunityChestOrder();
    std::reverse(reversed.begin(), reversed.end());
    const WireCall deal{"SendShuffleLists", {turnOver, keep}};
    mNetwork->OnCallReceived(deal, 1);
    EXPECT_NE(Manager().mCardManager->CommunityChestOrder(), reversed);
    mNetwork->OnCallReceived(deal, 0);
    EXPECT_EQ(Manager().mCardManager->CommunityChestOrder(), reversed);

    Receive("OnRollDice,1,2,False");  // holds the queue while it animates
    mNetwork->OnCallReceived(WireCall{"OnSendChat", {1, std::string("hi, all")}}, 2);
    mNetwork->OnCallReceived(WireCall{"OnSendChat", {1}}, 1);
    mNetwork->OnCallReceived(WireCall{"OnSendChat", {1, std::string("hi, all")}}, 1);
    mNetwork->OnCallReceived(WireCall{"OnSendChat", {0, std::string("hello")}}, 0);
    EXPECT_FALSE(mNetwork->IsIdle());
    ASSERT_EQ(mView.ChatLines().size(), 2u);
    EXPECT_EQ(mView.ChatLines()[0].mSeat, 1);
    EXPECT_EQ(mView.ChatLines()[0].mText, "hi, all");
    EXPECT_FALSE(mView.ChatLines()[0].mOwn);
    EXPECT_TRUE(mView.ChatLines()[1].mOwn);
    // Only the line from somebody else rings.
    EXPECT_EQ(std::count(mView.SoundsPlayed().begin(), mView.SoundsPlayed().end(), Sound::ChatReceived), 1);
    EXPECT_EQ(mNetwork->DroppedCalls().size(), 3u);

    EXPECT_TRUE(Manager().SendChat("gg, well played").IsOk());
    ASSERT_EQ(mRoom.mCalls.back().mName, "OnSendChat");
    EXPECT_EQ(mRoom.mCalls.back().mArguments, (std::vector<WireArgument>{0, std::string("gg, well played")}));
    // A line the room would refuse for its length is refused here, with the reason, and not sent.
    const std::size_t calls = mRoom.mCalls.size();
    EXPECT_TRUE(Manager().SendChat(std::string(Platform::kMaxRoomStringBytes, 'a')).IsOk());
    const Platform::Status tooLong = Manager().SendChat(std::string(Platform::kMaxRoomStringBytes + 1, 'a'));
    EXPECT_FALSE(tooLong.IsOk());
    EXPECT_EQ(tooLong.Message(), "the message is longer than the room takes");
    EXPECT_EQ(mRoom.mCalls.size(), calls + 1);
}

// Seat 0 is the computer's, played by the master; the master role moves from seat 1 to seat 2 while this
// device still animates the old master's roll. Its end of turn, sent before the move, must pass here as it
// did on a device that had run the roll already; the old master's next roll must not.
TEST_F(CallQueueTest, TheMasterRoleMovesAtItsPlaceInTheRoomsOrderNotOnArrival) {
    mNetwork->SetSeatHasDevice(1, true);
    mNetwork->SetSeatHasDevice(2, true);
    mNetwork->OnMasterSeatChanged(1);
    // A double of four steps (the income tax): the turn stays with seat 0.
    mNetwork->OnNetworkCallQueue("OnRollDice,2,2,False", 1);
    mNetwork->OnNetworkCallQueue("OnEndTurn,False,False", 1);
    mNetwork->OnMasterSeatChanged(2);
    mNetwork->OnNetworkCallQueue("OnRollDice,1,2,False", 1);
    mNetwork->OnNetworkCallQueue("OnRollDice,1,3,False", 2);
    EXPECT_FALSE(mNetwork->IsIdle());
    Run();
    EXPECT_EQ(
        mNetwork->ExecutedCalls(),
        (std::vector<std::string>{"OnRollDice,2,2,False", "OnEndTurn,False,False", "OnRollDice,1,3,False"}));
    ASSERT_EQ(mNetwork->DropReasons().size(), 1u);
    EXPECT_EQ(mNetwork->DropReasons()[0], "the device of seat 1 may not act for seat 0, whose turn it is");
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing

namespace Qel::Kestrav::Vantora::Testing {
namespace {

class LocalChatTest : public GameFixture {};

// A local game has no chat; the fake-match setting makes a single-player line come back to its writer.
TEST_F(LocalChatTest, OnlyTheFakeMatchSettingGivesALocalGameChat) {
    struct Case {
        Game::GameMode mode;
        bool fakeMatch;
        std::size_t lines;
    };
    for (const Case& c :
         {Case{Game::GameMode::Singleplayer, false, 0}, Case{Game::GameMode::LocalMultiplayer, false, 0},
          Case{Game::GameMode::Singleplayer, true, 1}}) {
        GameSettings settings;
        settings.mIsFakeMultiplayer = c.fakeMatch;
        Launch(c.mode, 3, settings);
        EXPECT_EQ(Manager().SendChat("anyone there?").IsOk(), c.lines == 1);
        ASSERT_EQ(mView.ChatLines().size(), c.lines);
        if (c.lines == 1) {
            EXPECT_TRUE(mView.ChatLines()[0].mOwn);
            EXPECT_EQ(mView.ChatLines()[0].mText, "anyone there?");
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
