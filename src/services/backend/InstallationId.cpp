#include "services/backend/InstallationId.h"

#include <random>

#include "platform/PreferenceStore.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

// std::random_device reads the system's cryptographic generator on the platforms the game runs on.
std::string MakeSecret() {
    std::random_device device;
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        for (int nibble = 0; nibble < 8; ++nibble) {
            text += kDigits[bits & 0xF];
            bits >>= 4;
        }
    }
    return text;
}

}  // namespace

bool InstallationId::IsWellFormed(const std::string& text) {
    return text.size() == 32 && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::string InstallationId::Get(Platform::PreferenceStore* preferences) {
    if (preferences == nullptr) {
        static const std::string kProcessSecret = MakeSecret();
        return kProcessSecret;
    }
    std::string secret = preferences->GetString(kPreference);
    if (!IsWellFormed(secret)) {
        secret = MakeSecret();
        // When saving fails the secret still serves this run; the next run makes another account.
        (void)preferences->SetString(kPreference, secret);
    }
    return secret;
}

}  // namespace Qel::Kestrav::Vantora::Services
