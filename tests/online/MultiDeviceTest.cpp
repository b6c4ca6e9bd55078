#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "commands/Simulate.h"
#include "dealings/AuctionHouse.h"
#include "dealings/TradeController.h"
#include "headless/HeadlessView.h"
#include "online/NetworkManager.h"
#include "platform/DebugLog.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rooms/RoomService.h"
#include "rules/BoardScreen.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"
#include "rules/GameScene.h"
#include "rules/GameState.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

constexpr const char* kVersion = "Vantora_v1.3_RC";
constexpr const char* kQueuedCall = "Queued";
constexpr const char* kShuffleCall = "SendShuffleLists";

// One device of an online game, joined to the in-process room service: its calls travel through the
// service and come back to every member, itself included, in the room's one order.
class Device final : public RoomTransport, public Rooms::RoomListener {
public:
    Device(Rooms::RoomService& service, Platform::Scheduler& scheduler, const Platform::Resources& resources,
           int seat, std::uint64_t seed, float turnSeconds)
        : mService(&service), mView(scheduler), mRandom(seed) {
        GameSettings settings;
        settings.mSeed = seed;
        settings.mTimersEnabled = turnSeconds > 0.0f;
        settings.mTimeEachRound = turnSeconds;
        settings.mTimeEachBidSession = turnSeconds;
        mScene = std::make_unique<GameScene>(resources, scheduler, mView.AsPorts(), settings);
        mNetwork = std::make_unique<NetworkManager>(Game(), this);
        Game().mPorts.mNetwork = mNetwork.get();
        Game().SetPlayerID(seat);
        Game().mPlayerProfile.name = "Seat" + std::to_string(seat);
        mClient = mService->Connect(kVersion, this).Value();
    }

    GameManager& Game() { return mScene->Manager(); }
    const HeadlessView& View() const { return mView; }
    NetworkManager& Network() { return *mNetwork; }
    int Seat() { return Game().GetLocalID(); }

    bool IsMasterClient() const override { return mService->IsMasterClient(mClient); }
    void SendToAll(const std::string& callText) override {
        if (callText.rfind("SendShuffleLists,", 0) == 0) {
            mService->SendCall(mClient, kShuffleCall, {callText}, Rooms::CallTarget::Others());
        } else {
            mService->SendCall(mClient, kQueuedCall, {callText}, Rooms::CallTarget::All());
        }
    }
    std::optional<std::string> MemberName(int seat) const override { return "Seat" + std::to_string(seat); }
    std::optional<std::string> MemberPicture(int) const override { return std::nullopt; }
    void HandMasterToNext() override {
        const Rooms::RoomState room = mService->GetRoom(mClient).Value();
        for (const Rooms::Member& member : room.mMembers) {
            if (member.mActor > room.mLocalActor) {
                mService->SetMasterClient(mClient, member.mActor);
                return;
            }
        }
        if (room.mMembers.size() > 1) {
            mService->SetMasterClient(mClient, room.mMembers.front().mActor);
        }
    }

    void OnRoomEvent(const Rooms::RoomEvent& event) override {
        // Devices joined in seat order, so actor n is seat n - 1.
        if (event.mKind == Rooms::RoomEvent::Kind::MemberLeft) {
            mNetwork->OnMemberLeft(event.mActor - 1);
            return;
        }
        if (event.mKind == Rooms::RoomEvent::Kind::MasterClientSwitched) {
            mNetwork->OnMasterSeatChanged(event.mActor - 1);
            Game().OnMasterClientSwitched();
            return;
        }
        if (event.mKind != Rooms::RoomEvent::Kind::CallReceived || event.mArguments.empty()) {
            return;
        }
        const std::string& text = std::get<std::string>(event.mArguments[0]);
        if (event.mCallName == kQueuedCall) {
            mNetwork->OnNetworkCallQueue(text, event.mActor - 1);
        } else if (event.mCallName == kShuffleCall) {
            const std::string lists = text.substr(text.find(',') + 1);
            const std::size_t comma = lists.find(',');
            Game().SendShuffleLists(Numbers(lists.substr(0, comma)), Numbers(lists.substr(comma + 1)));
        }
    }

    // The person of this device takes the one decision the screen offers, if any; true when it acted.
    bool Decide() {
        GameManager& game = Game();
        if (mIdle || game.IsPostGame() || !mNetwork->IsIdle()) {
            return false;
        }
        BoardScreen& screen = *game.mScreen;
        Options& controls = game.mCardManager->mOptions;
        AuctionHouse& auction = *game.mAuctionHouse;
        if (screen.IsOpen(Window::TradeDecision)) {
            game.mTradeDecision->OnDeclineTradeOffer();
        } else if (screen.IsOpen(Window::TradedMortgagedSites)) {
            game.KeepSitesMortgaged();
        } else if (auction.IsAwaitingBid() && auction.mCurrentBidSessionID == Seat()) {
            // Bids the minimum while the property is still cheap and the cash allows, else gives up.
            const int minimum = auction.mCurrentBidAmount;
            const int price = game.GetProperty(auction.mCurrentTile->GetID()).mBuyout;
            if (minimum < price / 2 && game.PlayerAt(Seat()).mMoney > minimum + 100) {
                auction.SetBidFieldText(std::to_string(minimum));
                game.Bid();
            } else {
                game.Fold();
            }
        } else if (!game.IsLocalPlayerTurn()) {
            return false;
        } else if (screen.IsOpen(Window::BankruptcyOrRepay)) {
            game.DeclareBankruptcy();
        } else if (screen.IsOpen(Window::InJail)) {
            controls.mPay100FineButton.IsUsable() ? game.PayJail100Fine() : game.RollForDouble();
        } else if (screen.IsOpen(Window::PayOrTakeAChance)) {
            controls.mPayFineButton.IsUsable() && mRandom.Next(0, 2) == 0 ? game.PayCC10Fine()
                                                                          : game.TakeAChance();
        } else if (screen.IsOpen(Window::ForSale)) {
            if (controls.mBuySiteButton.IsShown() && controls.mBuySiteButton.IsUsable()) {
                game.BuySite();
            } else if (controls.mBuyStationButton.IsShown() && controls.mBuyStationButton.IsUsable()) {
                game.BuyStation();
            } else if (controls.mBuyUtilityButton.IsShown() && controls.mBuyUtilityButton.IsUsable()) {
                game.BuyUtility();
            } else {
                game.AuctionSite();
            }
        } else if (controls.mTurnComplete.IsShown()) {
            game.EndTurn(false);
        } else if (screen.IsDiceControlShown() && OfferForAComputersCard()) {
        } else if (screen.IsDiceControlShown()) {
            game.OnRollDice();
        } else {
            return false;
        }
        return true;
    }

    Rooms::ClientId mClient = 0;
    // The person of this device does nothing, so the turn timer has to end its turns.
    bool mIdle = false;
    // Once a game, this person offers money for a card that a computer seat holds.
    bool mOffersTrades = false;

private:
    bool OfferForAComputersCard() {
        GameManager& game = Game();
        if (!mOffersTrades) {
            return false;
        }
        for (int seat : game.mFakePlayerIDs) {
            for (Card* card : game.PlayerAt(seat).mOwnedCards) {
                const int price = card->mProperty->mBuyout;
                if (card->IsTradable() && game.PlayerAt(Seat()).mMoney > 2 * price) {
                    mOffersTrades = false;
                    game.OfferTrade(Seat(), {card}, 2 * price, seat, {}, 0);
                    return true;
                }
            }
        }
        return false;
    }

    static std::vector<int> Numbers(const std::string& text) {
        std::vector<int> numbers;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t space = text.find(' ', start);
            numbers.push_back(std::stoi(text.substr(start, space - start)));
            start = space == std::string::npos ? text.size() : space + 1;
        }
        return numbers;
    }

    Rooms::RoomService* mService;
    HeadlessView mView;
    std::unique_ptr<GameScene> mScene;
    std::unique_ptr<NetworkManager> mNetwork;
    Platform::Random mRandom;
};

// The state every device must agree on. Each device decides its own end (a win appends the winner to the
// knock-out order, a loss does not), so the end state and the winner's entry are left out.
std::string Shared(nlohmann::json state) {
    state.erase("state");
    nlohmann::json knockedOut = nlohmann::json::array();
    for (const nlohmann::json& seat : state["koOrder"]) {
        if (state["players"][seat.get<std::size_t>()]["bankrupt"].get<bool>()) {
            knockedOut.push_back(seat);
        }
    }
    state["koOrder"] = knockedOut;
    return state.dump();
}

class MultiDeviceTest : public ::testing::Test {
public:
    void SetUp() override { Platform::DebugLog::SetAllEnabled(false); }
    void TearDown() override {
        EndMatch();
        Platform::DebugLog::SetAllEnabled(true);
        Platform::DebugLog::SetEnabled(Platform::LogCategory::Interface, false);
    }

    // The service must not deliver to a device that is gone, so devices leave before they are dropped.
    void EndMatch() {
        for (auto& device : mDevices) {
            mService.Disconnect(device->mClient);
        }
        mService.Pump();
        mDevices.clear();
        mDeparted.clear();
        mScheduler.RunUntilIdle();
    }

    // The device of `seat` leaves the room; the others play on.
    void Leave(int seat) {
        const auto device =
            std::find_if(mDevices.begin(), mDevices.end(),
                         [seat](const std::unique_ptr<Device>& d) { return d->Seat() == seat; });
        ASSERT_NE(device, mDevices.end());
        mService.Disconnect((*device)->mClient);
        mDeparted.push_back(std::move(*device));
        mDevices.erase(device);
    }

    // `people` devices join a room of `seats`; the master's computer opponent plays the other seats.
    void StartMatch(int seats, std::uint64_t seed, int people = 0, float turnSeconds = 0.0f) {
        EndMatch();
        people = people == 0 ? seats : people;
        for (int seat = 0; seat < people; ++seat) {
            mDevices.push_back(std::make_unique<Device>(mService, mScheduler, mResources, seat,
                                                        GameSeed(seed, seat), turnSeconds));
        }
        Rooms::RoomOptions options;
        options.mMaxMembers = seats;
        ASSERT_TRUE(mService.CreateRoom(mDevices[0]->mClient, options).IsOk());
        mService.Pump();
        const std::string room = mService.GetRoom(mDevices[0]->mClient).Value().mName;
        for (int seat = 1; seat < people; ++seat) {
            ASSERT_TRUE(mService.JoinRoom(mDevices[static_cast<std::size_t>(seat)]->mClient, room).IsOk());
        }
        mService.Pump();
        for (auto& device : mDevices) {
            for (int seat = 0; seat < people; ++seat) {
                device->Network().SetSeatHasDevice(seat, true);
            }
            device->Game().mPlayerCount = seats;
            ASSERT_TRUE(device->Game().OnlineMatchFound().IsOk());
            device->Game().HandleFakePlayers(people, seats);
        }
        mService.Pump();
    }

    // Runs until the game is over or has lasted `maxTurns`, checking the shared state whenever every
    // device has executed the same calls and is idle.
    void PlayToTheEnd(std::uint64_t seed, int maxTurns = 300) {
        std::size_t compared = 0;
        for (int step = 0; mDevices[0]->Game().mTurnCount <= maxTurns; ++step) {
            ASSERT_LT(step, 2000000) << "seed " << seed << ": no progress, turn "
                                     << mDevices[0]->Game().mTurnCount;
            mService.Pump();
            const bool ran = mScheduler.RunNext();
            mService.Pump();
            const bool queuesIdle = std::all_of(mDevices.begin(), mDevices.end(), [](const auto& device) {
                return device->Network().IsIdle();
            });
            if (mService.PendingEvents() > 0 || !queuesIdle) {
                ASSERT_TRUE(ran) << "seed " << seed << ": a queue waits for nothing";
                continue;
            }
            // Every device has run the same calls and holds no call back: compare what they hold.
            if (mDevices[0]->Network().ExecutedCalls().size() != compared) {
                compared = mDevices[0]->Network().ExecutedCalls().size();
                CompareDevices(seed);
                if (HasFatalFailure()) {
                    return;
                }
            }
            const bool acted = std::any_of(mDevices.begin(), mDevices.end(),
                                           [](const auto& device) { return device->Decide(); });
            if (!acted && !ran) {
                return;
            }
        }
    }

    void CompareDevices(std::uint64_t seed) {
        const std::string master = Shared(GameStateJson(mDevices[0]->Game()));
        for (std::size_t k = 1; k < mDevices.size(); ++k) {
            ASSERT_EQ(mDevices[k]->Network().ExecutedCalls().size(),
                      mDevices[0]->Network().ExecutedCalls().size());
            ASSERT_EQ(Shared(GameStateJson(mDevices[k]->Game())), master)
                << "seed " << seed << ": device " << k << " desynchronised after "
                << mDevices[0]->Network().ExecutedCalls().size() << " calls";
        }
        ++mComparisons;
    }

    Platform::Resources mResources{ShippedDataDir()};
    Platform::Scheduler mScheduler;
    Rooms::RoomService mService;
    std::vector<std::unique_ptr<Device>> mDevices;
    // Devices that left stay alive until the match is over, as a phone would.
    std::vector<std::unique_ptr<Device>> mDeparted;
    int mComparisons = 0;
};

TEST_F(MultiDeviceTest, EveryDeviceOfARoomReachesTheSameStateAfterEveryCall) {
    int finished = 0;
    int auctionsWon = 0;
    for (int seats : {2, 3, 4}) {
        for (std::uint64_t seed : {1u, 2u, 3u}) {
            StartMatch(seats, seed * 10 + static_cast<std::uint64_t>(seats));
            PlayToTheEnd(seed);
            if (HasFatalFailure()) {
                return;
            }
            finished += mDevices[0]->Game().IsPostGame() || mDevices[1]->Game().IsPostGame() ? 1 : 0;
            // Every auction ends with at most one announced winner.
            int results = 0;
            for (const std::string& call : mDevices[1]->Network().ExecutedCalls()) {
                if (call.rfind("OnAuctionSite,", 0) == 0) {
                    results = 0;
                } else if (call.rfind("OnAuctionWon,", 0) == 0) {
                    EXPECT_EQ(++results, 1) << seats << " seats, seed " << seed;
                    ++auctionsWon;
                }
            }
        }
    }
    EXPECT_GT(mComparisons, 1000);
    EXPECT_GT(finished, 0);
    EXPECT_GT(auctionsWon, 0);
}

TEST_F(MultiDeviceTest, ADeviceThatLeavesMidGameIsRemovedAsDisconnectedEverywhere) {
    for (const int leaving : {2, 0}) {  // another device, then the master itself
        SCOPED_TRACE(leaving == 0 ? "the master leaves" : "a device leaves");
        StartMatch(3, 5);
        PlayToTheEnd(5, 30);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_FALSE(mDevices[0]->Game().IsPostGame());
        Leave(leaving);
        PlayToTheEnd(5, 400);
        ASSERT_FALSE(HasFatalFailure());
        for (auto& device : mDevices) {
            EXPECT_TRUE(device->Game().PlayerAt(leaving).mIsBankrupt);
            EXPECT_EQ(device->View().SeatOutCause(leaving), "Disconnected");
            EXPECT_EQ(device->Game().mKOOrder.front(), leaving);
        }
        // One remaining device is master; a master whose own game ended has handed the role on.
        EXPECT_EQ(
            std::count_if(mDevices.begin(), mDevices.end(),
                          [this](const auto& device) { return mService.IsMasterClient(device->mClient); }),
            1);
    }
}

TEST_F(MultiDeviceTest, TheMastersComputerPlaysTheSeatsNoDeviceTakes) {
    int computerSeatsThatPlayed = 0;
    int trades = 0;
    for (std::uint64_t seed : {3u, 4u}) {
        StartMatch(4, seed, 2);
        EXPECT_TRUE(mDevices[0]->Game().PlayerAt(2).IsAI());
        EXPECT_FALSE(mDevices[1]->Game().PlayerAt(2).IsAI());
        mDevices[1]->mOffersTrades = true;
        PlayToTheEnd(seed, 120);
        ASSERT_FALSE(HasFatalFailure());
        // The offer to a computer seat was answered by the master, the only device that plays it.
        const std::vector<std::string>& calls = mDevices[1]->Network().ExecutedCalls();
        const auto offer = std::find_if(calls.begin(), calls.end(), [](const std::string& c) {
            return c.rfind("OnLoadTrade,1,", 0) == 0;
        });
        ASSERT_NE(offer, calls.end()) << "seed " << seed;
        ASSERT_NE(offer + 1, calls.end());
        EXPECT_TRUE((offer + 1)->rfind("OnAcceptTrade,", 0) == 0 ||
                    (offer + 1)->rfind("OnDeclineTrade,", 0) == 0)
            << *(offer + 1);
        trades += (offer + 1)->rfind("OnAcceptTrade,", 0) == 0 ? 1 : 0;
        // Seen from the device that does not play them, the computer seats have moved and dealt.
        for (int seat : {2, 3}) {
            const Player& computer = mDevices[1]->Game().PlayerAt(seat);
            computerSeatsThatPlayed += computer.mPiece->GetTileID() != 0 || computer.mMoney != 1000 ? 1 : 0;
        }
        // The computer seats move to the device that becomes master.
        if (!mDevices[0]->Game().IsPostGame() && !mDevices[1]->Game().IsPostGame()) {
            Leave(0);
            mService.Pump();
            EXPECT_TRUE(mDevices[0]->Game().PlayerAt(2).IsAI() ||
                        mDevices[0]->Game().PlayerAt(2).mIsBankrupt);
        }
    }
    EXPECT_EQ(computerSeatsThatPlayed, 4);
    EXPECT_GT(trades, 0);  // offered twice the price, the computer takes the money
    EXPECT_GT(mComparisons, 100);
}

TEST_F(MultiDeviceTest, ThreeTimeOutsKickAnIdleSeatOnEveryDevice) {
    StartMatch(3, 8, 0, 6.0f);
    mDevices[1]->mIdle = true;
    PlayToTheEnd(8, 40);
    ASSERT_FALSE(HasFatalFailure());
    for (auto& device : mDevices) {
        EXPECT_TRUE(device->Game().PlayerAt(1).mIsBankrupt);
        EXPECT_EQ(device->Game().PlayerAt(1).afkCount, 3);
        EXPECT_EQ(device->View().SeatOutCause(1), "Kicked");
    }
    // Only the master raised the time-outs.
    for (const std::string& call : mDevices[2]->Network().ExecutedCalls()) {
        if (call.rfind("OnTimeOut", 0) == 0) {
            EXPECT_EQ(call, "OnTimeOut,True,True,1");
        }
    }
}

TEST_F(MultiDeviceTest, AMasterWhoseGameEndsHandsTheRoleOn) {
    StartMatch(3, 12);
    ASSERT_EQ(mDevices[0]->Game().mActiveID, 0);
    mDevices[0]->Game().DeclareBankruptcy();
    mService.Pump();
    mScheduler.RunUntilIdle();
    mService.Pump();
    EXPECT_TRUE(mDevices[0]->Game().IsPostGame());
    EXPECT_FALSE(mService.IsMasterClient(mDevices[0]->mClient));
    EXPECT_TRUE(mService.IsMasterClient(mDevices[1]->mClient));
    for (auto& device : mDevices) {
        EXPECT_TRUE(device->Game().PlayerAt(0).mIsBankrupt);
        EXPECT_EQ(device->Game().mActiveID, 1);
    }
    EXPECT_TRUE(mDevices[1]->Game().IsInGame());
}

// A device that sends what it may not is refused on every device alike, and the game goes on.
TEST_F(MultiDeviceTest, CallsFromDevicesThatMayNotSendThemAreDroppedEverywhere) {
    StartMatch(3, 77);
    Device& other = *mDevices[1];
    Device& third = *mDevices[2];
    ASSERT_EQ(mDevices[0]->Game().mActiveID, 0);
    other.SendToAll("OnRollDice,3,4,False");         // not its turn
    other.SendToAll("OnTimeOut,True,True,0");        // only the master raises time-outs
    third.SendToAll("OnDeclareBankruptcy,0,True");   // only the master removes a departed seat
    third.SendToAll("OnDeclareBankruptcy,0,False");  // nor may it declare for another seat
    mService.Pump();
    mScheduler.RunUntilIdle();
    for (auto& device : mDevices) {
        EXPECT_EQ(device->Network().DroppedCalls().size(), 4u);
        EXPECT_EQ(device->Game().PlayerAt(0).mPiece->GetTileID(), 0);
        EXPECT_FALSE(device->Game().PlayerAt(0).mIsBankrupt);
        EXPECT_EQ(device->Game().mActiveID, 0);
    }
    mDevices[0]->SendToAll("OnRollDice,3,4,False");
    mService.Pump();
    mScheduler.RunUntilIdle();
    for (auto& device : mDevices) {
        EXPECT_EQ(device->Game().PlayerAt(0).mPiece->GetTileID(), 7);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
