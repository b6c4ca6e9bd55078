/*
 * Makes random hex tokens and SHA-256 hex digests with OpenSSL.
 */
#include "backend/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <span>
#include <vector>

#include "platform/HexText.h"

namespace Qel::Kestrav::Vantora::Backend {

Platform::Result<std::string> RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // RAND_bytes returns 1 only on success; any other result becomes an error, so a buffer it did
    // not fill is never handed out as random.
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        return Platform::Result<std::string>::Error("The system's random generator failed.");
    }
    return Platform::HexText(buffer);
}

std::string Digest(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Platform::HexText(std::span<const unsigned char>(digest, length));
}

}  // namespace Qel::Kestrav::Vantora::Backend
