#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Backend {

// `bytes` bytes from the system's cryptographic generator, as lower-case hex.
Platform::Result<std::string> RandomHex(std::size_t bytes);
// SHA-256 of the text as lower-case hex: what the store keeps instead of a custom id or a ticket, so that
// reading the database gives no way to log in.
std::string Digest(std::string_view text);

}  // namespace Qel::Kestrav::Vantora::Backend
