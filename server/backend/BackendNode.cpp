/*
 * Opens the store, builds the service on it and the HTTP server on the service, then serves on one
 * thread while a second clears expired sessions. Each layer refers to the one before, so members
 * are built in that order and go in reverse once the destructor has joined both threads. Every
 * step that can fail comes before the first thread starts. Setting a configuration value needs no
 * node: it opens a store of its own for the one write.
 */
#include "backend/BackendNode.h"

#include <chrono>

#include "storage/OpenStore.h"
#include "storage/ThreadPriority.h"

namespace Qel::Kestrav::Vantora::Backend {

namespace {

constexpr std::chrono::minutes kSweepInterval{10};
constexpr std::int64_t kSweepBatch = 100;
constexpr std::chrono::milliseconds kSweepPause{5};

double WallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

Platform::Result<std::unique_ptr<BackendNode>> BackendNode::Start(BackendNodeSettings settings) {
    auto store =
        Storage::OpenStore(settings.mDatabase, settings.mSyncEveryCommit, settings.mPostgresConnections);
    if (!store) {
        return store.ToStatus();
    }
    // The constructor is private, out of reach of make_unique. If a later step fails, the node is
    // destroyed with no thread started, which the joinable() checks in the destructor allow for.
    std::unique_ptr<BackendNode> node(new BackendNode());
    node->mStore = std::move(store.Value());
    node->mService = std::make_unique<BackendService>(*node->mStore, settings.mLimits, WallClock);
    // A store of one connection is served on the connections' own thread; a pool by as many workers.
    const std::size_t parallel = node->mStore->ParallelCalls();
    settings.mHttp.mWorkers = parallel > 1 ? parallel : 0;
    node->mServer = std::make_unique<BackendHttpServer>(*node->mService, settings.mHttp);
    if (Platform::Status started = node->mServer->Start(); !started) {
        return started;
    }
    node->mThread = std::thread([server = node->mServer.get()] { server->Run(); });
    // The thread keeps the plain pointer; handing the unique_ptr to the caller does not move the
    // node itself.
    node->mSweeper = std::thread([node = node.get()] { node->SweepSessionsUntilStopped(); });
    return node;
}

std::string BackendNode::MetricsText() const {
    return "# HELP vantora_backend_accept_failures_total Backend accepts that failed (out of descriptors or "
           "memory, among others).\n# TYPE vantora_backend_accept_failures_total counter\n"
           "vantora_backend_accept_failures_total " +
           std::to_string(mServer->AcceptFailures()) + "\n";
}

BackendNode::~BackendNode() {
    if (mSweeper.joinable()) {
        {
            // Set under the lock, or the sweeper could test the flag, miss the notification and
            // sleep out its whole interval.
            const std::lock_guard lock(mSweepLock);
            mStopping = true;
        }
        mSweepStop.notify_one();
        mSweeper.join();
    }
    if (mThread.joinable()) {
        mServer->Stop();
        mThread.join();
    }
}

void BackendNode::SweepSessionsUntilStopped() {
    Storage::LowerToIdlePriority();
    std::unique_lock lock(mSweepLock);
    while (!mStopping) {
        std::int64_t removed = kSweepBatch;
        // A full batch means more may be left: 250 expired sessions go as 100, 100 and 50, and the
        // 50 ends the round.
        while (removed == kSweepBatch && !mStopping) {
            // The store call runs unlocked, so the destructor can set the flag meanwhile.
            lock.unlock();
            auto batch = mStore->RemoveExpiredSessions(static_cast<std::int64_t>(WallClock()), kSweepBatch);
            lock.lock();
            // A failing store is retried at the next round; requests report it meanwhile.
            removed = batch ? batch.Value() : 0;
            mSweepStop.wait_for(lock, kSweepPause, [this] { return mStopping; });
        }
        mSweepStop.wait_for(lock, kSweepInterval, [this] { return mStopping; });
    }
}

Platform::Status SetConfigValue(const std::string& database, const std::string& key,
                                const std::string& value) {
    if (key.empty()) {
        return Platform::Status::Error("A configuration key cannot be empty.");
    }
    auto store = Storage::OpenStore(database);
    if (!store) {
        return store.ToStatus();
    }
    return store.Value()->SetConfig(key, value);
}

}  // namespace Qel::Kestrav::Vantora::Backend
