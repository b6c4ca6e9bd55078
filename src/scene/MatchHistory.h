#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/Result.h"
#include "scene/ReplayFile.h"

namespace Qel::Kestrav::Vantora {

class GameScene;

// A match this device saw to its end, kept as its replay file with what the history lists about it.
struct FinishedMatch {
    // Seen from the winner's seat when the match was won, else from this device's own seat, so that a
    // replay runs to the last recorded call.
    ReplayRecording mRecording;
    // single, local, watch or online.
    std::string mMode;
    std::vector<std::string> mPictures;
    // Seconds since 1970-01-01 UTC.
    std::int64_t mFinishedAt = 0;
    // None when this device's own seat was out while others still played.
    std::optional<int> mWinner;

    // The match in `scene` as it ended, its decks as `dealt` records them.
    static FinishedMatch Of(GameScene& scene, const ReplayRecording& dealt, std::int64_t finishedAt);

    nlohmann::json ToJson() const;
    static Platform::Result<FinishedMatch> FromJson(const nlohmann::json& file);
};

// The finished matches kept on this device, one file each in a folder of their own, named by the time each
// ended so that their names sort oldest first. Only the newest kKept are kept.
class MatchHistory {
public:
    static constexpr std::size_t kKept = 50;

    struct Entry {
        std::filesystem::path mFile;
        FinishedMatch mMatch;
    };
    struct Listing {
        // Newest first.
        std::vector<Entry> mMatches;
        // "<file name>: <why>" for each file that could not be read.
        std::vector<std::string> mSkipped;
    };

    explicit MatchHistory(std::filesystem::path folder) : mFolder(std::move(folder)) {}
    // The history's folder beside the preferences.
    static std::filesystem::path FolderIn(const std::filesystem::path& configFolder);
    const std::filesystem::path& Folder() const { return mFolder; }

    // Writes the match as a new file, atomically, then removes the oldest files beyond kKept; the file
    // written. A failure names the file and why; the history is then left as it was.
    Platform::Result<std::filesystem::path> Keep(const FinishedMatch& match) const;
    Listing List() const;
    static Platform::Result<FinishedMatch> Read(const std::filesystem::path& file);

private:
    // The history's files, oldest first.
    std::vector<std::filesystem::path> Files() const;

    std::filesystem::path mFolder;
};

}  // namespace Qel::Kestrav::Vantora
