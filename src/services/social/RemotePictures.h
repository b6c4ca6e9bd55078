#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ports/PictureFetch.h"

namespace Qel::Kestrav::Vantora::Services {

// The pictures of other people's social accounts at the sizes the screens ask for, each downloaded once per
// run and kept under a picture name of its own, which a stage draws once it has been given the bytes. A
// download that fails is not kept, so a later question tries again.
class RemotePictures {
public:
    // A picture name: the downloaded picture, or the default avatar when it could not be had.
    using Ready = std::function<void(const std::string& picture)>;
    using Downloaded =
        std::function<void(const std::string& picture, const std::vector<std::uint8_t>& bytes)>;

    // Without a source every question gets the default avatar.
    explicit RemotePictures(PictureFetch* source) : mSource(source) {}
    RemotePictures(const RemotePictures&) = delete;
    RemotePictures& operator=(const RemotePictures&) = delete;

    // `ready` runs at once for a picture kept before, else on the main thread when its download ends.
    void Fetch(const std::string& accountId, int pixels, Ready ready);
    // Bytes downloaded elsewhere (the backend's identities), kept as if fetched here.
    void Keep(const std::string& accountId, int pixels, std::vector<std::uint8_t> bytes);
    // Who hears of every picture: at once of those kept so far, then of each one as it arrives, before the
    // questions waiting for it are answered. An empty one stops it.
    void SetOnDownloaded(Downloaded downloaded);

private:
    struct Entry {
        std::string mName;
        std::vector<std::uint8_t> mBytes;
        bool mDownloading = false;
        std::vector<Ready> mWaiting;
    };
    using Key = std::pair<std::string, int>;

    Entry& Add(const Key& key);

    PictureFetch* mSource;
    std::map<Key, Entry> mEntries;
    Downloaded mOnDownloaded;
    int mNamed = 0;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Services
