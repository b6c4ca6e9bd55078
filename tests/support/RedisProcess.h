#pragma once

#include <cstdint>

namespace Qel::Kestrav::Vantora::Testing {

// A throw-away redis-server on a free loopback port, nothing saved, killed by its pid at the end.
class RedisProcess {
public:
    RedisProcess();
    ~RedisProcess();
    RedisProcess(const RedisProcess&) = delete;
    RedisProcess& operator=(const RedisProcess&) = delete;

    // 0 when it did not start (no redis-server on the machine).
    std::uint16_t Port() const { return mPort; }

private:
    int mPid = -1;
    std::uint16_t mPort = 0;
};

}  // namespace Qel::Kestrav::Vantora::Testing
