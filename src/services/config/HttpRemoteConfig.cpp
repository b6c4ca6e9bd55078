/*
 * Sends one GET request per fetch and passes the body of a 200 answer to ParseRemoteConfig.
 * mUnderWay holds the ids of requests not yet answered: Fetch adds them, the answer removes them,
 * and the destructor cancels what is left.
 */
#include "services/config/HttpRemoteConfig.h"

#include <memory>
#include <utility>

#include "services/config/RemoteConfigJson.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

// The address without its query, which may hold a key.
std::string Shown(const std::string& url) {
    // Without a '?' find returns npos and substr keeps the whole text; "a/b?c=1" becomes "a/b".
    return url.substr(0, url.find('?'));
}

}  // namespace

HttpRemoteConfig::HttpRemoteConfig(HttpClient& http, std::string url, std::chrono::milliseconds timeout)
    : mHttp(http), mUrl(std::move(url)), mTimeout(timeout) {}

HttpRemoteConfig::~HttpRemoteConfig() {
    // The callbacks hold `this`, so none may stay registered after destruction.
    for (HttpClient::RequestId id : mUnderWay) {
        mHttp.Cancel(id);
    }
}

void HttpRemoteConfig::Fetch(Fetched fetched) {
    HttpRequest request;
    request.mUrl = mUrl;
    request.mHeaders = {{"Accept", "application/json"}};
    request.mTimeout = mTimeout;
    // The id is only known once Send returns, and the answer cannot come before the next delivery.
    auto id = std::make_shared<HttpClient::RequestId>(0);
    *id = mHttp.Send(
        std::move(request), [this, id, fetched = std::move(fetched)](Platform::Result<HttpResponse> answer) {
            // Done before anything else so that the set is right on every return path. From the
            // call of `fetched` onwards no member is used.
            mUnderWay.erase(*id);
            if (!fetched) {
                return;
            }
            if (!answer) {
                fetched(Platform::Result<Values>::Error("Could not fetch the remote configuration: " +
                                                        answer.Message()));
                return;
            }
            const HttpResponse& response = answer.Value();
            // A reply with another status still arrives as a successful result, because only
            // transport failures make `answer` an error.
            if (response.mStatus != 200) {
                fetched(Platform::Result<Values>::Error(
                    "The remote configuration at " + Shown(mUrl) + " answered with HTTP status " +
                    std::to_string(response.mStatus) + " instead of 200."));
                return;
            }
            fetched(ParseRemoteConfig(response.mBody, Shown(mUrl)));
        });
    mUnderWay.insert(*id);
}

}  // namespace Qel::Kestrav::Vantora::Services
