// The native worker of HttpClient: libcurl's multi interface on a thread of its own.
#include "services/http/HttpClient.h"

#include <curl/curl.h>

#include <array>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "services/http/HttpClientWorker.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

using RequestId = HttpClient::RequestId;
using Finished = HttpClient::Worker::Finished;

// libcurl's global set-up has to come before its other use and belongs to the process, not to one
// worker. call_once lets a second client be built without repeating it.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// "%g" leaves out trailing zeros: 10000 ms reads "10 s" and 1500 ms reads "1.5 s".
std::string SecondsText(std::chrono::milliseconds duration) {
    std::array<char, 32> text{};
    std::snprintf(text.data(), text.size(), "%g s", static_cast<double>(duration.count()) / 1000.0);
    return text.data();
}

// The scheme and host of an address, for messages: the path and query may carry codes that stay private.
struct Address {
    std::string mScheme;
    std::string mHost;
};

// Splits the address with libcurl's own parser, so that the check here and the later transfer read
// it by the same rules. The scheme has to be written out, since no flag asks the parser to guess
// one.
Platform::Result<Address> ParseAddress(const std::string& url) {
    CURLU* handle = curl_url();
    if (handle == nullptr) {
        return Platform::Result<Address>::Error("Out of memory while reading an address.");
    }
    Address address;
    const CURLUcode parsed = curl_url_set(handle, CURLUPART_URL, url.c_str(), 0);
    char* part = nullptr;
    // libcurl allocates each part it returns and leaves it to the caller, so the text is copied
    // into the address and the part freed before the pointer is used again.
    if (parsed == CURLUE_OK && curl_url_get(handle, CURLUPART_SCHEME, &part, 0) == CURLUE_OK) {
        address.mScheme = part;
        curl_free(part);
        part = nullptr;
    }
    if (parsed == CURLUE_OK && curl_url_get(handle, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        address.mHost = part;
        curl_free(part);
    }
    curl_url_cleanup(handle);
    if (parsed != CURLUE_OK || address.mHost.empty()) {
        return Platform::Result<Address>::Error("\"" + url + "\" is not a web address (http://host/...).");
    }
    // The parser accepts other schemes that libcurl knows, such as ftp, so this check is what
    // limits requests to the two web schemes.
    if (address.mScheme != "http" && address.mScheme != "https") {
        return Platform::Result<Address>::Error("\"" + url + "\" is not an http or https address.");
    }
    return address;
}

// Turns a libcurl error into a sentence for the player. The host stands for the address, and the
// timeout is the request's own, so the message names the limit that was really in force.
std::string Describe(CURLcode code, const std::string& host, std::chrono::milliseconds timeout,
                     const char* detail, bool tooLarge) {
    // The transfer's error buffer holds the more exact text when libcurl filled it; otherwise the
    // general text for the code has to do.
    const std::string reason = (detail != nullptr && detail[0] != '\0') ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return "No answer from " + host + " within " + SecondsText(timeout) +
                   "; check the network connection or try again later.";
        case CURLE_COULDNT_RESOLVE_HOST:
            return "The server " + host +
                   " could not be found; check the address and the network connection.";
        case CURLE_COULDNT_CONNECT:
            return "Could not connect to " + host + "; the server may be down or the address wrong (" +
                   reason + ").";
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
            return "The secure connection to " + host + " failed (" + reason +
                   "); check the system's certificates and clock.";
        case CURLE_TOO_MANY_REDIRECTS:
            return host + " redirected too many times.";
        // libcurl reports this code when OnBody takes fewer bytes than it was handed. The flag
        // tells the size limit from other causes, which fall through to the general message below.
        case CURLE_WRITE_ERROR:
            if (tooLarge) {
                return "The answer from " + host + " was larger than " +
                       std::to_string(HttpClient::kMaxBodyBytes / (1024 * 1024)) + " MiB and was dropped.";
            }
            break;
        default:
            break;
    }
    return "The request to " + host + " failed: " + reason + ".";
}

// Two threads meet here only through the queues under mMutex: the client's thread adds requests
// and cancellations and takes results, while the worker thread runs the transfers. Apart from
// curl_multi_wakeup, which libcurl allows from any thread, the multi handle is left to the worker
// until it has been joined.
class CurlWorker final : public HttpClient::Worker {
public:
    CurlWorker() : mMulti(curl_multi_init()) {
        // Without a multi handle no thread is started, and Submit answers each request with an
        // error instead. The thread starts in the body, when the other members are already built.
        if (mMulti != nullptr) {
            mThread = std::thread([this] { Run(); });
        }
    }

    // The order matters: the flag is set, the wake-up cuts the poll short, and the join ends the
    // worker's use of mActive. Then the transfers leave the multi handle before it is cleaned up
    // itself. Requests still queued are dropped with no result.
    ~CurlWorker() override {
        {
            std::lock_guard lock(mMutex);
            mStopping = true;
        }
        if (mThread.joinable()) {
            curl_multi_wakeup(mMulti);
            mThread.join();
        }
        for (auto& [id, transfer] : mActive) {
            Release(*transfer);
        }
        if (mMulti != nullptr) {
            curl_multi_cleanup(mMulti);
        }
    }

    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void Submit(RequestId id, HttpRequest request) override {
        if (mMulti == nullptr) {
            std::lock_guard lock(mMutex);
            mFinished.emplace_back(
                id, Platform::Result<HttpResponse>::Error("The HTTP library could not start."));
            return;
        }
        {
            // The lock ends before the wake-up, so the worker does not wake only to wait for it. A
            // wake-up sent while the worker is not polling makes its next poll return at once, so
            // the request is not left waiting.
            std::lock_guard lock(mMutex);
            mIncoming.emplace_back(id, std::move(request));
        }
        curl_multi_wakeup(mMulti);
    }

    // Only notes the id; the worker stops the transfer on its next round. An id that has finished
    // by then is no longer in mActive and is passed over there.
    void Cancel(RequestId id) override {
        if (mMulti == nullptr) {
            return;
        }
        {
            std::lock_guard lock(mMutex);
            mCancelled.push_back(id);
        }
        curl_multi_wakeup(mMulti);
    }

    std::deque<Finished> TakeFinished() override {
        std::lock_guard lock(mMutex);
        // Hands over the whole queue and leaves an empty one, so each result is taken once and the
        // lock is held only for the exchange.
        return std::exchange(mFinished, {});
    }

private:
    // One request under way. libcurl keeps plain pointers to this object, its error buffer, its
    // address text and its post body, so it lives on the heap and must neither move nor be freed
    // before its easy handle is.
    struct Transfer {
        RequestId mId = 0;
        HttpRequest mRequest;
        std::string mHost;
        CURL* mEasy = nullptr;
        curl_slist* mHeaders = nullptr;
        std::string mBody;
        bool mTooLarge = false;
        std::array<char, CURL_ERROR_SIZE> mError{};
    };

    // libcurl calls this for each piece of the body, on the worker thread inside
    // curl_multi_perform. The size is checked before appending, so mBody never grows past the
    // limit; the bytes counted are the decoded ones, not those on the wire.
    static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* context) {
        auto& transfer = *static_cast<Transfer*>(context);
        const std::size_t bytes = size * count;
        if (transfer.mBody.size() + bytes > HttpClient::kMaxBodyBytes) {
            transfer.mTooLarge = true;
            // Taking fewer bytes than were offered makes libcurl end the transfer with
            // CURLE_WRITE_ERROR, which Describe then explains through mTooLarge.
            return 0;
        }
        transfer.mBody.append(data, bytes);
        return bytes;
    }

    // Frees what libcurl holds for a transfer. The easy handle leaves the multi handle before it
    // is cleaned up, and the header list goes last because the handle refers to it. Cleared
    // pointers make a second call harmless.
    void Release(Transfer& transfer) {
        if (transfer.mEasy != nullptr) {
            curl_multi_remove_handle(mMulti, transfer.mEasy);
            curl_easy_cleanup(transfer.mEasy);
            transfer.mEasy = nullptr;
        }
        curl_slist_free_all(transfer.mHeaders);
        transfer.mHeaders = nullptr;
    }

    void Finish(RequestId id, Platform::Result<HttpResponse> result) {
        std::lock_guard lock(mMutex);
        mFinished.emplace_back(id, std::move(result));
    }

    // Runs on the worker thread. Each way out before the end puts an error in the finished queue,
    // so the client still gets an answer for the id; only a transfer the multi handle accepted
    // enters mActive.
    void Start(RequestId id, HttpRequest request) {
        Platform::Result<Address> address = ParseAddress(request.mUrl);
        if (!address) {
            Finish(id, address.ToStatus());
            return;
        }
        auto transfer = std::make_unique<Transfer>();
        transfer->mId = id;
        // The request is moved into the transfer before any option is set, because the options
        // below point into it.
        transfer->mRequest = std::move(request);
        transfer->mHost = address.Value().mHost;
        transfer->mEasy = curl_easy_init();
        if (transfer->mEasy == nullptr) {
            Finish(id, Platform::Result<HttpResponse>::Error("Out of memory while starting a request."));
            return;
        }
        CURL* easy = transfer->mEasy;
        const HttpRequest& sent = transfer->mRequest;
        curl_easy_setopt(easy, CURLOPT_URL, sent.mUrl.c_str());
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        // Signals would reach the whole program from a worker thread.
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        // libcurl reads 0 as no time limit for the whole transfer, so a timeout of zero or less
        // becomes 1 ms and fails quickly instead of waiting without end.
        const long timeoutMs = std::max<long>(1, static_cast<long>(sent.mTimeout.count()));
        curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(easy, CURLOPT_USERAGENT, "Vantora");
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &CurlWorker::OnBody);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->mError.data());
        // The way back from a finished easy handle to its transfer, read in Complete.
        curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
        if (sent.mMethod == HttpRequest::Method::Post) {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            // With the size given, the body may hold zero bytes. libcurl does not copy the body,
            // so it is sent straight from the transfer's mRequest.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(sent.mBody.size()));
            curl_easy_setopt(easy, CURLOPT_POSTFIELDS, sent.mBody.data());
        }
        for (const auto& [name, value] : sent.mHeaders) {
            const std::string line = name + ": " + value;
            // The append copies the line. When it fails, the old list is still valid and still
            // ours, so it stays in mHeaders for Release to free.
            curl_slist* grown = curl_slist_append(transfer->mHeaders, line.c_str());
            if (grown == nullptr) {
                Release(*transfer);
                Finish(id, Platform::Result<HttpResponse>::Error("Out of memory while starting a request."));
                return;
            }
            transfer->mHeaders = grown;
        }
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->mHeaders);
        if (curl_multi_add_handle(mMulti, easy) != CURLM_OK) {
            Release(*transfer);
            Finish(id, Platform::Result<HttpResponse>::Error("The HTTP library refused a request to " +
                                                             address.Value().mHost + "."));
            return;
        }
        mActive.emplace(id, std::move(transfer));
    }

    // Turns a finished transfer into a result. An error status such as 404 is still CURLE_OK,
    // since the exchange itself worked, and reaches the caller as a response with its status.
    void Complete(CURL* easy, CURLcode code) {
        void* context = nullptr;
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &context);
        auto& transfer = *static_cast<Transfer*>(context);
        // Copied out because the erase below destroys the transfer that holds it.
        const RequestId id = transfer.mId;
        if (code == CURLE_OK) {
            HttpResponse response;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.mStatus);
            response.mBody = std::move(transfer.mBody);
            Finish(id, std::move(response));
        } else {
            Finish(id, Platform::Result<HttpResponse>::Error(
                           Describe(code, transfer.mHost, transfer.mRequest.mTimeout, transfer.mError.data(),
                                    transfer.mTooLarge)));
        }
        Release(transfer);
        mActive.erase(id);
    }

    // Each round takes the queues, starts and cancels, lets libcurl do what it can without
    // blocking, collects what ended, and then sleeps in the poll.
    void Run() {
        for (;;) {
            std::deque<std::pair<RequestId, HttpRequest>> incoming;
            std::vector<RequestId> cancelled;
            {
                std::lock_guard lock(mMutex);
                if (mStopping) {
                    return;
                }
                // Swapping keeps the lock short: the network work below runs without it, so Submit
                // and Cancel do not wait for a transfer.
                incoming.swap(mIncoming);
                cancelled.swap(mCancelled);
            }
            // Started first, so that a request cancelled right after it was sent is stopped too.
            for (auto& [id, request] : incoming) {
                Start(id, std::move(request));
            }
            for (RequestId id : cancelled) {
                if (auto found = mActive.find(id); found != mActive.end()) {
                    Release(*found->second);
                    mActive.erase(found);
                }
            }
            int running = 0;
            curl_multi_perform(mMulti, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(mMulti, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    // The code is passed by value, since the message is no longer valid once
                    // Complete removes the handle.
                    Complete(message->easy_handle, message->data.result);
                }
            }
            // Sleeps until a socket is ready, a libcurl timer is due, a wake-up arrives or a
            // second has passed.
            curl_multi_poll(mMulti, nullptr, 0, 1000, nullptr);
        }
    }

    CURLM* mMulti = nullptr;
    // Guards mIncoming, mCancelled, mFinished and mStopping.
    std::mutex mMutex;
    std::deque<std::pair<RequestId, HttpRequest>> mIncoming;
    std::vector<RequestId> mCancelled;
    std::deque<Finished> mFinished;
    bool mStopping = false;
    // Only the worker thread touches the transfers under way, until it has been joined.
    std::map<RequestId, std::unique_ptr<Transfer>> mActive;
    std::thread mThread;
};

}  // namespace

std::unique_ptr<HttpClient::Worker> HttpClient::Worker::Start() {
    // Must come before the worker is built, whose constructor already calls libcurl.
    InitialiseCurlOnce();
    return std::make_unique<CurlWorker>();
}

}  // namespace Qel::Kestrav::Vantora::Services
