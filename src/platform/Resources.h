#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Platform {

// Resource text files, looked up by name (without the ".json") in one data directory.
class Resources {
public:
    explicit Resources(std::filesystem::path dataDir);

    // The data folder of an installed or copied tree, share/vantora beside the program's bin folder,
    // when it exists; else $VANTORA_DATA_DIR when set and not empty; else the data folder of the source
    // tree (a developer build run from its build folder).
    static std::filesystem::path DefaultDataDir();
    // As DefaultDataDir, for a program at `executable`; an empty path skips the installed folder.
    static std::filesystem::path DefaultDataDirFor(const std::filesystem::path& executable);
    // Where share/vantora would be for a program at `executable`: <prefix>/bin/X gives
    // <prefix>/share/vantora.
    static std::filesystem::path InstalledDataDirFor(const std::filesystem::path& executable);

    const std::filesystem::path& DataDir() const { return mDataDir; }
    std::filesystem::path PathOf(std::string_view name) const;

    // A name must be non-empty and free of '/', '\\' and "..", so it cannot leave the data directory.
    Result<std::string> ReadText(std::string_view name) const;
    Result<nlohmann::json> ReadJson(std::string_view name) const;

private:
    std::filesystem::path mDataDir;
};

}  // namespace Qel::Kestrav::Vantora::Platform
