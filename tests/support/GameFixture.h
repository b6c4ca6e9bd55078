#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/Board.h"
#include "rules/BoardScreen.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameData.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "scene/GameScene.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora::Testing {

inline std::filesystem::path ShippedDataDir() {
    return VANTORA_SOURCE_DATA_DIR;
}

// A copy of the shipped data in a fresh temporary folder, for tests that break one file.
class TempDataDir {
public:
    TempDataDir();
    ~TempDataDir();
    TempDataDir(const TempDataDir&) = delete;
    TempDataDir& operator=(const TempDataDir&) = delete;

    const std::filesystem::path& Path() const { return mPath; }
    nlohmann::json Read(const std::string& resource) const;
    void Write(const std::string& resource, const nlohmann::json& document) const;
    void WriteText(const std::string& resource, const std::string& text) const;
    void Edit(const std::string& resource, const std::function<void(nlohmann::json&)>& edit) const;

private:
    std::filesystem::path mPath;
};

// One game scene on the headless view, loaded from a data folder.
class GameFixture : public ::testing::Test {
public:
    void SetUp() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }
    void TearDown() override { VantoraConstants::Start(VantoraConstants::Skins::Corvinel); }

    Platform::Status Load(const std::filesystem::path& dataDir = ShippedDataDir(), int tilesPerRow = 9);
    // As Load, but the files are read into game data first and the scene builds from that.
    Platform::Status LoadParsed(const std::filesystem::path& dataDir = ShippedDataDir(), int tilesPerRow = 9);
    // Launches a game of `seats` on the shipped data and runs until the first turn has started.
    void Launch(Game::GameMode mode, int seats, GameSettings settings = {});
    // As Launch; a pass-the-device game gets these seats (a single-player game only their number).
    void Launch(Game::GameMode mode, const std::vector<LocalSeat>& localSeats, GameSettings settings = {});
    // The active seat rolls these dice; virtual time runs until nothing more happens by itself.
    void Roll(int die1, int die2);
    void EndTurn();
    void Run() { mScheduler.RunUntilIdle(kRunLimitSeconds); }
    // Puts a seat's piece on a tile without walking there.
    void PlaceAt(int seat, int tile) { Seat(seat).mPiece->SetTileID(tile); }
    // The top of a deck becomes these card numbers, in order, the rest keeping their order.
    void StackDeck(bool chance, const std::vector<int>& top);
    std::vector<std::string> Log() const { return mScene->Manager().mEventLog.OldestFirst(); }
    BoardScreen& Screen() { return mScene->Screen(); }
    Options& Controls() { return Cards().mOptions; }
    int NotificationCount(NotificationType type) const;
    void LoadShipped(int tilesPerRow = 9) { ASSERT_TRUE(Load(ShippedDataDir(), tilesPerRow).IsOk()); }

    GameManager& Manager() { return mScene->Manager(); }
    Board& GetBoard() { return mScene->GetBoard(); }
    CardManager& Cards() { return mScene->Cards(); }
    Tile& TileAt(int id) { return *GetBoard().TileAt(id); }
    Card& CardAt(int id) { return *Cards().mCards[static_cast<std::size_t>(id)]; }
    Player& Seat(int seat) { return Manager().PlayerAt(seat); }

    // Seats 0 to count-1 take part, each owning itself, with the starting money.
    void SeatPlayers(int count);
    // The seat owns the tile as a purchase would leave it.
    void Give(int seat, int tile);
    void SetBuildings(int tile, int houses, bool hotel = false);
    // Covers the board, lets the seat uncover what the mode allows, and lists the uncovered tiles.
    std::vector<int> Eligible(int seat, Game::IngameMode mode);

    // Bounds a run in virtual time, so that a game that never settles fails instead of hanging.
    static constexpr double kRunLimitSeconds = 3600.0;

    QuietDebugLog mQuietLog;
    Platform::Scheduler mScheduler;
    HeadlessView mView{mScheduler};
    std::unique_ptr<Platform::Resources> mResources;
    std::unique_ptr<GameData> mData;
    std::unique_ptr<GameScene> mScene;
};

}  // namespace Qel::Kestrav::Vantora::Testing
