#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace Qel::Kestrav::Vantora::Testing {

// One request as the server read it. Header names are lower case.
struct HttpExchange {
    std::string mMethod;
    std::string mTarget;
    std::map<std::string, std::string> mHeaders;
    std::string mBody;
    // How many requests to the same path (the target without its query) came before this one.
    std::size_t mOrdinal = 0;

    std::string Path() const { return mTarget.substr(0, mTarget.find('?')); }
};

struct HttpReply {
    int mStatus = 200;
    std::string mContentType = "application/json";
    std::string mBody;
    std::vector<std::pair<std::string, std::string>> mHeaders;
    // Keeps the connection open without a word until the server stops, for time-outs.
    bool mNoAnswer = false;
};

// A plain HTTP/1.1 server on 127.0.0.1 and a port the system picks, answering one connection at a time on
// its own thread, for tests of the game's HTTP users. The handler runs on the server's thread.
class LocalHttpServer {
public:
    using Handler = std::function<HttpReply(const HttpExchange& request)>;

    explicit LocalHttpServer(Handler handler);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    int Port() const { return mPort; }
    // "http://127.0.0.1:PORT" followed by the path.
    std::string Url(std::string_view path = "") const;
    std::vector<HttpExchange> Received() const;
    std::size_t CountOf(std::string_view path) const;

    // An address on which nothing listens: connecting there is refused.
    static std::string RefusingUrl();

private:
    void Run();
    void Serve(int connection);

    Handler mHandler;
    int mListener = -1;
    int mWakeRead = -1;
    int mWakeWrite = -1;
    int mPort = 0;
    mutable std::mutex mMutex;
    std::vector<HttpExchange> mReceived;
    std::vector<int> mHeld;
    std::thread mThread;
};

}  // namespace Qel::Kestrav::Vantora::Testing
