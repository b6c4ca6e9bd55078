#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "backend/BackendHttpServer.h"
#include "backend/BackendLimits.h"
#include "backend/BackendService.h"
#include "platform/Result.h"
#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Backend {

struct BackendNodeSettings {
    // An SQLite file (the default) or a postgresql:// address.
    std::string mDatabase = "vantora-backend.db";
    bool mSyncEveryCommit = false;
    // With PostgreSQL: connections, each on a worker thread of its own, that serve requests at once.
    std::size_t mPostgresConnections = 8;
    HttpSettings mHttp;
    BackendLimits mLimits;
};

// The backend inside vantora-server: its store, service and HTTP server on a thread of their own. It
// shares nothing with the rooms, and a slow disk or database then never holds a room's calls back.
class BackendNode {
public:
    static Platform::Result<std::unique_ptr<BackendNode>> Start(BackendNodeSettings settings);
    // Stops serving and joins the thread.
    ~BackendNode();
    BackendNode(const BackendNode&) = delete;
    BackendNode& operator=(const BackendNode&) = delete;

    std::uint16_t Port() const { return mServer->Port(); }
    // The backend's lines of GET /metrics; safe from any thread.
    std::string MetricsText() const;

private:
    BackendNode() = default;

    // At start and then every few minutes, expired sessions go in small batches, with pauses between
    // them that let requests at the store: never a request's wait.
    void SweepSessionsUntilStopped();

    std::unique_ptr<Storage::Store> mStore;
    std::unique_ptr<BackendService> mService;
    std::unique_ptr<BackendHttpServer> mServer;
    std::thread mThread;
    std::mutex mSweepLock;
    std::condition_variable mSweepStop;
    bool mStopping = false;
    std::thread mSweeper;
};

// `vantora-server config set KEY VALUE`: publishes one setting of the title's remote configuration.
Platform::Status SetConfigValue(const std::string& database, const std::string& key,
                                const std::string& value);

}  // namespace Qel::Kestrav::Vantora::Backend
