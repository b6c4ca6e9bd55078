// A board or deck file of any content: loading returns the game data or an error, and data that loads plays.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzGame.h"
#include "FuzzInput.h"
#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "rules/GameData.h"

using namespace Qel::Kestrav::Vantora;

namespace {

// A file to replace, named without its extension, with the skin and row length that the game data
// is then loaded with.
struct Target {
    const char* mFile;
    VantoraConstants::Skins mSkin;
    int mTilesPerRow;
};

constexpr Target kTargets[] = {
    {"Corvinel_OriginalBoard", VantoraConstants::Skins::Corvinel, 9},
    {"Vantora_OriginalBoard", VantoraConstants::Skins::Vantora, 9},
    {"8Board", VantoraConstants::Skins::Corvinel, 8},
    {"Corvinel_Chance", VantoraConstants::Skins::Corvinel, 9},
    {"Corvinel_CommunityChest", VantoraConstants::Skins::Corvinel, 9},
};

// A private copy of the shipped board and deck files, one of which each input replaces.
const std::filesystem::path& DataCopy() {
    // Built once per process, on first use. The process id in the folder name keeps fuzzers that
    // run side by side from replacing each other's files.
    static const std::filesystem::path copy = [] {
        const std::filesystem::path dir =
            std::filesystem::temp_directory_path() / ("vantora-fuzz-data-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        for (const auto& entry : std::filesystem::directory_iterator(VANTORA_SOURCE_DATA_DIR)) {
            if (entry.path().extension() == ".json") {
                std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
            }
        }
        return dir;
    }();
    return copy;
}

void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    // The stream is a temporary, so it is flushed and closed when this statement ends and the load
    // that follows sees all the bytes. Truncating keeps no tail of a longer file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    Fuzz::QuietLog();
    Fuzz::FuzzInput in(bytes, size);
    // One byte is enough for five targets: 7 gives 7 % 5 = 2, the 8Board entry.
    const Target& target = kTargets[in.Between(0, std::size(kTargets) - 1)];
    const int seats = in.Between(2, 6);
    const std::uint64_t seed = in.Byte();
    const std::filesystem::path file = DataCopy() / (std::string(target.mFile) + ".json");
    const std::filesystem::path shipped = std::filesystem::path(VANTORA_SOURCE_DATA_DIR) / file.filename();
    // Target, seats and seed took a byte each, so the file's content starts at the fourth byte; an
    // input of three bytes or fewer writes an empty file.
    WriteFile(file, in.Rest());

    VantoraConstants::Start(target.mSkin);
    const Platform::Resources resources(DataCopy());
    const Platform::Result<GameData> data = GameData::Load(resources, target.mSkin, target.mTilesPerRow);
    if (data) {
        Platform::Scheduler scheduler;
        HeadlessView view(scheduler);
        GameSettings settings;
        settings.mSeed = seed;
        settings.mTilesPerRow = target.mTilesPerRow;
        settings.mComputerPlaysEverySeat = true;
        auto scene = std::make_unique<GameScene>(data.Value(), scheduler, view.AsPorts(), settings);
        if (scene->Manager().LaunchSingleplayerGame(seats)) {
            // The input is used up by now, so the game moves only through scheduled tasks. It
            // stops when the game is over, when nothing is left to run, or after 3000 steps, which
            // bounds a game that does not end.
            for (int step = 0; step < 3000 && !scene->Manager().IsPostGame() && scheduler.RunNext(); ++step) {
                Fuzz::RequireLedger(*scene, "step " + std::to_string(step));
            }
        }
        // The scene goes first while the scheduler and view it was given still live; running the
        // scheduler afterwards brings out any task that still reaches for the destroyed scene.
        scene.reset();
        scheduler.RunUntilIdle(60.0);
    } else {
        Fuzz::Require(!data.Message().empty(), "a refused data file without a reason");
    }
    // Puts the shipped content back, so that the next input, which may replace another file, again
    // differs from the shipped set in one file only.
    std::filesystem::copy_file(shipped, file, std::filesystem::copy_options::overwrite_existing);
    return 0;
}
