/*
 * Reads a whole settings file in one go and hands its text to ParseRemoteConfig, reporting a
 * folder or a file that cannot be opened as an error of its own.
 */
#include "services/config/FileRemoteConfig.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "services/config/RemoteConfigJson.h"

namespace Qel::Kestrav::Vantora::Services {

void FileRemoteConfig::Fetch(Fetched fetched) {
    if (!fetched) {
        return;
    }
    const std::string where = "the file " + mFile.string();
    std::error_code error;
    // Tested first because some systems let a stream open a folder and only fail on reading. The
    // overload with an error code does not throw; for a missing path it returns false, and the
    // opening below reports the problem.
    if (std::filesystem::is_directory(mFile, error)) {
        fetched(Platform::Result<Values>::Error("The remote configuration source " + mFile.string() +
                                                " is a folder, not a file."));
        return;
    }
    std::ifstream in(mFile, std::ios::binary);
    if (!in) {
        // errno is copied at once, since building the message may make library calls that change
        // it.
        const int reason = errno;
        fetched(Platform::Result<Values>::Error("Could not open the remote configuration file " +
                                                mFile.string() + ": " + std::strerror(reason) + "."));
        return;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        fetched(Platform::Result<Values>::Error("Could not read the remote configuration file " +
                                                mFile.string() + "."));
        return;
    }
    fetched(ParseRemoteConfig(text, where));
}

}  // namespace Qel::Kestrav::Vantora::Services
