/*
 * Fetches the title's settings from the backend in one or two steps: Fetch goes straight to Read
 * when a session exists and otherwise logs in first, handing `fetched` on to Read. A failure at
 * either step reaches `fetched` as an error result. Both answers watch mAlive through a weak
 * pointer, so once this object is destroyed they end without calling `fetched`.
 */
#include "services/backend/BackendRemoteConfig.h"

#include "services/backend/InstallationId.h"

namespace Qel::Kestrav::Vantora::Services {

using nlohmann::json;

BackendRemoteConfig::BackendRemoteConfig(BackendClient& backend, Platform::PreferenceStore* preferences)
    : mBackend(backend), mPreferences(preferences) {}

void BackendRemoteConfig::Fetch(Fetched fetched) {
    if (mBackend.HasSession()) {
        Read(std::move(fetched));
        return;
    }
    // mAlive is owned by this object alone, so the weak pointer expires with it. The answer has to
    // test that before it touches `this`.
    std::weak_ptr<bool> alive = mAlive;
    mBackend.Login(InstallationId::Get(mPreferences), "",
                   [this, alive, fetched = std::move(fetched)](Platform::Result<json> login) mutable {
                       if (alive.expired()) {
                           return;
                       }
                       if (!login) {
                           if (fetched) {
                               fetched(Platform::Result<Values>::Error(login.Message()));
                           }
                           return;
                       }
                       Read(std::move(fetched));
                   });
}

void BackendRemoteConfig::Read(Fetched fetched) {
    std::weak_ptr<bool> alive = mAlive;
    mBackend.Call(
        "/v1/config/read", json::object(),
        [alive, fetched = std::move(fetched)](Platform::Result<json> answer) {
            // This answer uses no member, yet it still stays silent once the object is gone, as
            // the login answer does.
            if (alive.expired() || !fetched) {
                return;
            }
            if (!answer) {
                fetched(Platform::Result<Values>::Error(answer.Message()));
                return;
            }
            // A missing "values" yields null, which fails the object test below and is reported as
            // an error, whereas an empty object succeeds with no settings.
            const json values = answer.Value().value("values", json());
            if (!values.is_object()) {
                fetched(Platform::Result<Values>::Error("The backend's configuration is not an object."));
                return;
            }
            Values out;
            for (const auto& [key, value] : values.items()) {
                // Values that are not strings are skipped: {"a": "1", "b": 2} yields only "a".
                // ParseRemoteConfig, by contrast, rejects such a document as a whole.
                if (value.is_string()) {
                    out[key] = value.get<std::string>();
                }
            }
            fetched(Platform::Result<Values>(std::move(out)));
        });
}

}  // namespace Qel::Kestrav::Vantora::Services
