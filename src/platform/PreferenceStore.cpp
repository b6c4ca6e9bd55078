#include "platform/PreferenceStore.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/DebugLog.h"
#include "platform/PersistentFiles.h"

namespace Qel::Kestrav::Vantora::Platform {

namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string OsError(int error) {
    return std::strerror(error);
}

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &utc);
    return std::string(text, length);
}

bool PathExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::symlink_status(path, error).type() != std::filesystem::file_type::not_found;
}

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
        done += static_cast<std::size_t>(written);
    }
    return true;
}

}  // namespace

std::filesystem::path PreferenceStore::DefaultPath() {
#ifdef __EMSCRIPTEN__
    // The page mounts the browser's storage there and fills it before the game starts.
    return "/persist/preferences.json";
#endif
    if (const auto configDir = Environment("VANTORA_CONFIG_DIR")) {
        return std::filesystem::path(*configDir) / "preferences.json";
    }
    if (const auto xdg = Environment("XDG_CONFIG_HOME"); xdg && std::filesystem::path(*xdg).is_absolute()) {
        return std::filesystem::path(*xdg) / "vantora" / "preferences.json";
    }
    const std::filesystem::path home = Environment("HOME").value_or("");
    return home / ".config" / "vantora" / "preferences.json";
}

PreferenceStore::PreferenceStore(std::filesystem::path file) : mFile(std::move(file)) {
    Load();
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto found = mValues.find(key);
    return found != mValues.end() ? found->second : std::string(fallback);
}

bool PreferenceStore::HasKey(std::string_view key) const {
    return mValues.find(key) != mValues.end();
}

Status PreferenceStore::SetString(std::string_view key, std::string_view value) {
    const auto found = mValues.find(key);
    std::optional<std::string> previous;
    if (found != mValues.end()) {
        previous = std::exchange(found->second, std::string(value));
    } else {
        mValues.emplace(std::string(key), std::string(value));
    }
    Result<std::string> bytes = Encode();
    if (!bytes) {
        if (previous) {
            mValues.find(key)->second = std::move(*previous);
        } else {
            mValues.erase(mValues.find(key));
        }
        return bytes.ToStatus();
    }
    return Write(bytes.Value());
}

Status PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = mValues.find(key);
    if (found == mValues.end()) {
        return Status::Ok();
    }
    mValues.erase(found);
    Result<std::string> bytes = Encode();
    return bytes ? Write(bytes.Value()) : bytes.ToStatus();
}

void PreferenceStore::Load() {
    std::error_code error;
    const auto status = std::filesystem::status(mFile, error);
    if (status.type() == std::filesystem::file_type::not_found ||
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return;
    }
    std::ifstream in(mFile, std::ios::binary);
    if (!in) {
        SetAside("cannot open it: " + OsError(errno));
        return;
    }
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        SetAside("read error");
        return;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& problem) {
        const auto* parseError = dynamic_cast<const nlohmann::json::parse_error*>(&problem);
        SetAside(parseError ? "not JSON, error at byte " + std::to_string(parseError->byte) : "not JSON");
        return;
    }
    if (!document.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    std::map<std::string, std::string, std::less<>> values;
    for (const auto& [key, value] : document.items()) {
        if (!value.is_string()) {
            SetAside("the value of \"" + key + "\" is not a string");
            return;
        }
        values.emplace(key, value.get<std::string>());
    }
    mValues = std::move(values);
}

void PreferenceStore::SetAside(const std::string& reason) {
    const std::string base = mFile.string() + ".unreadable-" + UtcStamp();
    std::string target = base;
    for (int suffix = 2; PathExists(target); ++suffix) {
        target = base + "-" + std::to_string(suffix);
    }
    std::string message = "preferences file " + mFile.string() + " is unreadable (" + reason + "); ";
    if (std::rename(mFile.c_str(), target.c_str()) == 0) {
        KeepPersistentFiles();
        message += "moved it to " + target + " and started with no preferences";
    } else {
        message += "could not move it to " + target + " (" + OsError(errno) +
                   "); it is left in place and changes will not be saved";
        mMustNotOverwrite = true;
    }
    DebugLog::Write(LogCategory::Features, message);
    mLoadProblem = std::move(message);
}

Result<std::string> PreferenceStore::Encode() const {
    try {
        return nlohmann::json(mValues).dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return Result<std::string>::Error("cannot save preferences to " + mFile.string() +
                                          ": keys and values must be valid UTF-8");
    }
}

Status PreferenceStore::Write(const std::string& bytes) const {
    const std::string failure = "cannot save preferences to " + mFile.string() + ": ";
    if (mMustNotOverwrite) {
        return Status::Error(failure + "the unreadable file there could not be moved aside");
    }
    const std::filesystem::path directory =
        mFile.has_parent_path() ? mFile.parent_path() : std::filesystem::path(".");
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        return Status::Error(failure + "cannot create directory " + directory.string() + ": " +
                             error.message());
    }
    std::filesystem::path temporary = mFile;
    temporary += ".tmp";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return Status::Error(failure + "cannot create " + temporary.string() + ": " + OsError(errno));
    }
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const int writeError = errno;
    if (::close(fd) != 0 || !written) {
        const int closeError = written ? errno : writeError;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot write " + temporary.string() + ": " + OsError(closeError));
    }
    if (std::rename(temporary.c_str(), mFile.c_str()) != 0) {
        const int renameError = errno;
        ::unlink(temporary.c_str());
        return Status::Error(failure + "cannot rename " + temporary.string() +
                             " over it: " + OsError(renameError));
    }
    KeepPersistentFiles();
    const int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) {
        return Status::Error(failure + "saved, but cannot open " + directory.string() +
                             " to sync it: " + OsError(errno));
    }
    // Some file systems cannot sync a directory (EINVAL); the rename is then as durable as they allow.
    const bool synced = ::fsync(directoryFd) == 0 || errno == EINVAL;
    const int syncError = errno;
    ::close(directoryFd);
    if (!synced) {
        return Status::Error(failure + "saved, but cannot sync " + directory.string() + ": " +
                             OsError(syncError));
    }
    return Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::Platform
