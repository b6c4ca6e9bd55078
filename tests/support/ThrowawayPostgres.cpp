/*
 * Builds a private PostgreSQL cluster with shell commands and tears it down again. The constructor
 * makes the folder, runs initdb and then pg_ctl, each step needing the one before it. Run carries
 * out the commands and answers with an empty text for success, so callers look for text to find a
 * failure. A non-zero mPort marks a started server: the destructor stops the server only then, and
 * database addresses are built from it.
 */
#include "support/ThrowawayPostgres.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <thread>

namespace Qel::Kestrav::Vantora::Testing {

namespace {

const std::string kBin = "/usr/lib/postgresql/15/bin/";

// Binding to port 0 makes the kernel pick an unused port, which getsockname reads back. The socket
// is closed before returning so that the server can bind that port; a result of 0 means none was
// found.
std::uint16_t FreePort() {
    const int probe = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    std::uint16_t port = 0;
    if (::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(probe, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    ::close(probe);
    return port;
}

}  // namespace

std::string ThrowawayPostgres::Run(const std::string& command) const {
    const std::string asUser = ::geteuid() == 0 ? "runuser -u nobody -- " : "";
    std::string output;
    if (FILE* pipe = ::popen((asUser + command + " 2>&1").c_str(), "r")) {
        std::array<char, 512> chunk{};
        while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) {
            output += chunk.data();
        }
        if (::pclose(pipe) != 0) {
            return "failed: " + command + "\n" + output;
        }
        return {};
    }
    return "cannot run: " + command;
}

ThrowawayPostgres::ThrowawayPostgres() {
    mDirectory = std::filesystem::temp_directory_path() /
                 ("vantora-pg-" + std::to_string(::getpid()) + "-" +
                  std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(mDirectory);
    // initdb runs as nobody and creates the data folder inside this one, so the ownership has to
    // change first.
    if (::geteuid() == 0 && std::system(("chown nobody " + mDirectory.string()).c_str()) != 0) {
        mProblem = "cannot hand " + mDirectory.string() + " to nobody";
        return;
    }
    const std::string data = (mDirectory / "data").string();
    if (std::string failed = Run(kBin + "initdb -D " + data + " -A trust -U vantora --no-sync");
        !failed.empty()) {
        mProblem = failed;
        return;
    }
    // A port can be taken between probing and binding by a parallel test; a few tries settle it.
    for (int attempt = 0; attempt < 5 && mPort == 0; ++attempt) {
        const std::uint16_t port = FreePort();
        const std::string options = "-k " + mDirectory.string() +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off -p " + std::to_string(port);
        // Without -l the server would inherit the pipe that Run reads and hold it open, and Run
        // would keep waiting after pg_ctl had finished. With -w, pg_ctl returns only once the
        // start has succeeded or failed.
        const std::string failed = Run(kBin + "pg_ctl -w -D " + data + " -o \"" + options + "\" -l " +
                                       (mDirectory / "log").string() + " start");
        if (failed.empty()) {
            mPort = port;
        } else {
            mProblem = failed;
        }
    }
}

ThrowawayPostgres::~ThrowawayPostgres() {
    if (mPort != 0) {
        (void)Run(kBin + "pg_ctl -D " + (mDirectory / "data").string() + " -m immediate stop");
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(mDirectory, ignored);
}

std::string ThrowawayPostgres::NewDatabaseUrl() {
    const std::string name = "test" + std::to_string(++mDatabases);
    const std::string host = "-h 127.0.0.1 -p " + std::to_string(mPort) + " -U vantora";
    if (std::string failed = Run("/usr/bin/createdb " + host + " " + name); !failed.empty()) {
        mProblem = failed;
    }
    return "postgresql://vantora@127.0.0.1:" + std::to_string(mPort) + "/" + name;
}

}  // namespace Qel::Kestrav::Vantora::Testing
