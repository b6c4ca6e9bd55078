#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora::Services {

// The last profile set in this process. It outlives every main scene, so that the scene built after a match
// takes the profile from here instead of downloading a social-network picture again.
class LocalPlayerProfile {
public:
    static constexpr const char* kDefaultAvatar = "default";
    // The picture name under which a downloaded picture is drawn.
    static constexpr const char* kDownloadedPhoto = "profile_photo";
    // The name of the n-th downloaded picture of another person ("profile_photo_3").
    static std::string RemotePicture(int number) {
        return std::string(kDownloadedPhoto) + "_" + std::to_string(number);
    }
    // Whether a picture name is one of the downloaded pictures, drawn from bytes a stage was given.
    static bool IsDownloadedPicture(const std::string& picture) {
        return picture.rfind(kDownloadedPhoto, 0) == 0;
    }

    static inline bool IsProfileLoaded = false;
    static inline std::string Name;
    static inline std::string LoginMode;
    static inline std::string ProfileID;
    // A picture name: a guest picture, the default avatar or kDownloadedPhoto.
    static inline std::string Photo;
    // The encoded bytes of kDownloadedPhoto; empty unless Photo names it.
    static inline std::vector<std::uint8_t> PhotoBytes;

    static void SetLocalPlayerProfile(const std::string& name, const std::string& loginMode,
                                      const std::string& id, const std::string& photo);
    // What a fresh process holds.
    static void Forget();

    // The guest picture of a number ("guest7"), as the game names pictures; the default avatar for a number
    // out of range.
    static std::string GuestPicture(int number);
    static constexpr int kGuestPictureCount = 24;
};

}  // namespace Qel::Kestrav::Vantora::Services
