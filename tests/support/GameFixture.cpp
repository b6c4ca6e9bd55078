/*
 * Builds game scenes on a headless view for tests, and gives them short ways to arrange and drive
 * a game. Load, LoadParsed or Launch has to come first, because the other scene helpers reach the
 * manager, board and cards through mScene. Launch, Roll and EndTurn run the shared scheduler until
 * it is idle, so a test looks at a settled game; the arranging helpers change state directly and
 * run nothing. TempDataDir stands apart and supplies a data folder that a test may alter before
 * loading it.
 */
#include "support/GameFixture.h"

#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <fstream>

namespace Qel::Kestrav::Vantora::Testing {

TempDataDir::TempDataDir() {
    static std::atomic<int> counter{0};
    // The process id keeps test programs running side by side apart, and the counter keeps folders
    // within one program apart: the endings are -0, -1 and so on.
    mPath = std::filesystem::temp_directory_path() /
            ("vantora-data-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    // A folder left by an earlier process with the same id would make copy_file throw on the files
    // already there.
    std::filesystem::remove_all(mPath);
    std::filesystem::create_directories(mPath);
    for (const auto& file : std::filesystem::directory_iterator(ShippedDataDir())) {
        if (file.path().extension() == ".json") {
            std::filesystem::copy_file(file.path(), mPath / file.path().filename());
        }
    }
}

TempDataDir::~TempDataDir() {
    // The overload with an error code reports failure without throwing; an exception leaving a
    // destructor would end the test program.
    std::error_code ignored;
    std::filesystem::remove_all(mPath, ignored);
}

nlohmann::json TempDataDir::Read(const std::string& resource) const {
    std::ifstream in(mPath / (resource + ".json"));
    // parse throws on malformed text, so Read and Edit cannot be used on a file that WriteText has
    // broken.
    return nlohmann::json::parse(in);
}

void TempDataDir::Write(const std::string& resource, const nlohmann::json& document) const {
    WriteText(resource, document.dump(2));
}

void TempDataDir::WriteText(const std::string& resource, const std::string& text) const {
    // The unnamed stream closes at the end of the statement, so the text is written out before a
    // test loads the folder.
    std::ofstream(mPath / (resource + ".json"), std::ios::trunc) << text;
}

void TempDataDir::Edit(const std::string& resource, const std::function<void(nlohmann::json&)>& edit) const {
    nlohmann::json document = Read(resource);
    // The edit works on a copy in memory; if it throws, the file stays as it was.
    edit(document);
    Write(resource, document);
}

Platform::Status GameFixture::Load(const std::filesystem::path& dataDir, int tilesPerRow) {
    mResources = std::make_unique<Platform::Resources>(dataDir);
    GameSettings settings;
    settings.mTilesPerRow = tilesPerRow;
    settings.mSeed = 7;
    mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings);
    return mScene->LoadGameData();
}

Platform::Status GameFixture::LoadParsed(const std::filesystem::path& dataDir, int tilesPerRow) {
    // The old scene was built from the resources or data replaced below, so it goes before them.
    mScene.reset();
    mResources = std::make_unique<Platform::Resources>(dataDir);
    Platform::Result<GameData> data = GameData::Load(*mResources, VantoraConstants::Skin, tilesPerRow);
    if (!data) {
        // After a failure here there is no scene, and the helpers that use one must not be called.
        return data.ToStatus();
    }
    mData = std::make_unique<GameData>(std::move(data.Value()));
    GameSettings settings;
    settings.mTilesPerRow = tilesPerRow;
    // The same seed as in Load, so that both ways of loading start from equal settings.
    settings.mSeed = 7;
    mScene = std::make_unique<GameScene>(*mData, mScheduler, mView.AsPorts(), settings);
    return mScene->LoadGameData();
}

void GameFixture::Launch(Game::GameMode mode, int seats, GameSettings settings) {
    // People named by their seat's number, so that what a test expects reads by seat.
    std::vector<LocalSeat> people;
    for (int seat = 0; seat < seats; ++seat) {
        people.push_back({"Player" + std::to_string(seat + 1), GuestPicture(seat), false});
    }
    Launch(mode, people, settings);
}

void GameFixture::Launch(Game::GameMode mode, const std::vector<LocalSeat>& localSeats,
                         GameSettings settings) {
    const int seats = static_cast<int>(localSeats.size());
    mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
    // A seed given by the caller is kept.
    if (!settings.mSeed) {
        settings.mSeed = 11;
    }
    mScene = std::make_unique<GameScene>(*mResources, mScheduler, mView.AsPorts(), settings);
    // Set before launching, because the launch calls themselves are passed only the number of
    // seats.
    Manager().mLocalSeats = localSeats;
    const Platform::Status launched = mode == Game::GameMode::Singleplayer
                                          ? Manager().LaunchSingleplayerGame(seats)
                                          : Manager().LaunchLocalMultiplayerGame(seats);
    // A failed assertion leaves only this function; the calling test goes on unless it checks for
    // the failure.
    ASSERT_TRUE(launched.IsOk()) << launched.Message();
    Run();
}

void GameFixture::Roll(int die1, int die2) {
    Manager().PlayRoll(die1, die2);
    Run();
}

void GameFixture::EndTurn() {
    Manager().EndTurn(false);
    Run();
}

void GameFixture::StackDeck(bool chance, const std::vector<int>& top) {
    std::vector<Card*>& deck = chance ? Cards().mChanceCards : Cards().mCommunityChestCards;
    // Cards are pulled out in the order asked and put back in front: 5, 2 on a deck of 1 to 6
    // gives 5, 2, 1, 3, 4, 6. A found card leaves the deck before the next search, so each number
    // needs a card of its own.
    std::vector<Card*> ordered;
    for (int number : top) {
        const auto card =
            std::find_if(deck.begin(), deck.end(), [number](Card* c) { return c->mCardID == number; });
        ASSERT_NE(card, deck.end()) << number;
        ordered.push_back(*card);
        deck.erase(card);
    }
    deck.insert(deck.begin(), ordered.begin(), ordered.end());
}

int GameFixture::NotificationCount(NotificationType type) const {
    const auto& all = mView.Notifications();
    return static_cast<int>(std::count_if(all.begin(), all.end(),
                                          [type](const NotificationDetails& n) { return n.type == type; }));
}

void GameFixture::SeatPlayers(int count) {
    Manager().mPlayerCount = count;
    for (int id = 0; id < count; ++id) {
        Player& player = Seat(id);
        player.mID = id;
        player.mOwner = OwnerOfSeat(id);
        player.mMoney = Game::kStartingMoney;
    }
}

void GameFixture::Give(int seat, int tile) {
    Tile& target = TileAt(tile);
    // Ownership is kept by the tile, its card and the player, and all three are told so that they
    // agree. The tile must have a card.
    target.mTileOwner = OwnerOfSeat(seat);
    target.mCard->SetOwner(OwnerOfSeat(seat));
    Seat(seat).BoughtTile(target);
}

void GameFixture::SetBuildings(int tile, int houses, bool hotel) {
    TileAt(tile).mHouses = houses;
    TileAt(tile).mHasHotel = hotel;
}

std::vector<int> GameFixture::Eligible(int seat, Game::IngameMode mode) {
    Manager().SetIngameMode(mode);
    // Covering has to come before the seat loads its properties, or tiles uncovered earlier would
    // be counted too. The mode stays set afterwards.
    GetBoard().ToggleTilesEligibility(true);
    Seat(seat).LoadEligibleProperties(mode);
    std::vector<int> uncovered;
    for (const Tile& tile : GetBoard().mTiles) {
        if (!tile.Appearance().mOverlayShown) {
            uncovered.push_back(tile.GetID());
        }
    }
    return uncovered;
}

}  // namespace Qel::Kestrav::Vantora::Testing
