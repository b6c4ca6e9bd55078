/*
 * Maps short resource names to JSON files in one data directory and returns their text or parsed
 * form, carrying expected failures back as messages. ReadJson builds on ReadText, which checks the
 * name, builds the path, probes the file's status and then loads it whole. The static functions
 * choose the directory: DefaultDataDir finds the running program and DefaultDataDirFor tries the
 * candidates in order.
 */
#include "platform/Resources.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace Qel::Kestrav::Vantora::Platform {

namespace {

Status CheckName(std::string_view name) {
    // The view is given its length of 3 because a plain literal would end at the NUL and leave it
    // out of the refused characters. Two dots in a row are refused even inside a word: "a..b"
    // fails while "a.b" passes.
    if (name.empty() || name.find_first_of(std::string_view("/\\\0", 3)) != std::string_view::npos ||
        name.find("..") != std::string_view::npos) {
        return Status::Error("invalid resource name \"" + std::string(name) +
                             "\": a name must not be empty or contain '/', '\\' or \"..\"");
    }
    return Status::Ok();
}

// nlohmann's messages start with an identifier such as "[json.exception.parse_error.101] ".
std::string_view Readable(const nlohmann::json::exception& problem) {
    // The view points into the exception's own text, so it must be copied before the catch block
    // ends. A message without the bracketed prefix comes back whole.
    std::string_view text = problem.what();
    if (const auto end = text.find("] ");
        !text.empty() && text.front() == '[' && end != std::string_view::npos) {
        text.remove_prefix(end + 2);
    }
    return text;
}

}  // namespace

Resources::Resources(std::filesystem::path dataDir) : mDataDir(std::move(dataDir)) {}

std::filesystem::path Resources::InstalledDataDirFor(const std::filesystem::path& executable) {
    // Nothing is looked up on disk, so the result may not exist; DefaultDataDirFor tests it.
    return executable.parent_path().parent_path() / "share" / "vantora";
}

std::filesystem::path Resources::DefaultDataDir() {
#ifdef __EMSCRIPTEN__
    // The page's files are preloaded into the browser's file system at this place.
    return "/data";
#else
    std::error_code error;
    // Linux names the running program here; elsewhere the lookup goes on without it.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return DefaultDataDirFor(error ? std::filesystem::path() : executable);
#endif
}

std::filesystem::path Resources::DefaultDataDirFor(const std::filesystem::path& executable) {
    if (!executable.empty()) {
        std::error_code error;
        const std::filesystem::path installed = InstalledDataDirFor(executable);
        // With an error code passed in, a folder that cannot be examined counts as absent and the
        // search goes on instead of throwing.
        if (std::filesystem::is_directory(installed, error)) {
            return installed;
        }
    }
    const char* fromEnvironment = std::getenv("VANTORA_DATA_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') {
        return fromEnvironment;
    }
    return VANTORA_SOURCE_DATA_DIR;
}

std::filesystem::path Resources::PathOf(std::string_view name) const {
    // The suffix is appended as text, so a dot in the name survives: "a.b" gives a.b.json. The
    // name is not checked here; ReadText does that first.
    return mDataDir / (std::string(name) + ".json");
}

Result<std::string> Resources::ReadText(std::string_view name) const {
    if (Status valid = CheckName(name); !valid) {
        return valid;
    }
    const std::filesystem::path path = PathOf(name);
    const std::string prefix = "cannot read resource \"" + std::string(name) + "\": ";
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    // Absence is tested before the general error, because a missing file may set the error code as
    // well.
    if (status.type() == std::filesystem::file_type::not_found ||
        error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory) {
        return Result<std::string>::Error(prefix + "no file at " + path.string());
    }
    if (error) {
        return Result<std::string>::Error(prefix + path.string() + ": " + error.message());
    }
    if (status.type() != std::filesystem::file_type::regular) {
        return Result<std::string>::Error(prefix + path.string() + " is not a regular file");
    }
    // Binary mode keeps the bytes unchanged, so the position in a parse error fits the file.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return Result<std::string>::Error(prefix + "cannot open " + path.string() + ": " +
                                          std::strerror(errno));
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return Result<std::string>::Error(prefix + "read error in " + path.string());
    }
    return text;
}

Result<nlohmann::json> Resources::ReadJson(std::string_view name) const {
    Result<std::string> text = ReadText(name);
    if (!text) {
        return text.ToStatus();
    }
    const std::string where =
        "cannot parse resource \"" + std::string(name) + "\" (" + PathOf(name).string() + ")";
    // parse_error derives from json::exception, so its handler must come first or the byte
    // position would be lost.
    try {
        return nlohmann::json::parse(text.Value());
    } catch (const nlohmann::json::parse_error& problem) {
        return Result<nlohmann::json>::Error(where + " at byte " + std::to_string(problem.byte) + ": " +
                                             std::string(Readable(problem)));
    } catch (const nlohmann::json::exception& problem) {
        return Result<nlohmann::json>::Error(where + ": " + std::string(Readable(problem)));
    }
}

}  // namespace Qel::Kestrav::Vantora::Platform
