#pragma once

#include <memory>

#include "ports/RemoteConfig.h"
#include "services/backend/BackendClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The title's published settings read from the backend. Reading needs a session: without one it logs
// in first with this installation's identifier.
class BackendRemoteConfig final : public RemoteConfig {
public:
    // The client and the store must outlive this object.
    BackendRemoteConfig(BackendClient& backend, Platform::PreferenceStore* preferences);

    void Fetch(Fetched fetched) override;

private:
    void Read(Fetched fetched);

    BackendClient& mBackend;
    Platform::PreferenceStore* mPreferences;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Services
