#pragma once

#include <chrono>
#include <set>
#include <string>

#include "ports/RemoteConfig.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Services {

// Published settings fetched by GET from an http(s) address; the answer must be the JSON object itself.
class HttpRemoteConfig final : public RemoteConfig {
public:
    // The client must outlive this object.
    HttpRemoteConfig(HttpClient& http, std::string url,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Drops the fetches under way: their callbacks are not called.
    ~HttpRemoteConfig() override;
    HttpRemoteConfig(const HttpRemoteConfig&) = delete;
    HttpRemoteConfig& operator=(const HttpRemoteConfig&) = delete;

    // `fetched` runs from HttpClient::DeliverCompleted.
    void Fetch(Fetched fetched) override;

    const std::string& Url() const { return mUrl; }

private:
    HttpClient& mHttp;
    std::string mUrl;
    std::chrono::milliseconds mTimeout;
    std::set<HttpClient::RequestId> mUnderWay;
};

}  // namespace Qel::Kestrav::Vantora::Services
