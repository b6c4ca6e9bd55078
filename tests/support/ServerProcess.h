#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/OutputLines.h"

namespace Qel::Kestrav::Vantora::Testing {

// The real vantora-server binary, started on free loopback ports (port 0, read back from its "listening"
// log line; a "--listen" among the extra arguments names the room service's own) and killed when the test
// ends if it is still running.
class ServerProcess {
public:
    // `environment` holds NAME=VALUE settings for the server's environment.
    explicit ServerProcess(std::vector<std::string> extraArguments = {},
                           std::vector<std::string> environment = {});
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool IsListening() const { return mPort != 0; }
    std::uint16_t Port() const { return mPort; }
    std::uint16_t AdminPort() const { return mAdminPort; }
    // The backend's port from its "backend_listening" line; 0 when it runs without a backend.
    std::uint16_t BackendPort() const;
    // Every log line read so far, and what went wrong when it did not start.
    const std::vector<std::string>& LogLines() const { return mLines; }

    // The next log line holding `needle`; nothing when the output ended or `seconds` passed.
    std::optional<std::string> WaitForLogLine(const std::string& needle, double seconds = 5.0);
    void Signal(int signal);
    // Lowers the process's limit of open files (descriptors) while it runs; false when refused.
    bool LimitDescriptors(int descriptors);
    // The exit status once the process has ended, nothing when it still runs after `seconds`.
    std::optional<int> WaitForExit(double seconds);

    // A plain HTTP GET on the admin port: the whole response, headers included.
    std::string AdminGet(const std::string& path) const;

private:
    std::optional<std::string> ReadLine(double seconds);

    int mPid = -1;
    OutputLines mOutput;
    std::vector<std::string> mLines;
    std::uint16_t mPort = 0;
    std::uint16_t mAdminPort = 0;
    std::optional<int> mExitStatus;
};

}  // namespace Qel::Kestrav::Vantora::Testing
