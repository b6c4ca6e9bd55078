/*
 * Gives a test a private directory for as long as the owning object lives, with helpers that write
 * and read back whole files.
 */
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace Qel::Kestrav::Vantora::Platform {

// A fresh directory under the system temporary directory, removed with everything in it.
class TemporaryDirectory {
public:
    TemporaryDirectory() {
        static std::atomic<int> counter{0};
        mPath = std::filesystem::temp_directory_path() /
                ("vantora-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        // Process ids are reused, so a process that ended without running destructors may have
        // left a directory of the same name.
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~TemporaryDirectory() {
        std::error_code ignored;
        // The overload taking an error code reports failure without throwing; an exception leaving
        // a destructor would end the program.
        std::filesystem::remove_all(mPath, ignored);
    }
    TemporaryDirectory(const TemporaryDirectory&) = delete;
    TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

    std::filesystem::path Write(const std::string& name, std::string_view bytes) const {
        const std::filesystem::path file = mPath / name;
        // Replaces any file of that name. The temporary stream closes with this statement, before
        // the path is returned.
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    }

    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

private:
    std::filesystem::path mPath;
};

}  // namespace Qel::Kestrav::Vantora::Platform
