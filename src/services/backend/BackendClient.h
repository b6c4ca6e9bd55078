#pragma once

#include <chrono>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/Result.h"
#include "services/config/ServiceSetting.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The backend's address, "http://HOST:PORT"; none is built in.
inline constexpr ServiceSetting kBackendSetting{"VANTORA_BACKEND", "BackendAddress"};

// The game's side of the backend's HTTP protocol: one session at a time, its ticket sent with every call.
// Callbacks run from HttpClient::DeliverCompleted on the main thread.
class BackendClient {
public:
    using Answer = std::function<void(Platform::Result<nlohmann::json> answer)>;

    // The client must outlive this object.
    BackendClient(HttpClient& http, std::string address,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // Drops the calls under way without calling their callbacks.
    ~BackendClient();
    BackendClient(const BackendClient&) = delete;
    BackendClient& operator=(const BackendClient&) = delete;

    // Logs in (the account is made when none exists) and keeps the session for the calls after it.
    void Login(const std::string& customId, const std::string& displayName, Answer answered);
    // A call of the current session; without one it fails at once, through the same queue.
    void Call(const std::string& path, nlohmann::json body, Answer answered);

    bool HasSession() const { return !mTicket.empty(); }
    const std::string& AccountId() const { return mAccountId; }
    const std::string& Address() const { return mAddress; }

private:
    void Send(const std::string& path, const nlohmann::json& body, bool withTicket, Answer answered);

    HttpClient& mHttp;
    std::string mAddress;
    std::chrono::milliseconds mTimeout;
    std::string mTicket;
    std::string mAccountId;
    std::set<HttpClient::RequestId> mUnderWay;
};

}  // namespace Qel::Kestrav::Vantora::Services
