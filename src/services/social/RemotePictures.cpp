#include "services/social/RemotePictures.h"

#include "platform/DebugLog.h"
#include "services/profile/LocalPlayerProfile.h"

namespace Qel::Kestrav::Vantora::Services {

RemotePictures::Entry& RemotePictures::Add(const Key& key) {
    Entry& entry = mEntries[key];
    if (entry.mName.empty()) {
        // Numbered, so that no account id (another device's text) ever becomes part of a picture name.
        entry.mName = LocalPlayerProfile::RemotePicture(++mNamed);
    }
    return entry;
}

void RemotePictures::Fetch(const std::string& accountId, int pixels, Ready ready) {
    if (mSource == nullptr) {
        ready(LocalPlayerProfile::kDefaultAvatar);
        return;
    }
    const Key key{accountId, pixels};
    Entry& entry = Add(key);
    if (!entry.mBytes.empty()) {
        ready(entry.mName);
        return;
    }
    entry.mWaiting.push_back(std::move(ready));
    if (entry.mDownloading) {
        return;
    }
    entry.mDownloading = true;
    std::weak_ptr<bool> alive = mAlive;
    mSource->FetchProfilePicture(
        accountId, pixels, [this, alive, key](Platform::Result<std::vector<std::uint8_t>> picture) {
            if (alive.expired()) {
                return;
            }
            Entry& done = mEntries[key];
            std::vector<Ready> waiting = std::move(done.mWaiting);
            done.mWaiting.clear();
            done.mDownloading = false;
            std::string shown = LocalPlayerProfile::kDefaultAvatar;
            if (picture && !picture.Value().empty()) {
                done.mBytes = std::move(picture.Value());
                shown = done.mName;
                if (mOnDownloaded) {
                    mOnDownloaded(done.mName, done.mBytes);
                }
            } else {
                Platform::DebugLog::Write(Platform::LogCategory::Network,
                                          "a player's picture is not available, the default avatar stays: " +
                                              (picture ? std::string("no bytes") : picture.Message()));
            }
            for (const Ready& answer : waiting) {
                answer(shown);
            }
        });
}

void RemotePictures::Keep(const std::string& accountId, int pixels, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) {
        return;
    }
    Entry& entry = Add({accountId, pixels});
    entry.mBytes = std::move(bytes);
    if (mOnDownloaded) {
        mOnDownloaded(entry.mName, entry.mBytes);
    }
}

void RemotePictures::SetOnDownloaded(Downloaded downloaded) {
    mOnDownloaded = std::move(downloaded);
    if (!mOnDownloaded) {
        return;
    }
    for (const auto& [key, entry] : mEntries) {
        if (!entry.mBytes.empty()) {
            mOnDownloaded(entry.mName, entry.mBytes);
        }
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
