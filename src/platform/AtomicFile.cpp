/*
 * Saves whole files by way of a temporary next to the target, and moves unwanted files aside under
 * a stamped name. A save runs in a fixed order: make the folder, fill and sync the temporary,
 * rename it over the target, hand the folder on, then sync the folder itself. Failures come back
 * as a Status or Result whose text joins the path with the OS error, so errno is copied before a
 * later call can change it.
 */
#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/PersistentFiles.h"

namespace Qel::Kestrav::Vantora::Platform {

namespace {

// Writes all bytes, retrying on interruption and short writes; false with errno set on failure.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // A write may take fewer bytes than asked; the next round goes on from here. With 10 bytes
        // and a first write of 4, the second asks for the remaining 6.
        done += static_cast<std::size_t>(written);
    }
    return true;
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    // strftime returns the length without the terminator, 15 characters for a four-digit year, so
    // the string is built from exactly that many.
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return std::string(text, length);
}

}  // namespace

Status WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    const std::string failure = "cannot save " + file.string() + ": ";
    // A bare file name has an empty parent path, which could not be opened for the sync below; "."
    // stands for the working directory.
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return Status::Error(failure + "cannot create " + directory.string() + ": " + error.message());
    }
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    // O_TRUNC discards what an interrupted save may have left in the temporary. A newly created
    // one is readable and writable by its owner only.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Status::Error(failure + "cannot create " + temporary.string() + ": " + std::strerror(errno));
    }
    // Synced before the rename, so that after a power cut the name never points at bytes not yet on disk.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    // close comes first in the condition so that the descriptor is released even when writing
    // failed. It may overwrite errno, so the earlier value is reported unless close was the step
    // that failed.
    if (::close(fd) != 0 || !written) {
        const int reported = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot write " + temporary.string() + ": " + std::strerror(reported));
    }
    // Both names are in one folder, hence normally on one file system, where rename replaces the
    // target in a single step.
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot rename " + temporary.string() +
                             " over it: " + std::strerror(renameError));
    }
    // Must follow the rename, since the browser copy takes the folder as it stands. Coming before
    // the folder sync, it also runs when that sync fails.
    KeepPersistentFiles();
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        // From here on an error means the new bytes are already in place and only their durability
        // is in doubt.
        return Status::Error(failure + "saved, but cannot open " + directory.string() +
                             " to sync it: " + std::strerror(errno));
    }
    // Some file systems cannot sync a directory (EINVAL); the rename is then as durable as they allow.
    const bool synced = ::fsync(directoryFd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(directoryFd);
    if (!synced) {
        return Status::Error(failure + "saved, but cannot sync " + directory.string() + ": " +
                             std::strerror(syncError));
    }
    return Status::Ok();
}

Result<std::filesystem::path> MoveFileAside(const std::filesystem::path& file, std::string_view why) {
    const std::string base = file.string() + "." + std::string(why) + "-" + UtcStamp();
    std::filesystem::path target = base;
    std::error_code error;
    // symlink_status does not follow links, so a dangling link also counts as a taken name; rename
    // would replace it.
    for (int suffix = 2;
         std::filesystem::symlink_status(target, error).type() != std::filesystem::file_type::not_found;
         ++suffix) {
        target = base + "-" + std::to_string(suffix);
    }
    if (std::rename(file.c_str(), target.c_str()) != 0) {
        return Result<std::filesystem::path>::Error("cannot move " + file.string() + " to " +
                                                    target.string() + ": " + std::strerror(errno));
    }
    KeepPersistentFiles();
    return target;
}

}  // namespace Qel::Kestrav::Vantora::Platform
