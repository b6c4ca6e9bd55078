#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "backend/BackendService.h"
#include "backend/CrossOrigin.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Backend {

struct HttpSettings {
    std::string mHost = "127.0.0.1";
    // 0 picks a free port.
    std::uint16_t mPort = 7772;
    std::size_t mMaxConnections = 2000;
    // Connections one client address may hold at once, so that one client cannot take every slot.
    // Connections from a trusted proxy carry many clients and count only toward mMaxConnections.
    std::size_t mMaxConnectionsPerAddress = 64;
    std::size_t mMaxHeaderBytes = 8 * 1024;
    // A kept-alive connection that starts no request for this long is closed.
    double mIdleTimeoutSeconds = 15.0;
    // A request's header and body must have arrived this long after its first byte (and a TLS handshake
    // must be over this long after the connection was accepted); a client that trickles bytes is cut off.
    double mRequestTimeoutSeconds = 5.0;
    // Both set: the port speaks HTTPS only.
    std::string mTlsCertificateFile;
    std::string mTlsKeyFile;
    // Addresses of proxies (a TLS terminator) whose X-Forwarded-For names the client. From any other
    // address the header is ignored and the socket's address is the client's.
    std::vector<std::string> mTrustedProxies;
    // Threads the service's calls run on, for a store that serves calls in parallel; 0 runs them on the
    // thread of Run().
    std::size_t mWorkers = 0;
    CrossOriginRules mCrossOrigin;
};

// The backend over HTTP/1.1 (Boost.Beast, kept in this class's source file): connections are served on
// the one thread that runs Run(), requests handed to the service there or on the worker threads.
class BackendHttpServer {
public:
    // The service must outlive the server.
    BackendHttpServer(BackendService& service, HttpSettings settings);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    // Loads the certificate when one is set and binds the address.
    Platform::Status Start();
    std::uint16_t Port() const;
    // Serves until Stop().
    void Run();
    // Safe from any thread: Run() returns soon after.
    void Stop();
    // Accepts that failed (out of descriptors or memory, among others); safe from any thread.
    std::uint64_t AcceptFailures() const;

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Backend
