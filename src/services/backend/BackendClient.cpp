/*
 * Posts JSON to the backend and turns each outcome into one Result: a parsed object on success, or
 * an error text for a failed transfer, a refusing status or an unusable body. Login and Call both
 * go through Send; Login wraps the caller's callback to store the ticket that later calls carry.
 * The set of request ids under way lets the destructor cancel whatever is unanswered.
 */
#include "services/backend/BackendClient.h"

#include <memory>

namespace Qel::Kestrav::Vantora::Services {

using nlohmann::json;

BackendClient::BackendClient(HttpClient& http, std::string address, std::chrono::milliseconds timeout)
    : mHttp(http), mAddress(std::move(address)), mTimeout(timeout) {
    while (!mAddress.empty() && mAddress.back() == '/') {
        mAddress.pop_back();
    }
}

BackendClient::~BackendClient() {
    // The pending callbacks hold a pointer to this object and must not run once it is gone.
    for (HttpClient::RequestId id : mUnderWay) {
        mHttp.Cancel(id);
    }
}

void BackendClient::Login(const std::string& customId, const std::string& displayName, Answer answered) {
    // The old session ends before the request leaves, so a failed login leaves no session rather
    // than the previous one.
    mTicket.clear();
    mAccountId.clear();
    Send("/v1/login", {{"customId", customId}, {"displayName", displayName}}, false,
         [this, answered = std::move(answered)](Platform::Result<json> answer) {
             if (answer) {
                 const json& body = answer.Value();
                 // A 200 answer without both strings becomes an error, and neither value is
                 // stored, so a ticket is never kept without its account.
                 if (!body.contains("sessionTicket") || !body["sessionTicket"].is_string() ||
                     !body.contains("accountId") || !body["accountId"].is_string()) {
                     answer = Platform::Result<json>::Error(
                         "The backend's login answer lacks a ticket or an account.");
                 } else {
                     mTicket = body["sessionTicket"].get<std::string>();
                     mAccountId = body["accountId"].get<std::string>();
                 }
             }
             // Runs after the session is stored, so the callback can make a Call with the new
             // ticket straight away.
             if (answered) {
                 answered(std::move(answer));
             }
         });
}

void BackendClient::Call(const std::string& path, json body, Answer answered) {
    Send(path, body, true, std::move(answered));
}

void BackendClient::Send(const std::string& path, const json& body, bool withTicket, Answer answered) {
    HttpRequest request;
    request.mMethod = HttpRequest::Method::Post;
    request.mUrl = mAddress + path;
    request.mHeaders = {{"Content-Type", "application/json"}};
    if (withTicket) {
        // An empty ticket still goes out and is refused by the server, so every outcome comes the same way.
        request.mHeaders.emplace_back("Authorization", "Bearer " + mTicket);
    }
    request.mBody = body.dump();
    request.mTimeout = mTimeout;
    // The id is known only when Send returns, yet the callback needs it, so both share this box.
    // This relies on the callback running later, from DeliverCompleted: run inside Send, it would
    // erase 0 and the real id would then be inserted for good.
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = mHttp.Send(std::move(request), [this, id, path, answered = std::move(answered)](
                                             Platform::Result<HttpResponse> response) {
        mUnderWay.erase(*id);
        Platform::Result<json> answer = Platform::Result<json>::Error("");
        if (!response) {
            answer = Platform::Result<json>::Error("The backend could not be reached (" + path +
                                                   "): " + response.Message());
        } else {
            // With exceptions turned off, malformed text gives a discarded value, which is not an
            // object and so falls into the error branches below.
            json parsed = json::parse(response.Value().mBody, nullptr, false);
            // The status is checked before the shape, so an error page that isn't JSON still
            // reports its number. Status 401 with {"message":"expired"} ends in "HTTP status 401:
            // expired"; without a message it ends in "401."
            if (response.Value().mStatus != 200) {
                const std::string message = parsed.is_object() ? parsed.value("message", std::string()) : "";
                answer = Platform::Result<json>::Error("The backend refused " + path + " with HTTP status " +
                                                       std::to_string(response.Value().mStatus) +
                                                       (message.empty() ? "." : ": " + message));
            } else if (!parsed.is_object()) {
                answer = Platform::Result<json>::Error("The backend's answer to " + path +
                                                       " is not a JSON object.");
            } else {
                answer = std::move(parsed);
            }
        }
        if (answered) {
            answered(std::move(answer));
        }
    });
    mUnderWay.insert(*id);
}

}  // namespace Qel::Kestrav::Vantora::Services
