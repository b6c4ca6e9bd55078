#pragma once

#include <string>
#include <string_view>

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// Where a host or an application id is set: the environment first (a developer's override), then the
// preference store. Both names are part of the setting so that messages can point at them.
struct ServiceSetting {
    std::string_view mEnvironment;
    std::string_view mPreference;

    // Empty when set in neither place; leading and trailing spaces are dropped.
    std::string Read(const Platform::PreferenceStore* preferences) const;
    // "VANTORA_X (or the preference \"X\")", for messages.
    std::string Describe() const;
};

}  // namespace Qel::Kestrav::Vantora::Services
