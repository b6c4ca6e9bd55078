#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Platform {

// Key-value preferences of strings in one JSON object file. Every change is written through at once,
// atomically (temporary file, fsync, rename over the store, fsync of the directory), and handed on to the
// browser's storage in the web build (KeepPersistentFiles).
class PreferenceStore {
public:
    // $VANTORA_CONFIG_DIR/preferences.json when set and not empty; else
    // $XDG_CONFIG_HOME/vantora/preferences.json when that is set, absolute and not empty; else
    // $HOME/.config/vantora/preferences.json (relative to the working directory when HOME is not set).
    // In the web build always /persist/preferences.json, the folder the page keeps in the browser's storage.
    static std::filesystem::path DefaultPath();

    // A missing file is an empty store. A file that cannot be loaded is renamed to
    // "<file>.unreadable-<UTC yyyymmddThhmmss>[-N]", reported once, and the store starts empty.
    explicit PreferenceStore(std::filesystem::path file);

    const std::filesystem::path& Path() const { return mFile; }

    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    bool HasKey(std::string_view key) const;

    // On a failed write the change stays in memory and the Status names the path and the OS error.
    // Keys and values must be valid UTF-8; others are refused and nothing changes.
    Status SetString(std::string_view key, std::string_view value);
    Status DeleteKey(std::string_view key);

    // Why the file could not be loaded and where the unreadable copy went; empty when it loaded.
    const std::optional<std::string>& LoadProblem() const { return mLoadProblem; }

private:
    void Load();
    void SetAside(const std::string& reason);
    Result<std::string> Encode() const;
    Status Write(const std::string& bytes) const;

    std::filesystem::path mFile;
    std::map<std::string, std::string, std::less<>> mValues;
    std::optional<std::string> mLoadProblem;
    // Set when an unreadable file could not be moved aside: saving would destroy its bytes.
    bool mMustNotOverwrite = false;
};

}  // namespace Qel::Kestrav::Vantora::Platform
