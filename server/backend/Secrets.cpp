/*
 * Makes random secrets and the digests that stand for them, both written by Hex as two lower-case
 * digits per byte. Login uses both: it hands out RandomHex's text and saves its Digest.
 */
#include "backend/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <vector>

namespace Qel::Kestrav::Vantora::Backend {

namespace {

std::string Hex(const unsigned char* bytes, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(count * 2);
    for (std::size_t k = 0; k < count; ++k) {
        text += kDigits[bytes[k] >> 4];
        text += kDigits[bytes[k] & 0xF];
    }
    return text;
}

}  // namespace

Platform::Result<std::string> RandomHex(std::size_t bytes) {
    std::vector<unsigned char> buffer(bytes);
    // Only a return of 1 means the buffer was filled; otherwise its zero bytes must not become a
    // secret.
    if (RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) != 1) {
        return Platform::Result<std::string>::Error("The system's random generator failed.");
    }
    return Hex(buffer.data(), buffer.size());
}

// No salt is added, so equal text gives equal digests and a session can be looked up by its
// ticket's digest.
std::string Digest(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
    return Hex(digest, length);
}

}  // namespace Qel::Kestrav::Vantora::Backend
