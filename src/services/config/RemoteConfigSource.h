#pragma once

#include <memory>

#include "ports/RemoteConfig.h"
#include "services/config/ServiceSetting.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// Names where the published settings come from: a file path or an http(s) address.
inline constexpr ServiceSetting kRemoteConfigSetting{"VANTORA_REMOTE_CONFIG", "RemoteConfigSource"};

// The source the setting names; with none set, every fetch fails and says how to set one. The client must
// outlive the result.
std::unique_ptr<RemoteConfig> MakeRemoteConfig(HttpClient& http,
                                               const Platform::PreferenceStore* preferences);

}  // namespace Qel::Kestrav::Vantora::Services
