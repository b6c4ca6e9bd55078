#include <gtest/gtest.h>

#include <filesystem>

#include "commands/Replay.h"
#include "commands/Simulate.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// A replay of a two-seat game: the recorded deck orders, then the given calls, through the real call queue.
class ForbiddenCallsTest : public ::testing::Test {
public:
    void SetUp() override {
        SimulationOptions options;
        options.mSeats = 2;
        options.mMaxTurns = 1;
        const auto recorded = RecordGame(mResources, options, 5);
        ASSERT_TRUE(recorded.IsOk()) << recorded.Message();
        mReplay = recorded.Value().mReplay;
        mReplay["localSeat"] = 1;
    }
    void TearDown() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }

    ReplayOutcome Replay(const std::vector<std::string>& calls) {
        nlohmann::json replay = mReplay;
        replay["calls"] = calls;
        const auto replayed = ReplayGame(mResources, replay);
        EXPECT_TRUE(replayed.IsOk()) << replayed.Message();
        return replayed.IsOk() ? replayed.Value() : ReplayOutcome{};
    }

    QuietDebugLog mQuietLog;
    Platform::Resources mResources{ShippedDataDir()};
    nlohmann::json mReplay;
};

// The calls that crashed, hung or corrupted a seat's money on every device, kept as the replay files a bug
// report brings: each file's last call is dropped and the game stays as the calls before it left it.
TEST_F(ForbiddenCallsTest, EveryBugReportReplayDropsItsLastCallAndChangesNothing) {
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VANTORA_TEST_REPLAY_DIR)) {
        SCOPED_TRACE(entry.path().filename().string());
        ++files;
        const auto file = ReadReplayFile(entry.path());
        ASSERT_TRUE(file.IsOk()) << file.Message();
        nlohmann::json shorter = file.Value();
        const std::string forbidden = shorter["calls"].back();
        shorter["calls"].erase(shorter["calls"].size() - 1);
        const auto before = ReplayGame(mResources, shorter);
        const auto after = ReplayGame(mResources, file.Value());
        ASSERT_TRUE(before.IsOk() && after.IsOk());
        EXPECT_EQ(after.Value().mDroppedCalls, std::vector<std::string>{forbidden});
        EXPECT_EQ(after.Value().mState.dump(), before.Value().mState.dump());
        EXPECT_EQ(after.Value().mLog, before.Value().mLog);
    }
    EXPECT_GT(files, 10);
}

// Each forbidden call, after the given lead-in of legal calls, is dropped and leaves the game exactly as the
// lead-in left it.
TEST_F(ForbiddenCallsTest, AForbiddenCallIsDroppedAndChangesNothing) {
    struct Case {
        std::vector<std::string> leadIn;
        std::string forbidden;
    };
    const std::vector<std::string> rolledToTax = {"OnRollDice,1,3,False"};
    const std::vector<std::string> onCity = {"OnRollDice,1,2,False"};
    const std::vector<std::string> ownsTile3 = {"OnRollDice,1,2,False", "OnBuySite,3",
                                                "OnEndTurn,False,False"};
    const std::vector<Case> cases = {
        {ownsTile3, "OnBuildHousesAndHotel,3,60,60,1,False,0"},
        {ownsTile3, "OnSellHousesAndHotel,3,25,0,1,False,1"},
        {ownsTile3, "OnMortgageCard,3,1"},
        {ownsTile3, "OnRedeemCard,3,0"},
        {{}, "OnBid,10,4"},
        {rolledToTax, "OnRollDice,2,3,False"},
        // Purchases: a tile no move offered, a second purchase of one offer.
        {{}, "OnBuySite,1"},
        {onCity, "OnBuySite,1"},
        {onCity, "OnBuyStation,5"},
        {{"OnRollDice,1,2,False", "OnBuySite,3"}, "OnBuySite,3"},
        {{"OnRollDice,1,2,False", "OnBuySite,3"}, "OnAuctionSite,3,0"},
        // Auctions: results, bids and folds that the running auction (or none) does not allow.
        {onCity, "OnAuctionWon,0,0"},
        {{"OnRollDice,1,2,False", "OnAuctionSite,3,0"}, "OnAuctionWon,1,0"},
        {{"OnRollDice,1,2,False", "OnAuctionSite,3,0"}, "OnBid,5,1"},
        {{"OnRollDice,1,2,False", "OnAuctionSite,3,0"}, "OnBid,1001,0"},
        {{"OnRollDice,1,2,False", "OnAuctionSite,3,0", "OnBid,20,0"}, "OnAuctionWon,500,0"},
        {{}, "OnFold,1"},
        // An amount beyond any cash.
        {{}, "OnLoadTrade,0,,2000000000,1,,0"},
        // Trades: an answer to no offer, an answer that differs from the offer, an offer out of turn.
        {{}, "OnAcceptTrade,,0,0,,0,1"},
        {{"OnLoadTrade,0,,50,1,,0"}, "OnAcceptTrade,,500,0,,0,1"},
        {{"OnLoadTrade,0,,50,1,,0"}, "OnDeclineTrade,3,,0,1"},
        {{}, "OnLoadTrade,1,,10,0,,0"},
        {{}, "OnLoadTrade,0,3,10,1,,0"},
        {{}, "OnLoadTrade,0,,10,1,1 1,0"},
        {{}, "OnLoadTrade,0,,1001,1,,0"},
        // Ending a turn before the move, a stale time-out, leaving jail while free, debts nobody owes.
        {{}, "OnEndTurn,False,False"},
        {onCity, "OnEndTurn,False,False"},
        {{}, "OnTimeOut,True,False,1"},
        {{}, "OnUseJailFreeCard,0"},
        {{}, "OnPayJail100Fine,0"},
        {{}, "OnPayCC10Fine,0"},
        {{}, "OnRepayDebt,0"},
        {{}, "OnKeepSitesMortgaged,0,0,3"},
    };
    for (const Case& c : cases) {
        const ReplayOutcome before = Replay(c.leadIn);
        ASSERT_TRUE(before.mDroppedCalls.empty()) << c.forbidden << " after a lead-in that is refused itself";
        std::vector<std::string> calls = c.leadIn;
        calls.push_back(c.forbidden);
        const ReplayOutcome after = Replay(calls);
        EXPECT_EQ(after.mDroppedCalls, std::vector<std::string>{c.forbidden});
        EXPECT_EQ(after.mState.dump(), before.mState.dump()) << c.forbidden;
        EXPECT_EQ(after.mLog, before.mLog) << c.forbidden;
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
