/*
 * Sets and clears the process-wide profile and turns guest numbers into picture names.
 */
#include "services/profile/LocalPlayerProfile.h"

namespace Qel::Kestrav::Vantora::Services {

void LocalPlayerProfile::SetLocalPlayerProfile(const std::string& name, const std::string& loginMode,
                                               const std::string& id, const std::string& photo) {
    IsProfileLoaded = true;
    Name = name;
    LoginMode = loginMode;
    ProfileID = id;
    Photo = photo;
    // Bytes of an earlier download would no longer match the named picture. For the downloaded
    // photo they are kept, whether set before or after this call.
    if (photo != kDownloadedPhoto) {
        PhotoBytes.clear();
    }
}

void LocalPlayerProfile::Forget() {
    IsProfileLoaded = false;
    Name.clear();
    LoginMode.clear();
    ProfileID.clear();
    Photo.clear();
    PhotoBytes.clear();
}

std::string LocalPlayerProfile::GuestPicture(int number) {
    // Valid numbers are 0 to 23: 23 gives "guest23", while -1 and 24 give the default avatar.
    if (number < 0 || number >= kGuestPictureCount) {
        return kDefaultAvatar;
    }
    return "guest" + std::to_string(number);
}

}  // namespace Qel::Kestrav::Vantora::Services
