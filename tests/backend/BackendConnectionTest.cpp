// The backend's port against hostile and unusual clients, over real sockets to the real server.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/TemporaryDirectory.h"
#include "support/Deadline.h"
#include "support/PlainHttp.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora {
namespace {

using nlohmann::json;
using Testing::Deadline;
using Testing::ServerProcess;

constexpr const char* kCustomId = "0123456789abcdef0123456789abcdef";

std::vector<std::string> BackendArguments(const Platform::TemporaryDirectory& directory,
                                          std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--backend-listen", "127.0.0.1:0", "--database",
                                          (directory.Path() / "backend.db").string()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

std::string LoginRequest(const std::string& extraHeaders = "") {
    const std::string body = json{{"customId", kCustomId}}.dump();
    return "POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Type: "
           "application/json\r\n" +
           extraHeaders + "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// A client socket bound to a chosen loopback address (all of 127/8 reaches a server on 127.0.0.1), so
// that one test plays clients of several addresses.
class Client {
public:
    Client(std::uint16_t port, const char* from) : mSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        ::inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        mConnected = mSocket >= 0 &&
                     ::bind(mSocket, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0 &&
                     ::connect(mSocket, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0;
    }
    ~Client() {
        if (mSocket >= 0) {
            ::close(mSocket);
        }
    }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool IsConnected() const { return mConnected; }

    bool Send(const std::string& bytes) {
        return ::send(mSocket, bytes.data(), bytes.size(), MSG_NOSIGNAL) ==
               static_cast<ssize_t>(bytes.size());
    }

    // Whether the server has closed the connection; waits up to `seconds` for it.
    bool IsClosedBy(const Deadline& patience) {
        char chunk[4096];
        for (;;) {
            pollfd wait{mSocket, POLLIN, 0};
            const long long left = std::max(0LL, patience.MillisecondsLeft());
            if (::poll(&wait, 1, static_cast<int>(left)) <= 0) {
                return false;
            }
            const ssize_t got = ::recv(mSocket, chunk, sizeof chunk, 0);
            if (got <= 0) {
                return true;
            }
            mReceived.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // The status of the answer to `request`, 0 when the server closed the connection without one.
    int Exchange(const std::string& request) {
        if (!mConnected || !Send(request)) {
            return 0;
        }
        IsClosedBy(Deadline(5.0));
        return mReceived.rfind("HTTP/1.1 ", 0) == 0 ? std::atoi(mReceived.c_str() + 9) : 0;
    }

private:
    int mSocket;
    bool mConnected = false;
    std::string mReceived;
};

int LoginFrom(std::uint16_t port, const char* from, const std::string& extraHeaders = "") {
    return Client(port, from).Exchange(LoginRequest(extraHeaders));
}

TEST(BackendConnectionTest, ASlowClientHoldsOnlyItsAddressShareWhileOthersAreServed) {
    Platform::TemporaryDirectory directory;
    ServerProcess server(BackendArguments(
        directory, {"--backend-max-connections", "8", "--backend-max-connections-per-address", "3",
                    "--backend-request-timeout", "60"}));
    ASSERT_TRUE(server.IsListening());
    const std::uint16_t port = server.BackendPort();
    // Enough half-sent requests to take every slot of the server.
    std::vector<std::unique_ptr<Client>> slow;
    for (int k = 0; k < 8; ++k) {
        slow.push_back(std::make_unique<Client>(port, "127.0.0.2"));
        ASSERT_TRUE(slow.back()->IsConnected());
        ASSERT_TRUE(slow.back()->Send("POST /v1/login HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    }
    EXPECT_EQ(LoginFrom(port, "127.0.0.3"), 200);
    EXPECT_EQ(LoginFrom(port, "127.0.0.4"), 200);
    // The slow address's connections beyond its share were closed; its share stays open.
    std::vector<bool> closed(slow.size(), false);
    const auto count = [&] { return std::count(closed.begin(), closed.end(), true); };
    for (const Deadline patience(5.0); count() < 5 && !patience.HasPassed();) {
        for (std::size_t k = 0; k < slow.size(); ++k) {
            closed[k] = closed[k] || slow[k]->IsClosedBy(Deadline(0.01));
        }
    }
    EXPECT_EQ(count(), 5);
}

TEST(BackendConnectionTest, ARequestThatTricklesInIsCutOffAtItsDeadline) {
    Platform::TemporaryDirectory directory;
    ServerProcess server(BackendArguments(directory, {"--backend-request-timeout", "1"}));
    ASSERT_TRUE(server.IsListening());
    Client trickler(server.BackendPort(), "127.0.0.2");
    ASSERT_TRUE(trickler.Send("POST /v1/login HTTP/1.1\r\n"));
    // A header byte now and then keeps the connection busy but never finishes the request. The patience
    // is far beyond the deadline, and below the idle time-out that alone used to bound a request.
    const Deadline patience(12.0);
    bool closed = false;
    while (!closed && !patience.HasPassed()) {
        closed = !trickler.Send("X") || trickler.IsClosedBy(Deadline(0.2));
    }
    EXPECT_TRUE(closed);
}

TEST(BackendConnectionTest, OutOfDescriptorsTheAcceptLoopBacksOffLogsRarelyAndRecovers) {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
    // Seen in the sanitized build: in a process without a free descriptor, UBSan's vptr check reports
    // Boost's error categories as objects of no type ("invalid vptr") and stops the server.
    GTEST_SKIP() << "the sanitizers' checks misreport a process that is out of descriptors";
#endif
#endif
    Platform::TemporaryDirectory directory;
    rlimit original{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit lowered = original;
    lowered.rlim_cur = 64;
    // The server inherits the lowered limit; this process gets its own back at once.
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    ServerProcess server(BackendArguments(directory));
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &original), 0);
    ASSERT_TRUE(server.IsListening());
    const std::uint16_t port = server.BackendPort();
    std::vector<std::unique_ptr<Client>> hogs;
    for (int k = 0; k < 100; ++k) {
        hogs.push_back(std::make_unique<Client>(port, "127.0.0.2"));
    }
    // The first failure is logged at once, the next line comes a second later with the failures since:
    // a loop that retried at once would count hundreds of thousands.
    ASSERT_TRUE(server.WaitForLogLine("backend_accept_failed", 10.0));
    const std::optional<std::string> next = server.WaitForLogLine("backend_accept_failed", 10.0);
    ASSERT_TRUE(next);
    const json line = json::parse(*next);
    EXPECT_EQ(line["error"], "Too many open files") << *next;
    EXPECT_LT(line["failures"].get<int>(), 50) << *next;
    EXPECT_GT(line["failures_total"].get<int>(), line["failures"].get<int>()) << *next;
    hogs.clear();
    EXPECT_EQ(LoginFrom(port, "127.0.0.3"), 200);
    // The admin port counts them too.
    const std::string metrics = server.AdminGet("/metrics");
    const std::string name = "\nvantora_backend_accept_failures_total ";
    const std::size_t at = metrics.find(name);
    ASSERT_NE(at, std::string::npos) << metrics;
    EXPECT_GE(std::stoll(metrics.substr(at + name.size())), line["failures_total"].get<long long>());
}

TEST(BackendConnectionTest, WithACertificateTheBackendPortSpeaksTlsOnly) {
    Platform::TemporaryDirectory directory;
    const std::string key = (directory.Path() / "key.pem").string();
    const std::string certificate = (directory.Path() / "cert.pem").string();
    ASSERT_EQ(std::system(("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
                           "-addext subjectAltName=IP:127.0.0.1 -keyout " +
                           key + " -out " + certificate + " >/dev/null 2>&1")
                              .c_str()),
              0)
        << "openssl is needed to make the test certificate";
    ServerProcess server(BackendArguments(directory, {"--tls-cert", certificate, "--tls-key", key}));
    ASSERT_TRUE(server.IsListening());
    const std::uint16_t port = server.BackendPort();
    const std::string request = (directory.Path() / "request.txt").string();
    std::ofstream(request) << LoginRequest();
    // openssl checks the server's certificate against the one made here and prints the answer.
    const std::string command = "timeout 10 openssl s_client -quiet -verify_return_error -CAfile " +
                                certificate + " -connect 127.0.0.1:" + std::to_string(port) + " <" + request +
                                " 2>/dev/null";
    std::string answer;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        std::array<char, 4096> chunk{};
        while (std::fgets(chunk.data(), chunk.size(), pipe) != nullptr) {
            answer += chunk.data();
        }
        ::pclose(pipe);
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("sessionTicket"), std::string::npos) << answer;
    // Plain HTTP on that port gets no answer.
    EXPECT_EQ(LoginFrom(port, "127.0.0.2"), 0);
}

TEST(BackendConnectionTest, OnlyATrustedProxyNamesTheClientWhoseAddressBudgetIsCharged) {
    Platform::TemporaryDirectory directory;
    ServerProcess server(BackendArguments(
        directory, {"--backend-trusted-proxy", "127.0.0.2", "--backend-address-rate", "0.001",
                    "--backend-max-connections-per-address", "2", "--backend-request-timeout", "60"}));
    ASSERT_TRUE(server.IsListening());
    const std::uint16_t port = server.BackendPort();
    // The proxy holds more connections than one address may: it carries many clients.
    std::vector<std::unique_ptr<Client>> held;
    for (int k = 0; k < 4; ++k) {
        held.push_back(std::make_unique<Client>(port, "127.0.0.2"));
        ASSERT_TRUE(held.back()->Send("POST /v1/login HTTP/1.1\r\n"));
    }
    // 10.1.1.1 spends its whole burst through the proxy.
    int served = 0;
    while (LoginFrom(port, "127.0.0.2", "X-Forwarded-For: 10.1.1.1\r\n") == 200 && served < 1000) {
        ++served;
    }
    EXPECT_EQ(served, 400);
    struct Case {
        const char* mWhat;
        const char* mFrom;
        std::string mHeaders;
        int mStatus;
    };
    const std::vector<Case> cases = {
        {"the spent client again", "127.0.0.2", "X-Forwarded-For: 10.1.1.1\r\n", 429},
        {"another client", "127.0.0.2", "X-Forwarded-For: 10.1.1.2\r\n", 200},
        {"the spent client claiming another address before it", "127.0.0.2",
         "X-Forwarded-For: 10.1.1.2, 10.1.1.1\r\n", 429},
        {"the proxy's entry split over two lines", "127.0.0.2",
         "X-Forwarded-For: 10.1.1.2\r\nX-Forwarded-For: 10.1.1.1\r\n", 429},
        {"a client not behind the proxy claiming the spent address", "127.0.0.3",
         "X-Forwarded-For: 10.1.1.1\r\n", 200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LoginFrom(port, c.mFrom, c.mHeaders), c.mStatus) << c.mWhat;
    }
    const Deadline none(0.0);
    for (const auto& client : held) {
        EXPECT_FALSE(client->IsClosedBy(none));
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
