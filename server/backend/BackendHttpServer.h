#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "backend/BackendService.h"
#include "backend/CrossOrigin.h"
#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Backend {

struct HttpSettings {
    std::string mHost = "127.0.0.1";
    // 0 picks a free port.
    std::uint16_t mPort = 7772;
    std::size_t mMaxConnections = 2000;
    std::size_t mMaxHeaderBytes = 8 * 1024;
    // A connection that sends nothing for this long is closed.
    double mIdleTimeoutSeconds = 15.0;
    CrossOriginRules mCrossOrigin;
};

// The backend over HTTP/1.1 (Boost.Beast, kept in this class's source file): every request is handed to
// the service on the one thread that runs Run().
class BackendHttpServer {
public:
    // The service must outlive the server.
    BackendHttpServer(BackendService& service, HttpSettings settings);
    ~BackendHttpServer();
    BackendHttpServer(const BackendHttpServer&) = delete;
    BackendHttpServer& operator=(const BackendHttpServer&) = delete;

    Platform::Status Start();
    std::uint16_t Port() const;
    // Serves until Stop().
    void Run();
    // Safe from any thread: Run() returns soon after.
    void Stop();

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace Qel::Kestrav::Vantora::Backend
