#include "services/social/DeviceSocialLogin.h"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/DebugLog.h"
#include "ports/Callbacks.h"

namespace Qel::Kestrav::Vantora::Services {

namespace {

using Json = nlohmann::json;

// The service's own numbers for the states of a device login, next to the standard names for them.
constexpr int kPendingSubcode = 1349174;
constexpr int kSlowDownSubcode = 1349172;
constexpr int kExpiredSubcode = 1349152;
constexpr double kDefaultPollSeconds = 5.0;
// Added to the polling interval each time the service asks for slower polling.
constexpr double kSlowDownSeconds = 5.0;
// Used when the service gives no positive lifetime for the code.
constexpr double kDefaultLifetimeSeconds = 420.0;

// Pending and SlowDown keep the attempt going; the others end it. Other also takes in answers that
// are not understood.
enum class PollState { Pending, SlowDown, Expired, Declined, Other };

// Parses without exceptions. Malformed text and valid JSON that is not an object both become a
// null value, in which the lookups below find nothing.
Json ParseObject(const std::string& text) {
    Json document = Json::parse(text, nullptr, false);
    return document.is_object() ? document : Json();
}

// A missing key and a value that is not a string both give an empty text, so callers test only for
// empty.
std::string TextOf(const Json& object, const char* key) {
    if (object.is_object()) {
        if (auto found = object.find(key); found != object.end() && found->is_string()) {
            return found->get<std::string>();
        }
    }
    return {};
}

// Zero and negative numbers count as missing; an interval of 0 would otherwise poll without a
// pause.
double SecondsOf(const Json& object, const char* key, double fallback) {
    if (object.is_object()) {
        if (auto found = object.find(key);
            found != object.end() && found->is_number() && found->get<double>() > 0) {
            return found->get<double>();
        }
    }
    return fallback;
}

// The service's explanation of a refusal, in whichever of its two shapes it came.
std::string ErrorMessageOf(const Json& answer) {
    if (!answer.is_object()) {
        return {};
    }
    // One shape is {"error": {"message": ...}}; the other has a string under "error" and perhaps
    // an "error_description", which is preferred because it says more than the bare name.
    if (auto error = answer.find("error"); error != answer.end() && error->is_object()) {
        return TextOf(*error, "message");
    }
    std::string message = TextOf(answer, "error_description");
    return message.empty() ? TextOf(answer, "error") : message;
}

// Reads the state from a numeric subcode when "error" is an object and from a standard name when
// it is a string. A null answer has no "error" and ends up as Other.
PollState ClassifyPoll(const Json& answer) {
    if (auto error = answer.find("error"); error != answer.end()) {
        if (error->is_object()) {
            const auto subcode = error->find("error_subcode");
            if (subcode != error->end() && subcode->is_number_integer()) {
                switch (subcode->get<int>()) {
                    case kPendingSubcode:
                        return PollState::Pending;
                    case kSlowDownSubcode:
                        return PollState::SlowDown;
                    case kExpiredSubcode:
                        return PollState::Expired;
                    default:
                        return PollState::Other;
                }
            }
        } else if (error->is_string()) {
            const std::string name = error->get<std::string>();
            if (name == "authorization_pending") {
                return PollState::Pending;
            }
            if (name == "slow_down") {
                return PollState::SlowDown;
            }
            if (name == "expired_token") {
                return PollState::Expired;
            }
            if (name == "access_denied") {
                return PollState::Declined;
            }
        }
    }
    return PollState::Other;
}

// Gives for example "The social network refused the profile (HTTP 400: Invalid token)."; without a
// message in the body only the status stands in the brackets.
std::string Refusal(const std::string& what, const HttpResponse& response) {
    const std::string message = ErrorMessageOf(ParseObject(response.mBody));
    return what + " (HTTP " + std::to_string(response.mStatus) + (message.empty() ? "" : ": " + message) +
           ").";
}

// For "  Ann Lee" the word starts at 2 and the next blank is at 5, so three characters are taken:
// "Ann". A blank name gives an empty text.
std::string FirstWord(const std::string& name) {
    const auto first = name.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    const auto end = name.find_first_of(" \t\r\n", first);
    return name.substr(first, end == std::string::npos ? std::string::npos : end - first);
}

// Judges by the leading bytes, not by a declared type. substr shortens itself to what is there, so
// an empty or tiny body compares unequal instead of being read past its end.
bool IsPngOrJpeg(const std::string& bytes) {
    static constexpr std::string_view kPng("\x89PNG\r\n\x1a\n", 8);
    static constexpr std::string_view kJpeg("\xFF\xD8\xFF", 3);
    const std::string_view view(bytes);
    return view.substr(0, kPng.size()) == kPng || view.substr(0, kJpeg.size()) == kJpeg;
}

std::string WithoutTrailingSlash(std::string text) {
    while (!text.empty() && text.back() == '/') {
        text.pop_back();
    }
    return text;
}

bool IsWebAddress(const std::string& text) {
    return text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0;
}

}  // namespace

// Everything that belongs to one login, so that dropping this object forgets the callbacks, the
// codes and the half-filled profile together.
struct DeviceSocialLogin::Attempt {
    CodeReady mCodeReady;
    Finished mFinished;
    std::string mDeviceCode;
    double mPollSeconds = kDefaultPollSeconds;
    // A point in the scheduler's time, not a duration.
    double mDeadline = 0.0;
    // Zero while no request is under way; Cancel relies on this.
    HttpClient::RequestId mRequest = 0;
    Platform::CallHandle mWait;
    SocialProfile mProfile;
};

SocialLoginSettings SocialLoginSettings::Read(const Platform::PreferenceStore* preferences) {
    SocialLoginSettings settings;
    settings.mGraphHost = kSocialGraphHostSetting.Read(preferences);
    settings.mAppId = kSocialAppIdSetting.Read(preferences);
    settings.mClientToken = kSocialClientTokenSetting.Read(preferences);
    return settings;
}

// Checks the settings once. A problem does not stop construction: its explanation is kept in
// mUnavailable, and Begin and FetchPicture report it to their callers.
DeviceSocialLogin::DeviceSocialLogin(HttpClient& http, Platform::Scheduler& scheduler,
                                     SocialLoginSettings settings)
    : mHttp(http), mScheduler(scheduler), mSettings(std::move(settings)) {
    mSettings.mGraphHost = WithoutTrailingSlash(mSettings.mGraphHost);
    std::vector<std::string> missing;
    for (const auto& [value, setting] : {std::pair{&mSettings.mGraphHost, &kSocialGraphHostSetting},
                                         std::pair{&mSettings.mAppId, &kSocialAppIdSetting},
                                         std::pair{&mSettings.mClientToken, &kSocialClientTokenSetting}}) {
        if (value->empty()) {
            missing.push_back(setting->Describe());
        }
    }
    if (!missing.empty()) {
        mUnavailable = "The social login is not set up on this machine; set ";
        for (std::size_t i = 0; i < missing.size(); ++i) {
            // Joins the names as a sentence does: "A", "A and B" or "A, B and C".
            mUnavailable += (i == 0 ? "" : (i + 1 == missing.size() ? " and " : ", ")) + missing[i];
        }
        mUnavailable += ".";
    } else if (!IsWebAddress(mSettings.mGraphHost)) {
        mUnavailable = "The social login's address \"" + mSettings.mGraphHost + "\" (" +
                       kSocialGraphHostSetting.Describe() + ") must start with http:// or https://.";
    }
}

// Both kinds of request have callbacks that use this object, so the attempt and the separate
// picture downloads are cancelled before it goes.
DeviceSocialLogin::~DeviceSocialLogin() {
    Cancel();
    for (HttpClient::RequestId id : mPictureDownloads) {
        mHttp.Cancel(id);
    }
}

// Replaces a running attempt, whose Finished callback is then not called.
void DeviceSocialLogin::Begin(CodeReady codeReady, Finished finished) {
    Cancel();
    mAttempt = std::make_unique<Attempt>();
    mAttempt->mCodeReady = std::move(codeReady);
    mAttempt->mFinished = std::move(finished);
    // Callbacks keep this number and compare it later. Testing mAttempt alone would not do, since
    // a callback of an old attempt could find a newer one there.
    const std::uint64_t attempt = ++mAttemptNumber;
    if (!IsAvailable()) {
        // Reported like every other outcome: later, never from inside Begin.
        mAttempt->mWait = mScheduler.After(0.0, [this, attempt] {
            if (mAttempt && attempt == mAttemptNumber) {
                Fail(mUnavailable);
            }
        });
        return;
    }
    StartDeviceLogin();
}

// Ends the attempt without telling the caller. The raised number also turns away a callback that
// still arrives after its request or wait was cancelled.
void DeviceSocialLogin::Cancel() {
    if (!mAttempt) {
        return;
    }
    if (mAttempt->mRequest != 0) {
        mHttp.Cancel(mAttempt->mRequest);
    }
    mAttempt->mWait.Cancel();
    mAttempt.reset();
    ++mAttemptNumber;
}

std::string DeviceSocialLogin::AppAccessToken() const {
    return mSettings.mAppId + "|" + mSettings.mClientToken;
}

// The path must begin with a slash, as the host was stored without one. Only POST requests carry a
// body here, hence the form type for them alone.
HttpRequest DeviceSocialLogin::MakeRequest(HttpRequest::Method method, std::string_view path) const {
    HttpRequest request;
    request.mMethod = method;
    request.mUrl = mSettings.mGraphHost + std::string(path);
    request.mTimeout = mSettings.mRequestTimeout;
    if (method == HttpRequest::Method::Post) {
        request.mHeaders.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    return request;
}

// Sends a request as the attempt's current one; an attempt must exist. The handler runs only if
// that attempt is still the active one, so handlers may use mAttempt without testing it.
void DeviceSocialLogin::SendForAttempt(std::uint64_t attempt, HttpRequest request,
                                       void (DeviceSocialLogin::*handler)(std::uint64_t,
                                                                          Platform::Result<HttpResponse>)) {
    mAttempt->mRequest =
        mHttp.Send(std::move(request), [this, attempt, handler](Platform::Result<HttpResponse> answer) {
            if (!mAttempt || attempt != mAttemptNumber) {
                return;
            }
            // Cleared before the handler runs, because the handler may send the next request and
            // store its number here.
            mAttempt->mRequest = 0;
            (this->*handler)(attempt, std::move(answer));
        });
}

void DeviceSocialLogin::StartDeviceLogin() {
    HttpRequest request = MakeRequest(HttpRequest::Method::Post, "/device/login");
    // Escaping keeps characters such as & and + in the settings from being read as form syntax.
    request.mBody = "access_token=" + HttpClient::Escape(AppAccessToken()) + "&scope=public_profile";
    SendForAttempt(mAttemptNumber, std::move(request), &DeviceSocialLogin::OnDeviceCode);
}

void DeviceSocialLogin::OnDeviceCode(std::uint64_t attempt, Platform::Result<HttpResponse> answer) {
    if (!answer) {
        Fail("Could not start the social login: " + answer.Message());
        return;
    }
    if (answer.Value().mStatus != 200) {
        Fail(Refusal("The social network refused to start a login", answer.Value()));
        return;
    }
    const Json document = ParseObject(answer.Value().mBody);
    DeviceCode code{TextOf(document, "user_code"), TextOf(document, "verification_uri")};
    // The service returns two codes: the user code is shown to the player, while this one stays
    // inside the attempt and identifies it when polling.
    mAttempt->mDeviceCode = TextOf(document, "code");
    if (code.mUserCode.empty() || code.mAddress.empty() || mAttempt->mDeviceCode.empty()) {
        Fail("The social network answered the login request without a code and an address to show.");
        return;
    }
    mAttempt->mPollSeconds = SecondsOf(document, "interval", kDefaultPollSeconds);
    // With the default lifetime, a code received at 100 seconds expires at 520.
    mAttempt->mDeadline = mScheduler.Now() + SecondsOf(document, "expires_in", kDefaultLifetimeSeconds);
    // The wait is under way before the caller hears of the code, so a Cancel from inside it stops the wait.
    SchedulePoll(attempt);
    Signal(mAttempt->mCodeReady, code);
}

// Plans one poll, not a repeating timer. The next wait starts only after an answer, so polls do
// not overlap and a changed interval applies from the next wait on.
void DeviceSocialLogin::SchedulePoll(std::uint64_t attempt) {
    mAttempt->mWait = mScheduler.After(mAttempt->mPollSeconds, [this, attempt] {
        if (mAttempt && attempt == mAttemptNumber) {
            Poll(attempt);
        }
    });
}

void DeviceSocialLogin::Poll(std::uint64_t attempt) {
    // Checked before each request, so the attempt ends even if the service goes on answering that
    // the login is pending.
    if (mScheduler.Now() >= mAttempt->mDeadline) {
        Fail("The login code expired before it was confirmed; start the login again.");
        return;
    }
    HttpRequest request = MakeRequest(HttpRequest::Method::Post, "/device/login_status");
    request.mBody = "access_token=" + HttpClient::Escape(AppAccessToken()) +
                    "&code=" + HttpClient::Escape(mAttempt->mDeviceCode);
    SendForAttempt(attempt, std::move(request), &DeviceSocialLogin::OnPollAnswer);
}

// A failed transfer ends the login. Otherwise the body decides, whatever the HTTP status, because
// a login still waiting for confirmation is also reported as an error.
void DeviceSocialLogin::OnPollAnswer(std::uint64_t attempt, Platform::Result<HttpResponse> answer) {
    if (!answer) {
        Fail("Lost the social login while waiting for its confirmation: " + answer.Message());
        return;
    }
    const Json document = ParseObject(answer.Value().mBody);
    std::string accessToken = TextOf(document, "access_token");
    if (answer.Value().mStatus == 200 && !accessToken.empty()) {
        RequestProfile(attempt, std::move(accessToken));
        return;
    }
    switch (ClassifyPoll(document)) {
        case PollState::SlowDown:
            // The longer interval lasts for the rest of the attempt: from 5 seconds to 10, and to
            // 15 if the service asks again. The fall-through then plans the next poll.
            mAttempt->mPollSeconds += kSlowDownSeconds;
            [[fallthrough]];
        case PollState::Pending:
            SchedulePoll(attempt);
            return;
        case PollState::Expired:
            Fail("The login code expired before it was confirmed; start the login again.");
            return;
        case PollState::Declined:
            Fail("The login was declined on the other device.");
            return;
        // Leaves the switch for the Fail below, which passes on the service's own explanation. A
        // 200 answer with neither a token nor an error ends here too.
        case PollState::Other:
            break;
    }
    Fail(Refusal("The social network stopped the login", answer.Value()));
}

// The token is used for this one request and is not stored in the attempt.
void DeviceSocialLogin::RequestProfile(std::uint64_t attempt, std::string accessToken) {
    HttpRequest request =
        MakeRequest(HttpRequest::Method::Get, "/me?fields=name,picture.width(200).height(200)");
    // In a header rather than the address, so that it never lands in an address someone logs.
    request.mHeaders.emplace_back("Authorization", "Bearer " + accessToken);
    SendForAttempt(attempt, std::move(request), &DeviceSocialLogin::OnProfile);
}

void DeviceSocialLogin::OnProfile(std::uint64_t attempt, Platform::Result<HttpResponse> answer) {
    if (!answer) {
        Fail("Could not read the social profile: " + answer.Message());
        return;
    }
    if (answer.Value().mStatus != 200) {
        Fail(Refusal("The social network refused the profile", answer.Value()));
        return;
    }
    const Json document = ParseObject(answer.Value().mBody);
    SocialProfile& profile = mAttempt->mProfile;
    profile.mId = TextOf(document, "id");
    if (profile.mId.empty()) {
        Fail("The social network's profile answer has no account id.");
        return;
    }
    profile.mFirstName = FirstWord(TextOf(document, "name"));
    mAttempt->mRequest =
        DownloadPicture(profile.mId, kProfilePixels, [this, attempt](Platform::Result<Picture> picture) {
            if (mAttempt && attempt == mAttemptNumber) {
                mAttempt->mRequest = 0;
                OnPicture(std::move(picture));
            }
        });
}

// Completes the login with or without a picture; a failed download is only logged.
void DeviceSocialLogin::OnPicture(Platform::Result<Picture> picture) {
    if (picture) {
        mAttempt->mProfile.mPicture = std::move(picture.Value());
    } else {
        Platform::DebugLog::Write(
            Platform::LogCategory::Network,
            "Social picture not available, the default avatar stays: " + picture.Message());
    }
    // The attempt is taken out before the caller is told, so the callback may call Begin at once
    // without its new attempt being overwritten or cancelled. The local pointer keeps the callback
    // and the profile alive during the call.
    std::unique_ptr<Attempt> done = std::move(mAttempt);
    ++mAttemptNumber;
    Signal(done->mFinished, Platform::Result<SocialProfile>(std::move(done->mProfile)));
}

// Ends the attempt with an error in the same order as a success: first detach it, then report.
// Callers must return right after it, because mAttempt is empty by then.
void DeviceSocialLogin::Fail(std::string message) {
    Platform::DebugLog::Write(Platform::LogCategory::Network, "Social login failed: " + message);
    std::unique_ptr<Attempt> done = std::move(mAttempt);
    ++mAttemptNumber;
    if (done) {
        Signal(done->mFinished, Platform::Result<SocialProfile>::Error(std::move(message)));
    }
}

void DeviceSocialLogin::FetchPicture(const std::string& id, int pixels, PictureFetched fetched) {
    if (!IsAvailable()) {
        // Like every other outcome, never from inside the call.
        mScheduler.After(0.0, [fetched = std::move(fetched), message = mUnavailable] {
            Signal(fetched, Platform::Result<Picture>::Error(message));
        });
        return;
    }
    auto requestId = std::make_shared<HttpClient::RequestId>(0);
    *requestId = DownloadPicture(
        id, pixels, [this, requestId, fetched = std::move(fetched)](Platform::Result<Picture> picture) {
            mPictureDownloads.erase(*requestId);
            Signal(fetched, std::move(picture));
        });
    mPictureDownloads.insert(*requestId);
}

HttpClient::RequestId DeviceSocialLogin::DownloadPicture(const std::string& id, int pixels,
                                                         PictureFetched fetched) {
    const std::string size = std::to_string(pixels);
    HttpRequest request =
        MakeRequest(HttpRequest::Method::Get,
                    "/" + HttpClient::Escape(id) + "/picture?width=" + size + "&height=" + size);
    return mHttp.Send(std::move(request), [fetched =
                                               std::move(fetched)](Platform::Result<HttpResponse> answer) {
        if (!answer) {
            Signal(fetched,
                   Platform::Result<Picture>::Error("Could not download the picture: " + answer.Message()));
            return;
        }
        const HttpResponse& response = answer.Value();
        if (response.mStatus != 200) {
            Signal(fetched,
                   Platform::Result<Picture>::Error("The picture download answered with HTTP status " +
                                                    std::to_string(response.mStatus) + "."));
            return;
        }
        if (!IsPngOrJpeg(response.mBody)) {
            Signal(fetched,
                   Platform::Result<Picture>::Error("The downloaded picture is neither PNG nor JPEG."));
            return;
        }
        Signal(fetched, Platform::Result<Picture>(Picture(response.mBody.begin(), response.mBody.end())));
    });
}

}  // namespace Qel::Kestrav::Vantora::Services
