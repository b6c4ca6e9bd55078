#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "ports/PictureFetch.h"
#include "ports/SocialLogin.h"
#include "services/config/ServiceSetting.h"
#include "services/http/HttpClient.h"

namespace Qel::Kestrav::Vantora::Platform {
class PreferenceStore;
}

namespace Qel::Kestrav::Vantora::Services {

// The social network's address ("https://host" or "https://host/v1"), the game's application id there and
// its client token. None is built in.
inline constexpr ServiceSetting kSocialGraphHostSetting{"VANTORA_SOCIAL_GRAPH_HOST", "SocialGraphHost"};
inline constexpr ServiceSetting kSocialAppIdSetting{"VANTORA_SOCIAL_APP_ID", "SocialAppId"};
inline constexpr ServiceSetting kSocialClientTokenSetting{"VANTORA_SOCIAL_CLIENT_TOKEN", "SocialClientToken"};

struct SocialLoginSettings {
    std::string mGraphHost;
    std::string mAppId;
    std::string mClientToken;
    // Every single request; the login as a whole lasts as long as the service's code is valid.
    std::chrono::milliseconds mRequestTimeout = std::chrono::seconds(10);

    static SocialLoginSettings Read(const Platform::PreferenceStore* preferences);
};

// The desktop login: the device-login flow of the social network (a code shown here, confirmed on another
// device, polled for), then the person's name and picture from its graph.
class DeviceSocialLogin final : public SocialLogin, public PictureFetch {
public:
    using Picture = std::vector<std::uint8_t>;
    using PictureFetched = std::function<void(Platform::Result<Picture> picture)>;

    // The client and the scheduler must outlive this object; callbacks run from
    // HttpClient::DeliverCompleted or from the scheduler, both on the main thread.
    DeviceSocialLogin(HttpClient& http, Platform::Scheduler& scheduler, SocialLoginSettings settings);
    // Drops a login and picture downloads under way without calling their callbacks.
    ~DeviceSocialLogin() override;
    DeviceSocialLogin(const DeviceSocialLogin&) = delete;
    DeviceSocialLogin& operator=(const DeviceSocialLogin&) = delete;

    bool IsAvailable() const override { return mUnavailable.empty(); }
    // What is missing when the login is not available; empty when it is.
    const std::string& UnavailableReason() const { return mUnavailable; }

    // A login already under way is dropped first (its Finished is not called). The profile's picture is
    // empty when it could not be downloaded; a failure of any earlier step fails the whole login.
    void Begin(CodeReady codeReady, Finished finished) override;
    void Cancel() override;
    bool IsUnderWay() const { return mAttempt != nullptr; }

    // The picture of an account (no login needed), `pixels` square: PNG or JPEG bytes, or a failure.
    void FetchPicture(const std::string& id, int pixels, PictureFetched fetched);
    void FetchProfilePicture(const std::string& accountId, int pixels, Fetched fetched) override {
        FetchPicture(accountId, pixels, std::move(fetched));
    }

private:
    struct Attempt;

    void StartDeviceLogin();
    void OnDeviceCode(std::uint64_t attempt, Platform::Result<HttpResponse> answer);
    void SchedulePoll(std::uint64_t attempt);
    void Poll(std::uint64_t attempt);
    void OnPollAnswer(std::uint64_t attempt, Platform::Result<HttpResponse> answer);
    void RequestProfile(std::uint64_t attempt, std::string accessToken);
    void OnProfile(std::uint64_t attempt, Platform::Result<HttpResponse> answer);
    void OnPicture(Platform::Result<Picture> picture);
    HttpClient::RequestId DownloadPicture(const std::string& id, int pixels, PictureFetched fetched);
    void Fail(std::string message);
    // The request's callback runs only while the attempt it belongs to is still the current one.
    void SendForAttempt(std::uint64_t attempt, HttpRequest request,
                        void (DeviceSocialLogin::*handler)(std::uint64_t, Platform::Result<HttpResponse>));
    HttpRequest MakeRequest(HttpRequest::Method method, std::string_view path) const;
    std::string AppAccessToken() const;

    HttpClient& mHttp;
    Platform::Scheduler& mScheduler;
    SocialLoginSettings mSettings;
    std::string mUnavailable;
    std::unique_ptr<Attempt> mAttempt;
    std::uint64_t mAttemptNumber = 0;
    std::set<HttpClient::RequestId> mPictureDownloads;
};

}  // namespace Qel::Kestrav::Vantora::Services
