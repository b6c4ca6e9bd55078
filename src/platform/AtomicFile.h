#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Platform {

// Replaces `file` with `bytes` so that a reader, or a process killed at any moment, finds either the old
// file whole or the new one whole: the bytes go to "<file>.tmp", are synced, and the temporary is renamed
// over the file; the folder is then handed on to the browser's storage (KeepPersistentFiles). The folder is
// made when missing. The Status names the path and the OS error.
Status WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes);

// Keeps a file the program will not read again, for whoever looks into it: renames it to
// "<file>.<why>-<UTC time>" (with "-2", "-3", ... when that name is taken) and returns the new path.
Result<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string_view why);

}  // namespace Qel::Kestrav::Vantora::Platform
