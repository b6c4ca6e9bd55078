#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/PersistentFiles.h"

namespace Qel::Kestrav::Vantora::Platform {

Status WriteFileAtomically(const std::filesystem::path& file, const std::string& bytes) {
    const std::string failure = "cannot save " + file.string() + ": ";
    const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return Status::Error(failure + "cannot create " + directory.string() + ": " + error.message());
    }
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Status::Error(failure + "cannot create " + temporary.string() + ": " + std::strerror(errno));
    }
    std::size_t done = 0;
    bool written = true;
    while (written && done < bytes.size()) {
        const ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno != EINTR) {
            written = false;
        } else if (count > 0) {
            done += static_cast<std::size_t>(count);
        }
    }
    // Synced before the rename, so that after a power cut the name never points at bytes not yet on disk.
    written = written && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int reported = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot write " + temporary.string() + ": " + std::strerror(reported));
    }
    if (std::rename(temporary.c_str(), file.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot rename " + temporary.string() +
                             " over it: " + std::strerror(renameError));
    }
    KeepPersistentFiles();
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Platform
