/*
 * Opens the store, builds the service on it and the HTTP server on the service, then serves from
 * one thread that lives as long as the node. A failure to open the store or start the server goes
 * back to the caller before that thread exists. SetConfigValue opens the database by itself and
 * needs no running node.
 */
#include "backend/BackendNode.h"

#include <chrono>

#include "storage/OpenStore.h"

namespace Qel::Kestrav::Vantora::Backend {

namespace {

double WallClock() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

Platform::Result<std::unique_ptr<BackendNode>> BackendNode::Start(BackendNodeSettings settings) {
    auto store = Storage::OpenStore(settings.mDatabase, settings.mSyncEveryCommit);
    if (!store) {
        return store.ToStatus();
    }
    std::unique_ptr<BackendNode> node(new BackendNode());
    node->mStore = std::move(store.Value());
    node->mService = std::make_unique<BackendService>(*node->mStore, settings.mLimits, WallClock);
    node->mServer = std::make_unique<BackendHttpServer>(*node->mService, settings.mHttp);
    if (Platform::Status started = node->mServer->Start(); !started) {
        return started;
    }
    node->mThread = std::thread([server = node->mServer.get()] { server->Run(); });
    return node;
}

// The thread uses the server, so it is joined before the members are destroyed; a node whose Start
// failed has no thread and skips both calls.
BackendNode::~BackendNode() {
    if (mThread.joinable()) {
        mServer->Stop();
        mThread.join();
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
