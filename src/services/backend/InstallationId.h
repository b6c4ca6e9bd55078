#pragma once

#include <string>

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The backend's custom identifier of this installation: a random 128-bit secret (32 hex digits) made on
// first use and kept in the preference store. It is a password in all but name: never log it.
class InstallationId {
public:
    static constexpr const char* kPreference = "BackendInstallationId";

    // The stored secret, made and saved when there is none (or it is malformed). Without a store it lives
    // as long as the process.
    static std::string Get(Platform::PreferenceStore* preferences);
    static bool IsWellFormed(const std::string& text);
};

}  // namespace Qel::Kestrav::Vantora::Services
