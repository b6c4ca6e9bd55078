/*
 * Picks the implementation of RemoteConfig from one setting when the object is made; a later
 * change of the setting needs a new object. The overload with a backend handles only the word
 * "backend" itself and leaves everything else to the other overload. There, web addresses go to
 * HttpRemoteConfig, other texts are taken as file paths, and no usable source gives an object
 * whose fetches fail.
 */
#include "services/config/RemoteConfigSource.h"

#include <string>

#include "services/backend/BackendRemoteConfig.h"
#include "services/config/FileRemoteConfig.h"
#include "services/config/HttpRemoteConfig.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

// Stands in for a missing source, so callers get an object and not null. The error reaches
// `fetched` before Fetch returns.
class UnsetRemoteConfig final : public RemoteConfig {
public:
    void Fetch(Fetched fetched) override {
        if (fetched) {
            fetched(Platform::Result<Values>::Error("No remote configuration source is set; set " +
                                                    kRemoteConfigSetting.Describe() +
                                                    " to a file path or an http(s) address."));
        }
    }
};

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.size() >= prefix.size() && std::string_view(text).substr(0, prefix.size()) == prefix;
}

}  // namespace

std::unique_ptr<RemoteConfig> MakeRemoteConfig(HttpClient& http, Platform::PreferenceStore* preferences,
                                               BackendClient* backend) {
    if (backend != nullptr && kRemoteConfigSetting.Read(preferences) == "backend") {
        return std::make_unique<BackendRemoteConfig>(*backend, preferences);
    }
    return MakeRemoteConfig(http, static_cast<const Platform::PreferenceStore*>(preferences));
}

std::unique_ptr<RemoteConfig> MakeRemoteConfig(HttpClient& http,
                                               const Platform::PreferenceStore* preferences) {
    const std::string source = kRemoteConfigSetting.Read(preferences);
    // No client is at hand in this overload, so "backend" is treated like an unset source instead
    // of being opened as a file of that name.
    if (source.empty() || source == "backend") {
        return std::make_unique<UnsetRemoteConfig>();
    }
    if (StartsWith(source, "http://") || StartsWith(source, "https://")) {
        return std::make_unique<HttpRemoteConfig>(http, source);
    }
    // The path is not checked here; a missing file shows up as an error on each fetch.
    return std::make_unique<FileRemoteConfig>(source);
}

}  // namespace Qel::Kestrav::Vantora::Services
