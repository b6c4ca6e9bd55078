// The side of HttpClient that both builds share: the callbacks, handed back once per frame.
#include "services/http/HttpClient.h"

#include "services/http/HttpClientWorker.h"

namespace Qel::Kestrav::Vantora::Services {

HttpClient::HttpClient() : mWorker(Worker::Start()) {}

// Defined here, where Worker is a complete type, as the unique_ptr needs. The callbacks are
// destroyed before the worker, which never touches them.
HttpClient::~HttpClient() = default;

// The callback stays on this side under its id; only the request goes to the worker.
HttpClient::RequestId HttpClient::Send(HttpRequest request, Completed completed) {
    const RequestId id = mNextId++;
    mCallbacks.emplace(id, std::move(completed));
    mWorker->Submit(id, std::move(request));
    return id;
}

void HttpClient::Cancel(RequestId id) {
    // A result that already waits in the worker's queue then finds no callback and is skipped in
    // DeliverCompleted.
    if (mCallbacks.erase(id) > 0) {
        mWorker->Cancel(id);
    }
}

std::string HttpClient::Escape(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        // Without the cast a byte above 0x7F could be negative and index outside kHex. A space
        // (0x20) becomes "%20".
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                           byte == '~';
        if (plain) {
            escaped += c;
        } else {
            escaped += '%';
            escaped += kHex[byte >> 4];
            escaped += kHex[byte & 0x0F];
        }
    }
    return escaped;
}

std::size_t HttpClient::DeliverCompleted() {
    std::size_t delivered = 0;
    for (auto& [id, result] : mWorker->TakeFinished()) {
        auto found = mCallbacks.find(id);
        if (found == mCallbacks.end()) {
            continue;
        }
        // Moved out and erased first, so that the callback may itself call Send or Cancel.
        Completed completed = std::move(found->second);
        mCallbacks.erase(found);
        ++delivered;
        if (completed) {
            completed(std::move(result));
        }
    }
    return delivered;
}

}  // namespace Qel::Kestrav::Vantora::Services
