#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace Qel::Kestrav::Vantora::Testing {

// A PostgreSQL cluster of its own in a temporary folder, on a free loopback port, stopped and removed
// with this object. The server refuses to run as root, so as root it runs as the user "nobody".
class ThrowawayPostgres {
public:
    ThrowawayPostgres();
    ~ThrowawayPostgres();
    ThrowawayPostgres(const ThrowawayPostgres&) = delete;
    ThrowawayPostgres& operator=(const ThrowawayPostgres&) = delete;

    bool IsRunning() const { return mPort != 0; }
    // What went wrong when it is not running.
    const std::string& Problem() const { return mProblem; }
    // A fresh, empty database on the cluster and its postgresql:// address.
    std::string NewDatabaseUrl();

private:
    std::string Run(const std::string& command) const;

    std::filesystem::path mDirectory;
    std::uint16_t mPort = 0;
    int mDatabases = 0;
    std::string mProblem;
};

}  // namespace Qel::Kestrav::Vantora::Testing
