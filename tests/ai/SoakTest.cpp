#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "commands/Simulate.h"
#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// Plays seeded computer-only games and checks the ledger after every step of virtual time.
class SoakTest : public GameFixture {
public:
    void StartGame(std::uint64_t seed) {
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        GameSettings settings;
        settings.mSeed = seed;
        settings.mComputerPlaysEverySeat = true;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings);
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(4).IsOk());
    }

    // Empty when everything holds, else what broke.
    std::string BrokenInvariant() {
        GameManager& game = Manager();
        for (const Tile& tile : GetBoard().mTiles) {
            if (tile.mTileOwner != Game::Owner::Banker && Seat(SeatOf(tile.mTileOwner)).mIsBankrupt) {
                return "tile " + std::to_string(tile.GetID()) + " is owned by a bankrupt seat";
            }
            if (tile.mCard != nullptr && tile.mCard->GetOwner() != tile.mTileOwner) {
                return "tile " + std::to_string(tile.GetID()) + " and its card disagree on the owner";
            }
            const bool held = tile.mCard != nullptr && tile.mTileOwner != Game::Owner::Banker;
            if (held) {
                const auto& list = Seat(SeatOf(tile.mTileOwner)).mOwnedCards;
                if (std::count(list.begin(), list.end(), tile.mCard) != 1) {
                    return "tile " + std::to_string(tile.GetID()) +
                           " is not listed once in its owner's holdings";
                }
            }
        }
        for (int seat = 0; seat < game.mPlayerCount; ++seat) {
            for (const Card* card : Seat(seat).mOwnedCards) {
                if (card->GetOwner() != OwnerOfSeat(seat)) {
                    return "seat " + std::to_string(seat) + " lists a card it does not own";
                }
            }
        }
        for (int group = 0; group < Game::kColourGroupCount; ++group) {
            int lowest = 5;
            int highest = 0;
            bool built = false;
            Game::Owner owner = Game::Owner::Banker;
            bool whole = true;
            for (const Tile& tile : GetBoard().mTiles) {
                if (tile.mTileType != Game::TileTypes::City || static_cast<int>(tile.mGroup) != group) {
                    continue;
                }
                const int level = tile.mHouses + (tile.mHasHotel ? 1 : 0);
                lowest = std::min(lowest, level);
                highest = std::max(highest, level);
                built = built || level > 0;
                whole = whole && tile.mCard->IsCardInPlay() &&
                        (owner == Game::Owner::Banker || owner == tile.mTileOwner) &&
                        tile.mTileOwner != Game::Owner::Banker;
                owner = tile.mTileOwner;
            }
            if (built && !whole) {
                return "houses stand on group " + std::to_string(group) + ", which is not whole and in play";
            }
            if (highest - lowest > 1) {
                return "group " + std::to_string(group) + " is built unevenly";
            }
        }
        if (game.IsInGame() && Seat(game.mActiveID).mIsBankrupt) {
            return "a bankrupt seat is active";
        }
        const std::set<int> distinct(game.mKOOrder.begin(), game.mKOOrder.end());
        if (distinct.size() != game.mKOOrder.size()) {
            return "a seat is in the knock-out order twice";
        }
        return {};
    }
};

TEST_F(SoakTest, HundredsOfGamesKeepTheLedgerConsistentAfterEveryStep) {
    int finished = 0;
    for (int index = 0; index < 200; ++index) {
        const std::uint64_t seed = GameSeed(2026, index);
        StartGame(seed);
        while (!Manager().IsPostGame() && Manager().mTurnCount <= 2000) {
            ASSERT_TRUE(mScheduler.RunNext()) << "game seed " << seed << " stalled";
            const std::string broken = BrokenInvariant();
            ASSERT_TRUE(broken.empty())
                << "game seed " << seed << ", turn " << Manager().mTurnCount << ": " << broken;
        }
        finished += Manager().IsPostGame() ? 1 : 0;
        mScene.reset();
        mScheduler.RunUntilIdle();
    }
    EXPECT_GT(finished, 150);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
