#pragma once

#include <deque>
#include <memory>
#include <utility>

#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Services {

// The part of HttpClient that differs between the builds: libcurl on a thread of its own natively
// (HttpClient.cpp), the browser's fetch in the web build (BrowserHttpClient.cpp). The callbacks stay with
// the client (HttpClientQueue.cpp), so that both hand results back alike.
class HttpClient::Worker {
public:
    using RequestId = HttpClient::RequestId;
    using Finished = std::pair<RequestId, Platform::Result<HttpResponse>>;

    // Defined by the build's worker.
    static std::unique_ptr<Worker> Start();

    virtual ~Worker() = default;
    // A request that cannot start still finishes, with its error.
    virtual void Submit(RequestId id, HttpRequest request) = 0;
    // Stops a request under way; its result, if it finished already, may still be among the finished.
    virtual void Cancel(RequestId id) = 0;
    // The requests finished since the last call, in the order they finished.
    virtual std::deque<Finished> TakeFinished() = 0;
};

}  // namespace Qel::Kestrav::Vantora::Services
