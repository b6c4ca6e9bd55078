/*
 * Runs the server as a child process and learns about it from its output. The constructor starts
 * it and waits for the log line that carries its ports, so a constructed object is either
 * listening or has port 0. Log reads all go through ReadLine, which keeps a copy of each line in
 * mLines; BackendPort searches that copy later instead of the output. WaitForExit alone sets
 * mExitStatus, and once it is set Signal and the destructor leave the pid alone, because the
 * system may have given that number to another process.
 */
#include "support/ServerProcess.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/Deadline.h"

namespace Qel::Kestrav::Vantora::Testing {

// The extra arguments go last, after the default addresses. A failed start leaves mPid negative,
// which the other methods test for with mPid > 0: kill() with -1 would signal every process this
// user may signal.
ServerProcess::ServerProcess(std::vector<std::string> extraArguments, std::vector<std::string> environment) {
    std::vector<std::string> arguments = {VANTORA_SERVER_BINARY, "--admin-listen", "127.0.0.1:0"};
    // A test that names the room service's address gets it instead of a free port.
    if (std::find(extraArguments.begin(), extraArguments.end(), "--listen") == extraArguments.end()) {
        arguments.insert(arguments.end(), {"--listen", "127.0.0.1:0"});
    }
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    mPid = StartWithOutput(std::move(arguments), std::move(environment), mOutput);
    if (mPid < 0) {
        mLines.push_back("the server could not be started");
        return;
    }
    // The needle includes both quotation marks, so a "backend_listening" line does not match it.
    // That line is still kept in mLines if it is read on the way.
    if (std::optional<std::string> line = WaitForLogLine("\"listening\"", 10.0)) {
        // With exceptions switched off, a line that is not JSON gives a discarded value, which
        // is_object() turns down. The ports then stay 0 and IsListening() is false.
        const nlohmann::json parsed = nlohmann::json::parse(*line, nullptr, false);
        if (parsed.is_object() && parsed.contains("port") && parsed.contains("admin_port")) {
            mPort = parsed["port"].get<std::uint16_t>();
            mAdminPort = parsed["admin_port"].get<std::uint16_t>();
        }
    }
}

ServerProcess::~ServerProcess() {
    if (mPid > 0 && !mExitStatus) {
        ::kill(mPid, SIGKILL);
        // Reaping the killed child keeps it from staying behind as a zombie while the other tests
        // run. The wait has no time limit because SIGKILL cannot be caught or ignored.
        int status = 0;
        ::waitpid(mPid, &status, 0);
    }
}

// Searches only the lines read so far and never waits. If the backend's line may still be unread,
// call WaitForLogLine for it first, otherwise this returns 0.
std::uint16_t ServerProcess::BackendPort() const {
    for (const std::string& line : mLines) {
        if (line.find("\"backend_listening\"") == std::string::npos) {
            continue;
        }
        const nlohmann::json parsed = nlohmann::json::parse(line, nullptr, false);
        if (parsed.is_object() && parsed.contains("port") && parsed["port"].is_number_unsigned()) {
            return parsed["port"].get<std::uint16_t>();
        }
    }
    return 0;
}

std::optional<std::string> ServerProcess::ReadLine(double seconds) {
    std::optional<std::string> line = mOutput.Next(seconds);
    if (line) {
        mLines.push_back(*line);
    }
    return line;
}

// Lines that do not match are used up: they stay in LogLines(), but a later wait will not find
// them, so wait for events in the order the server logs them. Each read gets only the time that is
// left, so a server that logs steadily cannot stretch the total beyond `seconds`.
std::optional<std::string> ServerProcess::WaitForLogLine(const std::string& needle, double seconds) {
    const Deadline deadline(seconds);
    while (true) {
        const double left = deadline.SecondsLeft();
        if (left <= 0) {
            return std::nullopt;
        }
        std::optional<std::string> line = ReadLine(left);
        if (!line) {
            return std::nullopt;
        }
        if (line->find(needle) != std::string::npos) {
            return line;
        }
    }
}

void ServerProcess::Signal(int signal) {
    if (mPid > 0 && !mExitStatus) {
        ::kill(mPid, signal);
    }
}

bool ServerProcess::LimitDescriptors(int descriptors) {
    // Soft and hard limit are both set, so the server cannot simply raise its soft limit again.
    const rlimit limit{static_cast<rlim_t>(descriptors), static_cast<rlim_t>(descriptors)};
    return mPid > 0 && ::prlimit(mPid, RLIMIT_NOFILE, &limit, nullptr) == 0;
}

// Polls every 10 ms and looks at the child before the deadline, so even 0 seconds notices a
// process that has already ended. The status is kept, and later calls return it at once.
std::optional<int> ServerProcess::WaitForExit(double seconds) {
    const Deadline deadline(seconds);
    while (!mExitStatus && mPid > 0) {
        int status = 0;
        const pid_t done = ::waitpid(mPid, &status, WNOHANG);
        if (done == mPid) {
            // A death by signal is reported the way shells do it, as 128 plus the signal number:
            // SIGKILL, 9, gives 137.
            mExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (deadline.HasPassed()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return mExitStatus;
}

std::string ServerProcess::AdminGet(const std::string& path) const {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(mAdminPort);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string response;
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // "Connection: close" makes the end of the connection mark the end of the response, so the
        // loop below needs no Content-Length.
        const std::string request =
            "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
        ::send(socket, request.data(), request.size(), MSG_NOSIGNAL);
        char chunk[4096];
        while (true) {
            pollfd wait{socket, POLLIN, 0};
            // The 5 seconds apply to each wait for more data, not to the whole response. On a
            // time-out the part received so far is returned; a failed connect gives an empty
            // string.
            if (::poll(&wait, 1, 5000) <= 0) {
                break;
            }
            const ssize_t got = ::recv(socket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                break;
            }
            response.append(chunk, static_cast<std::size_t>(got));
        }
    }
    if (socket >= 0) {
        ::close(socket);
    }
    return response;
}

}  // namespace Qel::Kestrav::Vantora::Testing
