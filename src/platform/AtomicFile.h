#pragma once

#include <filesystem>
#include <string>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Platform {

// Replaces `file` with `bytes` so that a reader, or a process killed at any moment, finds either the old
// file whole or the new one whole: the bytes go to "<file>.tmp", are synced, and the temporary is renamed
// over the file; the folder is then handed on to the browser's storage (KeepPersistentFiles). The folder is
// made when missing. The Status names the path and the OS error.
Status WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);

}  // namespace Qel::Kestrav::Vantora::Platform
