// The preference file of any content: it loads or is set aside, and what is set afterwards reads back.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "platform/PreferenceStore.h"

using namespace Qel::Kestrav::Vantora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    // Built once per process. The process id in the name keeps fuzzers that run side by side out
    // of each other's directory.
    static const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vantora-fuzz-preferences-" + std::to_string(::getpid()));
    // Emptied before each input, so that no file an earlier input left behind can sway this one.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::filesystem::path file = dir / "preferences.json";

    Fuzz::FuzzInput in(bytes, size);
    const std::string key = in.Text(32);
    const std::string value = in.Text(64);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the store opens it.
    std::ofstream(file, std::ios::binary) << in.Rest();

    Platform::PreferenceStore store(file);
    if (store.LoadProblem()) {
        Fuzz::Require(!std::filesystem::exists(file), "an unreadable preference file was left in place");
        Fuzz::Require(!store.HasKey(key), "a store that could not load holds a key");
    }
    const bool hadKey = store.HasKey(key);
    const std::string before = store.GetString(key);
    const Platform::Status set = store.SetString(key, value);

    // A second store on the same path reads from the disk, so the checks below test the written
    // bytes and not what the first store holds in memory.
    const Platform::PreferenceStore reread(file);
    if (set) {
        Fuzz::Require(!reread.LoadProblem().has_value(),
                      "a written preference file does not load: " + reread.LoadProblem().value_or(""));
        Fuzz::Require(reread.GetString(key) == value, "a value set does not read back");
    } else if (hadKey && std::filesystem::exists(file)) {
        Fuzz::Require(reread.GetString(key) == before, "a refused change altered the file");
    }
    return 0;
}
