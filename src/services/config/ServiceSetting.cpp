/*
 * Looks a setting up in the environment and then in the preference store, and words its two names
 * for messages.
 */
#include "services/config/ServiceSetting.h"

#include <cstdlib>

#include "platform/PreferenceStore.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

// Cuts blanks at both ends and keeps inner ones: in "  a b " first is 2 and last is 4, so three
// characters, "a b", remain. Text of blanks alone gives an empty string.
std::string Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

std::string ServiceSetting::Read(const Platform::PreferenceStore* preferences) const {
    if (!mEnvironment.empty()) {
        // getenv needs a terminated string, which a string_view does not promise.
        const std::string name(mEnvironment);
        if (const char* value = std::getenv(name.c_str())) {
            std::string trimmed = Trimmed(value);
            // A variable that is set but blank counts as unset, so the preference still applies.
            if (!trimmed.empty()) {
                return trimmed;
            }
        }
    }
    if (preferences != nullptr && !mPreference.empty()) {
        return Trimmed(preferences->GetString(mPreference));
    }
    return {};
}

std::string ServiceSetting::Describe() const {
    std::string text(mEnvironment);
    if (!mPreference.empty()) {
        text += " (or the preference \"" + std::string(mPreference) + "\")";
    }
    return text;
}

}  // namespace Qel::Kestrav::Vantora::Services
