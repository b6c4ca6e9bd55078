/*
 * Moves the profile between its struct and four string keys in the preference store.
 */
#include "services/profile/SavedProfile.h"

namespace Qel::Kestrav::Vantora::Services {

bool SavedProfile::IsSetUp(const Platform::PreferenceStore& store) {
    return store.GetString(kSetupKey) == "True";
}

SavedProfile SavedProfile::Read(const Platform::PreferenceStore& store) {
    // Filled by position in the order of the fields. All three are strings, so a swapped pair
    // would still compile.
    return {store.GetString(kModeKey), store.GetString(kIdKey), store.GetString(kNameKey)};
}

Platform::Status SavedProfile::Write(Platform::PreferenceStore& store) const {
    for (const auto& [key, value] :
         {std::pair{kSetupKey, std::string("True")}, std::pair{kModeKey, mLoginMode}, std::pair{kIdKey, mId},
          std::pair{kNameKey, mName}}) {
        // The first failed write ends the loop, and its status goes to the caller.
        if (Platform::Status written = store.SetString(key, value); !written) {
            return written;
        }
    }
    return Platform::Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Services
