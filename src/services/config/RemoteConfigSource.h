#pragma once

#include <memory>

#include "ports/RemoteConfig.h"
#include "services/config/ServiceSetting.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

class BackendClient;

// Names where the published settings come from: a file path, an http(s) address, or "backend".
inline constexpr ServiceSetting kRemoteConfigSetting{"VANTORA_REMOTE_CONFIG", "RemoteConfigSource"};

// The source the setting names; with none set, every fetch fails and says how to set one. The client must
// outlive the result.
std::unique_ptr<RemoteConfig> MakeRemoteConfig(HttpClient& http,
                                               const Platform::PreferenceStore* preferences);
// The same, where "backend" reads the game backend through `backend` (null: it fails like an unset source);
// the store keeps the installation's id the backend login needs.
std::unique_ptr<RemoteConfig> MakeRemoteConfig(HttpClient& http, Platform::PreferenceStore* preferences,
                                               BackendClient* backend);

}  // namespace Qel::Kestrav::Vantora::Services
