#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace Qel::Kestrav::Vantora::Testing {

// A TCP relay on a free loopback port in front of a server's port: a client that connects through it can
// have its connection cut at any moment, as a lift or a tunnel cuts a phone's, while the server and the
// client each only see their socket end.
class CuttingProxy {
public:
    explicit CuttingProxy(std::uint16_t targetPort);
    ~CuttingProxy();
    CuttingProxy(const CuttingProxy&) = delete;
    CuttingProxy& operator=(const CuttingProxy&) = delete;

    // 0 when it could not listen.
    std::uint16_t Port() const { return mPort; }
    // Ends every connection relayed so far, on both sides at once; later connections are relayed again.
    void Cut();

private:
    struct Pair {
        int mClient = -1;
        int mServer = -1;
    };

    void Run();
    void Accept();
    // Copies what one side has to the other; false when that side ended.
    static bool Relay(int from, int to);

    std::uint16_t mTargetPort = 0;
    std::uint16_t mPort = 0;
    int mListener = -1;
    std::mutex mMutex;
    std::vector<Pair> mPairs;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

}  // namespace Qel::Kestrav::Vantora::Testing
