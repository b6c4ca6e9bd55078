#include "services/backend/InstallationId.h"

#include <array>
#include <random>

#include "platform/HexText.h"
#include "platform/PreferenceStore.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

// std::random_device reads the system's cryptographic generator on the platforms the game runs on.
std::string MakeSecret() {
    std::random_device device;
    std::array<unsigned char, 16> bytes{};
    for (std::size_t word = 0; word < bytes.size(); word += 4) {
        const std::uint32_t bits = device();
        for (std::size_t k = 0; k < 4; ++k) {
            bytes[word + k] = static_cast<unsigned char>(bits >> (8 * k));
        }
    }
    return Platform::HexText(bytes);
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
