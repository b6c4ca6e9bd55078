/*
 * Turns JSON text into settings, all or nothing: the first problem found ends the reading with a
 * message that names the origin.
 */
#include "services/config/RemoteConfigJson.h"

#include <nlohmann/json.hpp>
#include <string>

namespace Qel::Kestrav::Vantora::Services {

Platform::Result<RemoteConfig::Values> ParseRemoteConfig(std::string_view text, std::string_view origin) {
    using Outcome = Platform::Result<RemoteConfig::Values>;
    const std::string where(origin);
    // The last argument turns exceptions off, so malformed text comes back as a discarded value,
    // which has to be tested before the type is.
    const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) {
        return Outcome::Error("The remote configuration from " + where + " is not valid JSON.");
    }
    if (!document.is_object()) {
        return Outcome::Error("The remote configuration from " + where +
                              " must be a JSON object of names and texts, not " + document.type_name() + ".");
    }
    RemoteConfig::Values values;
    for (const auto& [key, value] : document.items()) {
        // One wrong value rejects the document, including the values already read: {"a": "1", "b":
        // 2} fails with a message that "b" is a number. An empty object passes and gives no
        // values.
        if (!value.is_string()) {
            return Outcome::Error("The remote configuration from " + where + " gives \"" + key + "\" a " +
                                  value.type_name() + "; every value must be a text in quotes.");
        }
        values.emplace(key, value.get<std::string>());
    }
    return values;
}

}  // namespace Qel::Kestrav::Vantora::Services
