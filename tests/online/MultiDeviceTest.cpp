#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "commands/OnlineMatch.h"
#include "dealings/AuctionHouse.h"
#include "rules/Tile.h"
#include "scene/GameState.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

class MultiDeviceTest : public ::testing::Test {
public:
    // The device sends a call of its own making to the whole room.
    static void Forge(MatchDevice& device, const std::string& callText) {
        device.SendCall(*CallQueue::ToWire(callText), false);
    }
    static int Masters(OnlineMatch& match) {
        return static_cast<int>(
            std::count_if(match.Devices().begin(), match.Devices().end(),
                          [&match](const auto& d) { return match.Service().IsMasterClient(d->mClient); }));
    }

    QuietDebugLog mQuietLog;
    Platform::Resources mResources{ShippedDataDir()};
};

TEST_F(MultiDeviceTest, EveryDeviceOfARoomReachesTheSameStateAfterEveryCall) {
    int finished = 0;
    int auctionsWon = 0;
    long long comparisons = 0;
    for (int seats : {2, 3, 4, 6}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            OnlineMatch match(mResources, seats, seed * 10 + static_cast<std::uint64_t>(seats));
            ASSERT_TRUE(match.StartStatus().IsOk()) << match.StartStatus().Message();
            const Platform::Status played = match.Play(200);
            ASSERT_TRUE(played.IsOk()) << played.Message();
            comparisons += match.Comparisons();
            finished +=
                match.Devices()[0]->Game().IsPostGame() || match.Devices()[1]->Game().IsPostGame() ? 1 : 0;
            // Every auction ends with at most one announced winner.
            int results = 0;
            for (const std::string& call : match.Devices()[1]->Network().ExecutedCalls()) {
                if (call.rfind("OnAuctionSite,", 0) == 0) {
                    results = 0;
                } else if (call.rfind("OnAuctionWon,", 0) == 0) {
                    EXPECT_EQ(++results, 1) << seats << " seats, seed " << seed;
                    ++auctionsWon;
                }
            }
        }
    }
    EXPECT_GT(comparisons, 2000);
    EXPECT_GT(finished, 0);
    EXPECT_GT(auctionsWon, 0);
}

struct Perturbation {
    const char* mField;
    // When the field means something and the next call leaves it alone.
    std::function<bool(const GameManager&)> mWhen;
    std::function<void(GameManager&)> mChange;
};

bool MidMatch(const GameManager& game) {
    return game.mTurnCount >= 3;
}

// Tile 6 is a city.
Card& CityDeed(GameManager& game) {
    return *game.mCardManager->mCards[6];
}

// The harness itself: one shared field changed on one device changes its state hash and is caught at the next
// call that device runs.
TEST_F(MultiDeviceTest, AFieldThatDiffersOnOneDeviceIsCaughtAtTheNextCall) {
    const Perturbation perturbations[] = {
        {"money", MidMatch, [](GameManager& game) { game.PlayerAt(1).mMoney += 1; }},
        // Only a roll resets the count, and none comes before the rolled turn ends.
        {"doubles count", [](const GameManager& game) { return MidMatch(game) && game.mHasRolled; },
         [](GameManager& game) { ++game.mDoublesCount; }},
        {"away-from-keyboard count", MidMatch, [](GameManager& game) { ++game.PlayerAt(2).afkCount; }},
        {"in-trade mark", MidMatch, [](GameManager& game) { CityDeed(game).mIsInTrade = true; }},
        {"auction bid", [](const GameManager& game) { return game.mAuctionHouse->IsAwaitingBid(); },
         [](GameManager& game) {
             AuctionHouse& auction = *game.mAuctionHouse;
             const int other = (auction.mCurrentBidSessionID + 1) % auction.mPlayerCount;
             auction.mAuctionPlayers[static_cast<std::size_t>(other)].bidMoney += 1;
         }},
        {"Chance deck order", MidMatch,
         [](GameManager& game) {
             std::vector<Card*>& deck = game.mCardManager->mChanceCards;
             std::swap(deck[0], deck[1]);
         }},
        {"houses", MidMatch, [](GameManager& game) { ++CityDeed(game).mTile->mHouses; }},
        {"trade offer on the table",
         [](const GameManager& game) { return MidMatch(game) && !game.mPendingTrade; },
         [](GameManager& game) { game.mPendingTrade = GameManager::TradeOffer{0, 1, "", "", 1, 0}; }},
    };
    for (const Perturbation& perturbation : perturbations) {
        SCOPED_TRACE(perturbation.mField);
        OnlineMatch match(mResources, 4, 21, 3);
        GameManager& changed = match.Devices()[2]->Game();
        ASSERT_TRUE(match.Play(400, [&] { return perturbation.mWhen(changed); }).IsOk());
        ASSERT_TRUE(perturbation.mWhen(changed)) << "the match ended first";
        const std::uint64_t before = GameStateHash(changed);
        for (auto& device : match.Devices()) {
            ASSERT_EQ(GameStateHash(device->Game()), before);
        }
        const std::size_t nextCall = match.Devices()[2]->Network().ExecutedCalls().size() + 1;
        perturbation.mChange(changed);
        EXPECT_NE(GameStateHash(changed), before);

        const Platform::Status played = match.Play(400);
        EXPECT_FALSE(played.IsOk());
        EXPECT_NE(played.Message().find("the device of seat 2 desynchronised at call " +
                                        std::to_string(nextCall) + ":"),
                  std::string::npos)
            << played.Message();
    }
}

// Alone in the room, the person plays on without the service; every other seat is this device's computer.
TEST_F(MultiDeviceTest, APersonAloneInTheRoomPlaysOfflineAgainstTheComputer) {
    OnlineMatch match(mResources, 4, 8, 1);
    MatchDevice& device = *match.Devices()[0];
    EXPECT_TRUE(device.IsOffline());
    EXPECT_FALSE(match.Service().IsConnected(device.mClient));
    EXPECT_EQ(device.Game().mFakePlayerIDs, (std::vector<int>{1, 2, 3}));
    for (int seat = 1; seat < 4; ++seat) {
        EXPECT_TRUE(device.Game().PlayerAt(seat).IsAI());
    }
    const Platform::Status played = match.Play(2000);
    ASSERT_TRUE(played.IsOk()) << played.Message();
    EXPECT_TRUE(device.Game().IsPostGame());
    EXPECT_TRUE(device.Network().DroppedCalls().empty());
    EXPECT_GT(device.Network().ExecutedCalls().size(), 50u);
}

TEST_F(MultiDeviceTest, ADeviceThatLeavesMidGameIsRemovedAsDisconnectedEverywhere) {
    for (const int leaving : {2, 0}) {  // another device, then the master itself
        SCOPED_TRACE(leaving == 0 ? "the master leaves" : "a device leaves");
        OnlineMatch match(mResources, 3, 5);
        ASSERT_TRUE(match.Play(30).IsOk());
        ASSERT_FALSE(match.Devices()[0]->Game().IsPostGame());
        MatchDevice& leaver =
            **std::find_if(match.Devices().begin(), match.Devices().end(),
                           [leaving](const auto& device) { return device->Seat() == leaving; });
        const Platform::Status left = match.Leave(leaving);
        ASSERT_TRUE(left.IsOk()) << left.Message();
        // The leaving device's own game put its seat out through its queue, so its record says so.
        EXPECT_EQ(leaver.Network().ExecutedCalls().back(),
                  "OnDeclareBankruptcy," + std::to_string(leaving) + ",True");
        const Platform::Status played = match.Play(400);
        ASSERT_TRUE(played.IsOk()) << played.Message();
        for (auto& device : match.Devices()) {
            EXPECT_TRUE(device->Game().PlayerAt(leaving).mIsBankrupt);
            EXPECT_EQ(device->View().SeatOutCause(leaving), "Disconnected");
            EXPECT_EQ(device->Game().mKOOrder.front(), leaving);
        }
        // One remaining device is master; a master whose own game ended has handed the role on.
        EXPECT_EQ(Masters(match), 1);
    }
}

TEST_F(MultiDeviceTest, TheMastersComputerPlaysTheSeatsNoDeviceTakes) {
    int computerSeatsThatPlayed = 0;
    int trades = 0;
    for (std::uint64_t seed : {3u, 4u}) {
        OnlineMatch match(mResources, 4, seed, 2);
        auto& devices = match.Devices();
        EXPECT_TRUE(devices[0]->Game().PlayerAt(2).IsAI());
        EXPECT_FALSE(devices[1]->Game().PlayerAt(2).IsAI());
        devices[1]->mOffersTrades = true;
        const Platform::Status played = match.Play(120);
        ASSERT_TRUE(played.IsOk()) << played.Message();
        // Seen from the device that does not play them, the computer seats have moved and dealt.
        for (int seat : {2, 3}) {
            const Player& computer = devices[1]->Game().PlayerAt(seat);
            computerSeatsThatPlayed += computer.mPiece->GetTileID() != 0 || computer.mMoney != 1000 ? 1 : 0;
        }
        // The offer to a computer seat was answered by the master, the only device that plays it.
        const std::vector<std::string>& calls = devices[1]->Network().ExecutedCalls();
        const auto offer = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.rfind("OnLoadTrade,1,", 0) == 0;
        });
        ASSERT_NE(offer, calls.end()) << "seed " << seed;
        ASSERT_NE(offer + 1, calls.end());
        EXPECT_TRUE((offer + 1)->rfind("OnAcceptTrade,", 0) == 0 ||
                    (offer + 1)->rfind("OnDeclineTrade,", 0) == 0)
            << *(offer + 1);
        trades += (offer + 1)->rfind("OnAcceptTrade,", 0) == 0 ? 1 : 0;
        // The computer seats move to the device that becomes master.
        if (!devices[0]->Game().IsPostGame() && !devices[1]->Game().IsPostGame()) {
            const Platform::Status left = match.Leave(0);
            ASSERT_TRUE(left.IsOk()) << left.Message();
            match.Service().Pump();
            EXPECT_TRUE(match.Devices()[0]->Game().PlayerAt(2).IsAI() ||
                        match.Devices()[0]->Game().PlayerAt(2).mIsBankrupt);
        }
    }
    EXPECT_EQ(computerSeatsThatPlayed, 4);
    EXPECT_GT(trades, 0);  // offered twice the price, the computer takes the money
}

// The speed changes only how long each device waits: a match in which the master's computer plays two
// seats runs the same calls to the same state at either speed, on every device; only sooner when fast.
TEST_F(MultiDeviceTest, AMatchRunsTheSameCallsToTheSameStateAtEitherSpeed) {
    for (const std::uint64_t seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        OnlineMatch normal(mResources, 4, seed, 2);
        OnlineMatch fast(mResources, 4, seed, 2, 0.0f, GameSpeed::Fast);
        for (OnlineMatch* match : {&normal, &fast}) {
            ASSERT_TRUE(match->StartStatus().IsOk()) << match->StartStatus().Message();
            const Platform::Status played = match->Play(60);
            ASSERT_TRUE(played.IsOk()) << played.Message();
        }
        for (std::size_t device = 0; device < 2; ++device) {
            const std::vector<std::string>& calls = normal.Devices()[device]->Network().ExecutedCalls();
            EXPECT_GT(calls.size(), 100u);
            EXPECT_EQ(fast.Devices()[device]->Network().ExecutedCalls(), calls);
            EXPECT_EQ(GameStateHash(fast.Devices()[device]->Game()),
                      GameStateHash(normal.Devices()[device]->Game()));
        }
        EXPECT_LT(fast.Clock().Now(), normal.Clock().Now());
    }
}

TEST_F(MultiDeviceTest, ThreeTimeOutsKickAnIdleSeatOnEveryDevice) {
    OnlineMatch match(mResources, 3, 8, 0, 6.0f);
    match.Devices()[1]->mIdle = true;
    const Platform::Status played = match.Play(40);
    ASSERT_TRUE(played.IsOk()) << played.Message();
    for (auto& device : match.Devices()) {
        EXPECT_TRUE(device->Game().PlayerAt(1).mIsBankrupt);
        EXPECT_EQ(device->Game().PlayerAt(1).afkCount, 3);
        EXPECT_EQ(device->View().SeatOutCause(1), "Kicked");
    }
    // Only the master raised the time-outs.
    for (const std::string& call : match.Devices()[2]->Network().ExecutedCalls()) {
        if (call.rfind("OnTimeOut", 0) == 0) {
            EXPECT_EQ(call, "OnTimeOut,True,True,1");
        }
    }
}

TEST_F(MultiDeviceTest, AMasterWhoseGameEndsHandsTheRoleOn) {
    OnlineMatch match(mResources, 3, 12);
    auto& devices = match.Devices();
    ASSERT_EQ(devices[0]->Game().mActiveID, 0);
    devices[0]->Game().DeclareBankruptcy();
    match.Service().Pump();
    match.Clock().RunUntilIdle();
    match.Service().Pump();
    EXPECT_TRUE(devices[0]->Game().IsPostGame());
    EXPECT_FALSE(match.Service().IsMasterClient(devices[0]->mClient));
    EXPECT_TRUE(match.Service().IsMasterClient(devices[1]->mClient));
    for (auto& device : devices) {
        EXPECT_TRUE(device->Game().PlayerAt(0).mIsBankrupt);
        EXPECT_EQ(device->Game().mActiveID, 1);
    }
    EXPECT_TRUE(devices[1]->Game().IsInGame());
}

// A device that sends what it may not is refused on every device alike, and the game goes on.
TEST_F(MultiDeviceTest, CallsFromDevicesThatMayNotSendThemAreDroppedEverywhere) {
    OnlineMatch match(mResources, 3, 77);
    auto& devices = match.Devices();
    ASSERT_EQ(devices[0]->Game().mActiveID, 0);
    Forge(*devices[1], "OnRollDice,3,4,False");         // not its turn
    Forge(*devices[1], "OnTimeOut,True,True,0");        // only the master raises time-outs
    Forge(*devices[2], "OnDeclareBankruptcy,0,True");   // only the master removes a departed seat
    Forge(*devices[2], "OnDeclareBankruptcy,0,False");  // nor may it declare for another seat
    match.Service().Pump();
    match.Clock().RunUntilIdle();
    for (auto& device : devices) {
        EXPECT_EQ(device->Network().DroppedCalls().size(), 4u);
        EXPECT_EQ(device->Game().PlayerAt(0).mPiece->GetTileID(), 0);
        EXPECT_FALSE(device->Game().PlayerAt(0).mIsBankrupt);
        EXPECT_EQ(device->Game().mActiveID, 0);
    }
    Forge(*devices[0], "OnRollDice,3,4,False");
    match.Service().Pump();
    match.Clock().RunUntilIdle();
    for (auto& device : devices) {
        EXPECT_EQ(device->Game().PlayerAt(0).mPiece->GetTileID(), 7);
    }
}

// The master's person goes out while a computer seat raises money: the new master carries the computer
// seat's turn on, and the old master's pending steps stop instead of sending calls it may no longer send.
TEST_F(MultiDeviceTest, ANewMasterCarriesOnTheComputerSeatsTurn) {
    OnlineMatch match(mResources, 4, 10407412679982620413ull, 2);
    const Platform::Status played = match.Play(600);
    ASSERT_TRUE(played.IsOk()) << played.Message();
    for (auto& device : match.Devices()) {
        EXPECT_TRUE(device->Network().DroppedCalls().empty());
    }
}

// The events of the room reach one device up to a second late, as over a slow network, and the master
// leaves during the computer seat's turn while that device still holds the master's calls for the seat in
// its queue, which the device without delay has run: both must run the same calls to the same states, and
// the new master plays the computer seat on.
TEST_F(MultiDeviceTest, ALaggingDeviceAgreesWhenTheMasterLeavesDuringAComputerSeatsTurn) {
    int departures = 0;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        OnlineMatch match(mResources, 4, seed, 3);
        MatchDevice& lagging = *match.Devices()[2];
        lagging.SetDeliveryLag(1.0);
        const auto computerTurnUnderWay = [&] {
            return lagging.Game().mActiveID == 3 && lagging.Network().QueuedCount() >= 2;
        };
        ASSERT_TRUE(match.Play(400, computerTurnUnderWay, OnlineMatch::StopAt::AnyStep).IsOk());
        if (!computerTurnUnderWay()) {
            continue;
        }
        ASSERT_TRUE(match.Leave(0).IsOk());
        ++departures;
        const Platform::Status played = match.Play(400);
        EXPECT_TRUE(played.IsOk()) << played.Message();
        for (auto& device : match.Devices()) {
            const GameManager& game = device->Game();
            if (!game.PlayerAt(game.GetLocalID()).mIsBankrupt) {
                EXPECT_TRUE(game.PlayerAt(0).mIsBankrupt) << "seat " << game.GetLocalID();
            }
        }
    }
    // Most matches reach such a moment before they end.
    EXPECT_GE(departures, 8);
}

// Each device receives the room's events up to a second late. An auction that everybody folds closes two
// seconds after the last fold and completes the move; the calls after it (the end of that turn) must wait
// for that closing on a device that received the fold late as on one that did not.
TEST_F(MultiDeviceTest, LateDevicesRunTheCallsAfterACancelledAuctionOnceItHasClosed) {
    for (std::uint64_t seed : {5292580334274787743ull, 7326479631639850093ull, 17355421776818998961ull}) {
        OnlineMatch match(mResources, 3, seed);
        match.SetDeliveryLag(1.0);
        const Platform::Status played = match.Play(300);
        EXPECT_TRUE(played.IsOk()) << played.Message();
        for (auto& device : match.Devices()) {
            EXPECT_TRUE(device->Network().DroppedCalls().empty()) << device->Network().DroppedCalls().front();
        }
    }
}

// Devices leave at moments the soak found: while an auction of the leaving seat's move is under way (the
// auction goes on without it, and only its closing passes the turn, so that no seat rolls beside a running
// auction), and as the master of two computer seats when the one device left has lost already (its game, and
// the departed device's own, stop playing the computer seats instead of waiting for ever).
TEST_F(MultiDeviceTest, MatchesWhereADeviceLeavesPlayToTheirEnd) {
    struct Case {
        int mSeats;
        int mPeople;
        double mLag;
        std::uint64_t mSeed;
        // Whether a device that stays was still in the match to remove the seat.
        bool mRemoved;
    };
    const Case cases[] = {{3, 3, 0.0, 3799053903609794679ull, true},
                          {3, 3, 0.0, 2829767830633408312ull, true},
                          {4, 2, 1.0, 7288202022568053572ull, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mSeed);
        OnlineSoakOptions options;
        options.mDeparture = true;
        options.mDeliveryLag = c.mLag;
        options.mMaxTurns = 300;
        OnlineMatch match(mResources, c.mSeats, c.mSeed, c.mPeople);
        const SoakDeparture departure = DepartureOf(c.mSeed, c.mPeople);
        const Platform::Status played = PlaySoakMatch(match, c.mSeed, options);
        ASSERT_TRUE(played.IsOk()) << played.Message();
        for (auto& device : match.Devices()) {
            EXPECT_EQ(device->Game().PlayerAt(departure.mSeat).mIsBankrupt, c.mRemoved);
            EXPECT_TRUE(device->Game().IsPostGame());
            EXPECT_TRUE(device->Network().DroppedCalls().empty()) << device->Network().DroppedCalls().front();
        }
    }
}

// Every device hears the room up to a second late, and the master leaves before it has run the call that
// ended an auction another device has run: it never announces the winner, so the new master does, and the
// match goes on.
TEST_F(MultiDeviceTest, ANewMasterAnnouncesTheWinnerTheLeavingMasterNeverAnnounced) {
    int departures = 0;
    for (std::uint64_t seed = 1; seed <= 40 && departures < 3; ++seed) {
        SCOPED_TRACE(seed);
        OnlineMatch match(mResources, 3, seed);
        match.SetDeliveryLag(1.0);
        MatchDevice& master = *match.Devices()[0];
        GameManager& other = match.Devices()[1]->Game();
        const auto unannounced = [&] {
            return other.mAuctionHouse->IsAwaitingResult() &&
                   master.Network().ExecutedCalls().size() < other.RecordedCalls().size();
        };
        ASSERT_TRUE(match.Play(300, unannounced, OnlineMatch::StopAt::AnyStep).IsOk());
        if (!unannounced()) {
            continue;
        }
        const int turn = other.mTurnCount;
        ASSERT_TRUE(match.Leave(0).IsOk());
        ++departures;
        const Platform::Status played = match.Play(turn + 3);
        ASSERT_TRUE(played.IsOk()) << played.Message();
        for (auto& device : match.Devices()) {
            EXPECT_FALSE(device->Game().IsAuctionOpen());
            EXPECT_GT(device->Game().mTurnCount, turn);
        }
    }
    EXPECT_GE(departures, 1);
}

// A quick thumb taps the same tile twice before the queue has run the first build: both calls travel, and
// the second, which would build unevenly, is refused on every device.
TEST_F(MultiDeviceTest, ASecondTapOfOneBuildIsRefusedEverywhere) {
    OnlineMatch match(mResources, 2, 9);
    for (auto& device : match.Devices()) {
        GameManager& game = device->Game();
        for (int tile : {1, 3}) {
            Tile& city = *game.mBoard->TileAt(tile);
            city.mTileOwner = OwnerOfSeat(0);
            city.mCard->SetOwner(OwnerOfSeat(0));
            game.PlayerAt(0).BoughtTile(city);
        }
    }
    GameManager& builder = match.Devices()[0]->Game();
    builder.BuildHousesAndHotel(*builder.mBoard->TileAt(1));
    builder.BuildHousesAndHotel(*builder.mBoard->TileAt(1));
    match.Service().Pump();
    match.Clock().RunUntilIdle();
    for (auto& device : match.Devices()) {
        GameManager& game = device->Game();
        EXPECT_EQ(game.mBoard->TileAt(1)->mHouses, 1);
        EXPECT_EQ(game.mBoard->TileAt(3)->mHouses, 0);
        EXPECT_EQ(game.PlayerAt(0).mMoney, 1000 - 60);
        EXPECT_EQ(device->Network().DroppedCalls(),
                  std::vector<std::string>{"OnBuildHousesAndHotel,1,60,60,1,False,0"});
    }
}

// Actor numbers grow as members come and go, so a member may leave whose number names no seat of the game.
TEST_F(MultiDeviceTest, AMemberWithoutASeatLeavingRemovesNobody) {
    OnlineMatch match(mResources, 4, 5, 2);
    ASSERT_TRUE(match.Play(2).IsOk());
    Rooms::RoomEvent left;
    left.mKind = Rooms::RoomEvent::Kind::MemberLeft;
    left.mActor = 8;
    for (auto& device : match.Devices()) {
        device->OnRoomEvent(left);
    }
    const Platform::Status played = match.Play(30);
    ASSERT_TRUE(played.IsOk()) << played.Message();
    for (auto& device : match.Devices()) {
        EXPECT_TRUE(device->Game().mKOOrder.empty());
        EXPECT_TRUE(device->Network().DroppedCalls().empty());
    }
}

// The master leaves at each moment of a computer seat's turn after its roll: the new master must finish
// that turn, whose start it never saw, without a stall and in step with the other devices.
TEST_F(MultiDeviceTest, ANewMasterFinishesAComputerTurnItDidNotStart) {
    struct Moment {
        const char* name;
        bool (*reached)(const GameManager&);
    };
    const Moment moments[] = {
        {"walking",
         [](const GameManager& g) { return g.mHasRolled && !g.mIsMoveComplete && !g.mIsPurchaseOffered; }},
        {"offered a purchase", [](const GameManager& g) { return g.mIsPurchaseOffered; }},
        {"move complete", [](const GameManager& g) { return g.mIsMoveComplete; }},
    };
    for (const Moment& moment : moments) {
        OnlineMatch match(mResources, 3, 12, 2);
        const GameManager& master = match.Devices()[0]->Game();
        const auto reached = [&master, &moment] { return master.mActiveID == 2 && moment.reached(master); };
        ASSERT_TRUE(match.Play(60, reached, OnlineMatch::StopAt::AnyStep).IsOk()) << moment.name;
        ASSERT_TRUE(reached()) << moment.name;
        const int turn = master.mTurnCount;
        ASSERT_TRUE(match.Leave(0).IsOk()) << moment.name;
        const Platform::Status played = match.Play(turn + 6);
        ASSERT_TRUE(played.IsOk()) << moment.name << ": " << played.Message();
        EXPECT_GT(match.Devices()[0]->Game().mTurnCount, turn + 1) << moment.name;
    }
}

TEST_F(MultiDeviceTest, TheSoakReportsEveryMatchWithoutADesync) {
    OnlineSoakOptions options;
    options.mMatches = 6;
    options.mSeats = 4;
    options.mPeople = 2;
    options.mSeed = 31;
    options.mMaxTurns = 150;
    const OnlineSoakReport report = SoakOnline(mResources, options);
    EXPECT_EQ(report.mMatches, 6);
    EXPECT_TRUE(report.mFailures.empty()) << report.mFailures.front();
    EXPECT_GT(report.mComparisons, 100);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
