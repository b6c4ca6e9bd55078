#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora::Services {

struct HttpRequest {
    enum class Method { Get, Post };

    Method mMethod = Method::Get;
    // http or https only; other schemes are refused.
    std::string mUrl;
    // Whole header lines' parts: {"Content-Type", "application/json"}.
    std::vector<std::pair<std::string, std::string>> mHeaders;
    std::string mBody;
    // The whole exchange, connecting included.
    std::chrono::milliseconds mTimeout = std::chrono::seconds(10);
};

// Any answer the server gave, error statuses included: what a status means is the caller's business.
struct HttpResponse {
    long mStatus = 0;
    std::string mBody;
};

// Sends requests with libcurl on one worker thread and hands their results back on the thread that calls
// DeliverCompleted(), once per frame. Construction, Send, Cancel, DeliverCompleted and destruction belong to
// that one thread; the callbacks never run on the worker. In the web build the browser's fetch sends them
// instead (BrowserHttpClient.cpp), with the same promises.
class HttpClient {
public:
    using RequestId = std::uint64_t;
    using Completed = std::function<void(Platform::Result<HttpResponse> result)>;

    // An answer larger than this fails instead of filling memory.
    static constexpr std::size_t kMaxBodyBytes = 8 * 1024 * 1024;

    HttpClient();
    // Stops the requests under way and joins the worker; their callbacks are not called.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The id is never 0. A request that cannot even start (bad address) still completes through the queue.
    RequestId Send(HttpRequest request, Completed completed);
    // The callback of a request not yet delivered is dropped; harmless for an unknown id.
    void Cancel(RequestId id);
    // Runs the callbacks of the requests finished since the last call; returns how many ran.
    std::size_t DeliverCompleted();
    // Requests sent and neither delivered nor cancelled.
    std::size_t PendingCount() const { return mCallbacks.size(); }

    // Percent-encodes everything but letters, digits and "-._~", for a query value or a path segment.
    static std::string Escape(std::string_view text);

    // What sends the requests, one kind per build (services/http/HttpClientWorker.h).
    class Worker;

private:
    std::unique_ptr<Worker> mWorker;
    std::map<RequestId, Completed> mCallbacks;
    RequestId mNextId = 1;
};

}  // namespace Qel::Kestrav::Vantora::Services
