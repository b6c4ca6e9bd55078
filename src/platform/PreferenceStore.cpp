/*
 * Keeps string preferences in a sorted map that mirrors one JSON file. Construction loads the file
 * once; after that reads are answered from the map alone, while a change edits the map, encodes
 * all of it and replaces the file. A file that cannot be used is moved aside and the map stays
 * empty. If even that move fails, a flag blocks later writes, though changes still take effect in
 * memory.
 */
#include "platform/PreferenceStore.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/AtomicFile.h"
#include "platform/DebugLog.h"
#include "platform/PersistentFiles.h"

namespace Qel::Kestrav::Vantora::Platform {

namespace {

std::optional<std::string> Environment(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to nothing counts as unset, so DefaultPath falls through to its next choice.
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

std::string OsError(int error) {
    return std::strerror(error);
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
    // A relative XDG_CONFIG_HOME is ignored, as it would make the store's place depend on the
    // working directory.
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
    // The map's std::less<> comparator lets a string_view be looked up without building a
    // std::string.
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
        // The old value is kept until encoding succeeds, because a refused change must leave the
        // map as it was.
        previous = std::exchange(found->second, std::string(value));
    } else {
        mValues.emplace(std::string(key), std::string(value));
    }
    // Encoding comes before any file access, so text that JSON cannot hold is undone below without
    // touching the file. Left in the map, it would make each later save fail too, since the whole
    // map is encoded every time.
    Result<std::string> bytes = Encode();
    if (!bytes) {
        if (previous) {
            mValues.find(key)->second = std::move(*previous);
        } else {
            mValues.erase(mValues.find(key));
        }
        return bytes.ToStatus();
    }
    // No rollback from here: when the write fails the map keeps the new value, and the next
    // successful save carries it to disk.
    return Write(bytes.Value());
}

Status PreferenceStore::DeleteKey(std::string_view key) {
    const auto found = mValues.find(key);
    // Deleting an absent key succeeds without rewriting the file.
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
    // Nothing to load is a normal first start and sets no load problem. not_a_directory arises
    // when a parent in the path is a plain file, so no store can exist there either.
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
    // Reaching the end of the file sets eof but not bad, so an ordinary complete read passes.
    if (in.bad()) {
        SetAside("read error");
        return;
    }
    nlohmann::json document;
    try {
        document = nlohmann::json::parse(bytes);
    } catch (const nlohmann::json::exception& problem) {
        // Only parse_error carries a byte position; other exceptions of the library get the
        // shorter reason. An empty file also lands here, as it is not valid JSON.
        const auto* parseError = dynamic_cast<const nlohmann::json::parse_error*>(&problem);
        SetAside(parseError ? "not JSON, error at byte " + std::to_string(parseError->byte) : "not JSON");
        return;
    }
    if (!document.is_object()) {
        SetAside("not a JSON object");
        return;
    }
    // Entries are gathered apart and moved into mValues only once all have passed. One non-string
    // value, such as {"a": "x", "b": 1}, therefore rejects the whole file instead of loading half
    // of it.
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
    std::string message = "preferences file " + mFile.string() + " is unreadable (" + reason + "); ";
    // The move happens before any save can run, so the unreadable bytes survive under the new name
    // and the old name is free for a fresh store.
    const Result<std::filesystem::path> moved = MoveFileAside(mFile, "unreadable");
    if (moved) {
        message += "moved it to " + moved.Value().string() + " and started with no preferences";
    } else {
        message += moved.Message() + "; it is left in place and changes will not be saved";
        // With the file still in its place, a save would rename new content over it; Write checks
        // this flag and refuses.
        mMustNotOverwrite = true;
    }
    DebugLog::Write(LogCategory::Features, message);
    // Moved from only after the log call above has used it; LoadProblem() hands the same text to
    // callers.
    mLoadProblem = std::move(message);
}

Result<std::string> PreferenceStore::Encode() const {
    try {
        // dump throws on strings that are not valid UTF-8, which becomes the error below. An
        // indent of 2 puts each preference on its own line, in key order.
        return nlohmann::json(mValues).dump(2) + "\n";
    } catch (const nlohmann::json::exception&) {
        return Result<std::string>::Error("cannot save preferences to " + mFile.string() +
                                          ": keys and values must be valid UTF-8");
    }
}

Status PreferenceStore::Write(const std::string& bytes) const {
    // Checked at the single point both SetString and DeleteKey save through, so neither can get
    // past it.
    if (mMustNotOverwrite) {
        return Status::Error("cannot save preferences to " + mFile.string() +
                             ": the unreadable file there could not be moved aside");
    }
    return WriteFileAtomically(mFile, bytes);
}

}  // namespace Qel::Kestrav::Vantora::Platform
