#pragma once

#include <filesystem>
#include <utility>

#include "ports/RemoteConfig.h"

namespace Qel::Kestrav::Vantora::Services {

// Published settings kept in a local JSON file, read afresh on every fetch.
class FileRemoteConfig final : public RemoteConfig {
public:
    explicit FileRemoteConfig(std::filesystem::path file) : mFile(std::move(file)) {}

    // Reads the file at once: `fetched` runs before Fetch returns.
    void Fetch(Fetched fetched) override;

    const std::filesystem::path& File() const { return mFile; }

private:
    std::filesystem::path mFile;
};

}  // namespace Qel::Kestrav::Vantora::Services
