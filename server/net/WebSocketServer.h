#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/RelayHub.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Net {

struct ServerSettings {
    // Clients connect to ws://HOST:PORT/ (wss:// with a certificate); port 0 picks a free port.
    std::string mHost = "127.0.0.1";
    std::uint16_t mPort = 7770;
    // GET /health and GET /metrics, plain HTTP, kept off the public port.
    std::string mAdminHost = "127.0.0.1";
    std::uint16_t mAdminPort = 7771;
    // Both set: the public port speaks TLS only.
    std::string mTlsCertificateFile;
    std::string mTlsKeyFile;
    // A folder whose files plain HTTP GETs on the public port are served from; empty: none are.
    std::string mWebRoot;
    // A client that sends nothing, not even the answer to a ping, for this long has left.
    double mIdleTimeoutSeconds = 10.0;
    double mHandshakeTimeoutSeconds = 5.0;
    // After SIGTERM: how long clients get to close before the server exits anyway.
    double mDrainSeconds = 5.0;
    ServerLimits mLimits;
};

// The room service on the network: WebSocket (Boost.Beast) in front of a RelayHub, on one thread.
class WebSocketServer {
public:
    explicit WebSocketServer(ServerSettings settings);
    ~WebSocketServer();
    WebSocketServer(const WebSocketServer&) = delete;
    WebSocketServer& operator=(const WebSocketServer&) = delete;

    // Loads the certificate and the web root when they are set and binds both addresses.
    Platform::Status Start();
    std::uint16_t Port() const;
    std::uint16_t AdminPort() const;
    // The directory shared with the other nodes; it must outlive the server.
    void SetDirectory(RoomDirectory* directory);
    // More lines for GET /metrics (the process's other services); called on the admin thread, so it must
    // be safe there, and what it reads must outlive the server.
    void AddMetrics(std::function<std::string()> metrics);
    // Serves until SIGTERM or SIGINT has drained the connections (or the drain time ran out).
    void Run();

    // Defined beside the Beast code, which its sessions share.
    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Net
