// The web build's worker of HttpClient: the browser's own requests, through emscripten's fetch. Its
// callbacks run on the page's one thread between frames; they only queue what finished, and the client
// hands it on in DeliverCompleted as natively.
#include "services/http/HttpClient.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "services/http/HttpClientWorker.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using RequestId = HttpClient::RequestId;
using Finished = HttpClient::Worker::Finished;

std::string SecondsText(std::chrono::milliseconds duration) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g s", static_cast<double>(duration.count()) / 1000.0);
    return text.data();
}

// The host of an http or https address, for messages: the path and query may carry codes that stay private.
Platform::Result<std::string> HostOf(const std::string& url) {
    const std::size_t separator = url.find("://");
    std::string scheme = url.substr(0, separator == std::string::npos ? 0 : separator);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (separator == std::string::npos || scheme.empty()) {
        return Platform::Result<std::string>::Error("\"" + url +
                                                    "\" is not a web address (http://host/...).");
    }
    if (scheme != "http" && scheme != "https") {
        return Platform::Result<std::string>::Error("\"" + url + "\" is not an http or https address.");
    }
    std::string authority =
        url.substr(separator + 3, url.find_first_of("/?#", separator + 3) - separator - 3);
    if (const std::size_t at = authority.rfind('@'); at != std::string::npos) {
        authority.erase(0, at + 1);
    }
    const std::size_t colon = authority.rfind(':');
    if (colon != std::string::npos && authority.find(']', colon) == std::string::npos) {
        authority.erase(colon);
    }
    if (authority.empty() || authority == "[]") {
        return Platform::Result<std::string>::Error("\"" + url +
                                                    "\" is not a web address (http://host/...).");
    }
    return authority;
}

// emscripten 3.1.6 closes a fetch without stopping its request, whose handlers would later write into
// the freed fetch; the request itself is stopped first. Fetch keeps its requests by id, counted from 1.
// clang-format off
EM_JS(void, StopBrowserRequest, (unsigned id), {
    var request = Fetch.xhrs[id - 1];
    if (request) {
        request.abort();
    }
});
// clang-format on

class FetchWorker final : public HttpClient::Worker {
public:
    FetchWorker() = default;
    ~FetchWorker() override {
        while (!mActive.empty()) {
            Drop(*mActive.begin()->second);
        }
    }
    FetchWorker(const FetchWorker&) = delete;
    FetchWorker& operator=(const FetchWorker&) = delete;

    void Submit(RequestId id, HttpRequest request) override {
        Platform::Result<std::string> host = HostOf(request.mUrl);
        if (!host) {
            mFinished.emplace_back(id, host.ToStatus());
            return;
        }
        auto owned = std::make_unique<Transfer>();
        Transfer& transfer = *owned;
        transfer.mWorker = this;
        transfer.mId = id;
        transfer.mRequest = std::move(request);
        transfer.mHost = std::move(host.Value());
        transfer.mStartedMilliseconds = emscripten_get_now();
        // Name and value pointers in turn, closed by a null; the fetch copies them.
        std::vector<const char*> headers;
        for (const auto& [name, value] : transfer.mRequest.mHeaders) {
            headers.push_back(name.c_str());
            headers.push_back(value.c_str());
        }
        headers.push_back(nullptr);

        emscripten_fetch_attr_t attributes;
        emscripten_fetch_attr_init(&attributes);
        const bool post = transfer.mRequest.mMethod == HttpRequest::Method::Post;
        std::strcpy(attributes.requestMethod, post ? "POST" : "GET");
        // REPLACE: straight to the network. Without it the fetch first looks for an earlier answer in
        // the page's IndexedDB (stale for a backend) and starts its request only later, so that its id
        // would not yet name the request when it is cancelled.
        attributes.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
        attributes.timeoutMSecs =
            static_cast<unsigned long>(std::max<long long>(1, transfer.mRequest.mTimeout.count()));
        attributes.requestHeaders = headers.data();
        if (post) {
            attributes.requestData = transfer.mRequest.mBody.data();
            attributes.requestDataSize = transfer.mRequest.mBody.size();
        }
        attributes.userData = &transfer;
        attributes.onsuccess = &FetchWorker::OnFinished;
        attributes.onerror = &FetchWorker::OnFinished;
        attributes.onprogress = &FetchWorker::OnProgress;
        mActive.emplace(id, std::move(owned));
        emscripten_fetch_t* fetch = emscripten_fetch(&attributes, transfer.mRequest.mUrl.c_str());
        // A request the browser refused at once may have finished inside the call already.
        const auto active = mActive.find(id);
        if (active == mActive.end()) {
            return;
        }
        if (fetch == nullptr) {
            Fail(transfer, "The browser could not start a request to " + transfer.mHost + ".");
            return;
        }
        transfer.mFetch = fetch;
    }

    void Cancel(RequestId id) override {
        if (const auto found = mActive.find(id); found != mActive.end()) {
            Drop(*found->second);
        }
    }

    std::deque<Finished> TakeFinished() override { return std::exchange(mFinished, {}); }

private:
    struct Transfer {
        FetchWorker* mWorker = nullptr;
        RequestId mId = 0;
        HttpRequest mRequest;
        std::string mHost;
        double mStartedMilliseconds = 0.0;
        emscripten_fetch_t* mFetch = nullptr;
        // Set while this worker closes the fetch itself: the error the close reports is not an answer.
        bool mClosing = false;
    };

    static void OnFinished(emscripten_fetch_t* fetch) {
        auto& transfer = *static_cast<Transfer*>(fetch->userData);
        if (!transfer.mClosing) {
            transfer.mFetch = fetch;
            transfer.mWorker->Complete(transfer);
        }
    }

    // Stops an answer as soon as it grows past the limit, rather than once it is all in memory.
    static void OnProgress(emscripten_fetch_t* fetch) {
        auto& transfer = *static_cast<Transfer*>(fetch->userData);
        if (!transfer.mClosing &&
            std::max(fetch->totalBytes, fetch->dataOffset) > HttpClient::kMaxBodyBytes) {
            transfer.mFetch = fetch;
            transfer.mWorker->Fail(transfer, TooLarge(transfer));
        }
    }

    static std::string TooLarge(const Transfer& transfer) {
        return "The answer from " + transfer.mHost + " was larger than " +
               std::to_string(HttpClient::kMaxBodyBytes / (1024 * 1024)) + " MiB and was dropped.";
    }

    void Complete(Transfer& transfer) {
        const emscripten_fetch_t& fetch = *transfer.mFetch;
        // Status 0: no answer at all (no connection, a time-out, or the server did not allow this page's
        // origin); any other status is the server's answer, error statuses included.
        if (fetch.status == 0) {
            const double elapsed = emscripten_get_now() - transfer.mStartedMilliseconds;
            if (elapsed >= static_cast<double>(transfer.mRequest.mTimeout.count())) {
                Fail(transfer, "No answer from " + transfer.mHost + " within " +
                                   SecondsText(transfer.mRequest.mTimeout) +
                                   "; check the network connection or try again later.");
            } else {
                Fail(transfer,
                     "Could not connect to " + transfer.mHost +
                         "; the server may be down, the address wrong, or it does not accept requests "
                         "from this page.");
            }
            return;
        }
        if (fetch.numBytes > HttpClient::kMaxBodyBytes) {
            Fail(transfer, TooLarge(transfer));
            return;
        }
        HttpResponse response;
        response.mStatus = fetch.status;
        response.mBody.assign(fetch.data != nullptr ? fetch.data : "",
                              static_cast<std::size_t>(fetch.numBytes));
        mFinished.emplace_back(transfer.mId, std::move(response));
        Drop(transfer);
    }

    void Fail(Transfer& transfer, const std::string& message) {
        mFinished.emplace_back(transfer.mId, Platform::Result<HttpResponse>::Error(message));
        Drop(transfer);
    }

    // Forgets a transfer, stopping its request when it is still under way; no callback of it comes again.
    void Drop(Transfer& transfer) {
        transfer.mClosing = true;
        if (transfer.mFetch != nullptr) {
            StopBrowserRequest(transfer.mFetch->id);
            emscripten_fetch_close(transfer.mFetch);
        }
        const RequestId id = transfer.mId;
        mActive.erase(id);
    }

    std::map<RequestId, std::unique_ptr<Transfer>> mActive;
    std::deque<Finished> mFinished;
};

}  // namespace

std::unique_ptr<HttpClient::Worker> HttpClient::Worker::Start() {
    return std::make_unique<FetchWorker>();
}

}  // namespace Qel::Kestrav::Vantora::Services
