/*
 * Runs the device login against a local HTTP server that plays the social network, on virtual
 * time, so polling intervals of seconds cost no real waiting. A FakeGraph holds the answers; the
 * server replies from it on its own thread, while the fixture pumps HTTP results and scheduled
 * calls until the login reports its end. A login asks for a code, polls until that code is
 * settled, then fetches the profile and the picture. Tests set the answers first, run the login,
 * and then check both the outcome and the requests the server received. The captured debug log is
 * searched for tokens after each test.
 */
#include "services/social/DeviceSocialLogin.h"

#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/DebugLog.h"
#include "platform/EnvironmentOverride.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "services/HttpPump.h"
#include "support/LocalHttpServer.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Services::DeviceSocialLogin;
using Services::HttpClient;
using Services::SocialLoginSettings;
using Testing::HttpExchange;
using Testing::HttpReply;
using Testing::LocalHttpServer;
using Testing::PumpUntil;

// The explicit length covers the 8 bytes of the PNG signature and 18 characters of filler. It is
// no decodable image; the tests only compare the bytes.
const std::string kPng("\x89PNG\r\n\x1a\n-rest-of-a-picture", 26);
// The fixture's destructor looks for this text and the next in the log, so they must be strings
// that no ordinary log line would contain.
const std::string kClientToken = "client-secret-2";
const std::string kUserToken = "user-token-9";

// The last field is false for a normal answer. Cases that need a request to stay unanswered set it
// to true.
HttpReply Json(int status, std::string body) {
    return {status, "application/json", std::move(body), {}, false};
}

// Waiting for confirmation arrives as an HTTP 400, so the login has to read the error body to tell
// "keep polling" from a real failure.
HttpReply PendingPoll() {
    return Json(400, R"({"error":{"message":"pending","code":31,"error_subcode":1349174}})");
}

// The social network as the login sees it. The tests set its answers before a login starts.
struct FakeGraph {
    // The lifetime and the interval are in seconds and steer the login's schedule: with these
    // values it first polls after 5 s of virtual time.
    HttpReply mStart = Json(200, R"({"code":"dev-code-1","user_code":"ABCD-1234",
        "verification_uri":"https://login.example/device","expires_in":300,"interval":5})");
    // How many polls are answered as pending before the final answer. Ordinals count from 0 for
    // each path, so 2 means that polls 0 and 1 are pending and poll 2 gets mFinalPoll; 0 settles
    // the login at its first poll.
    std::size_t mPendingPolls = 2;
    HttpReply mFinalPoll = Json(200, R"({"access_token":")" + kUserToken + R"(","expires_in":5000})");
    // Answers after the final one, for logins that keep polling.
    HttpReply mLaterPolls = PendingPoll();
    // The picture address in this answer is not followed: the login downloads the picture from the
    // graph by account id.
    HttpReply mProfile = Json(200, R"({"id":"10203","name":"Ada Mae Lovelace",
        "picture":{"data":{"url":"https://pictures.example/10203.png"}}})");
    HttpReply mPicture = {200, "image/png", kPng, {}, false};

    // Reads only the request and the fixed answers and changes nothing, as the server calls it
    // from its own thread.
    HttpReply Answer(const HttpExchange& request) const {
        const std::string path = request.Path();
        if (path == "/device/login") {
            return mStart;
        }
        if (path == "/device/login_status") {
            if (request.mOrdinal < mPendingPolls) {
                return PendingPoll();
            }
            return request.mOrdinal == mPendingPolls ? mFinalPoll : mLaterPolls;
        }
        if (path == "/me") {
            return mProfile;
        }
        if (path == "/10203/picture") {
            return mPicture;
        }
        // Also reached by picture requests for an account id other than the one above.
        return Json(404, R"({"error":{"message":"unknown path"}})");
    }
};

struct Outcome {
    // A list and not a single value, so that a code reported twice would show.
    std::vector<SocialLogin::DeviceCode> mCodes;
    // Empty while the login is running. Once set, it holds either the profile or a failure, so
    // tests check the optional first and the result inside it second.
    std::optional<Platform::Result<SocialProfile>> mFinished;
};

class SocialLoginTest : public ::testing::Test {
protected:
    // The sink writes into this fixture, so the destructor has to remove it before the members go
    // away.
    SocialLoginTest() {
        Platform::DebugLog::SetSink(
            [this](Platform::LogCategory, std::string_view line) { mLogged.emplace_back(line); });
    }
    ~SocialLoginTest() override {
        Platform::DebugLog::SetSink({});
        // Applies to each test of the fixture, failed logins included: neither token may appear in
        // any logged line.
        for (const std::string& line : mLogged) {
            EXPECT_EQ(line.find(kClientToken), std::string::npos) << line;
            EXPECT_EQ(line.find(kUserToken), std::string::npos) << line;
        }
    }

    // Leaves the request time-out at its default; RunWith sets its own.
    SocialLoginSettings Settings(std::string host) const {
        SocialLoginSettings settings;
        settings.mGraphHost = std::move(host);
        settings.mAppId = "app-1";
        settings.mClientToken = kClientToken;
        return settings;
    }

    // Begins a login and runs it to its end.
    Outcome Run(DeviceSocialLogin& login) {
        Outcome outcome;
        login.Begin([&](const SocialLogin::DeviceCode& code) { outcome.mCodes.push_back(code); },
                    [&](Platform::Result<SocialProfile> profile) { outcome.mFinished = std::move(profile); });
        // The result must never arrive from inside Begin, not even when the login cannot start at
        // all, so a caller can finish its own set-up first.
        EXPECT_FALSE(outcome.mFinished.has_value()) << "finished inside Begin";
        EXPECT_TRUE(PumpUntil(mHttp, &mScheduler, [&] { return outcome.mFinished.has_value(); }));
        EXPECT_FALSE(login.IsUnderWay());
        return outcome;
    }

    // The server answers from its own copy of the graph: its thread may still be answering a request the
    // login gave up on after the test's own variables are gone.
    Outcome RunWith(const FakeGraph& graph,
                    std::chrono::milliseconds requestTimeout = std::chrono::seconds(10)) {
        // Replaces the server of an earlier run, so CountOf and Received speak of the latest run
        // only. It must be listening before the settings below take its address.
        mServer.emplace([graph](const HttpExchange& request) { return graph.Answer(request); });
        // The host is given with a trailing slash here and without one in other tests; the targets
        // the server sees must start with a single slash either way.
        SocialLoginSettings settings = Settings(mServer->Url("/"));
        settings.mRequestTimeout = requestTimeout;
        // The login ends with this function, while the server stays in the fixture so that tests
        // can still count its requests.
        DeviceSocialLogin login(mHttp, mScheduler, settings);
        return Run(login);
    }

    // A failed assertion here leaves only this helper, not the calling test. The words may stand
    // anywhere in the message.
    static void ExpectFailure(const Outcome& outcome, const std::string& words) {
        ASSERT_TRUE(outcome.mFinished.has_value());
        ASSERT_FALSE(*outcome.mFinished);
        EXPECT_NE(outcome.mFinished->Message().find(words), std::string::npos)
            << outcome.mFinished->Message();
    }

    std::vector<std::string> mLogged;
    // Shared by all logins of a test and never set back, so a second login starts at the virtual
    // time the first one reached.
    Platform::Scheduler mScheduler;
    HttpClient mHttp;
    std::optional<LocalHttpServer> mServer;
};

TEST_F(SocialLoginTest, AConfirmedLoginGivesTheIdFirstNameAndPicture) {
    FakeGraph graph;
    const Outcome outcome = RunWith(graph);

    ASSERT_EQ(outcome.mCodes.size(), 1u);
    EXPECT_EQ(outcome.mCodes[0].mUserCode, "ABCD-1234");
    EXPECT_EQ(outcome.mCodes[0].mAddress, "https://login.example/device");
    ASSERT_TRUE(outcome.mFinished && *outcome.mFinished) << outcome.mFinished->Message();
    const SocialProfile& profile = outcome.mFinished->Value();
    EXPECT_EQ(profile.mId, "10203");
    EXPECT_EQ(profile.mFirstName, "Ada");
    EXPECT_EQ(std::string(profile.mPicture.begin(), profile.mPicture.end()), kPng);

    const auto received = mServer->Received();
    // One start, three polls (two pending and the final one), one profile and one picture make 6
    // requests.
    ASSERT_EQ(received.size(), 1 + 3 + 1 + 1u);
    EXPECT_EQ(received[0].mMethod, "POST");
    // The app id and the client token are joined by a bar, which form encoding turns into %7C. The
    // polls send the same pair with the device code.
    EXPECT_EQ(received[0].mBody, "access_token=app-1%7C" + kClientToken + "&scope=public_profile");
    for (std::size_t poll = 1; poll <= 3; ++poll) {
        EXPECT_EQ(received[poll].mTarget, "/device/login_status");
        EXPECT_EQ(received[poll].mBody, "access_token=app-1%7C" + kClientToken + "&code=dev-code-1");
    }
    EXPECT_EQ(received[4].mTarget, "/me?fields=name,picture.width(200).height(200)");
    // From here on the user's token is used, and it travels in a header, so it does not show up in
    // the request's address.
    EXPECT_EQ(received[4].mHeaders.at("authorization"), "Bearer " + kUserToken);
    // The download asks for 500 by 500, independent of the 200 named in the profile request.
    EXPECT_EQ(received[5].mTarget, "/10203/picture?width=500&height=500");
    // Three polls at the service's interval of 5 s.
    EXPECT_GE(mScheduler.Now(), 15.0);
}

TEST_F(SocialLoginTest, TheProfileAnswerGivesTheFirstWordOfTheNameOrAFailure) {
    struct Case {
        const char* mName;
        HttpReply mProfile;
        std::string mFirstName;
        // Empty where the login is expected to succeed.
        std::string mFailure;
    };
    // Only the id is required: without a name the login still succeeds, with an empty first name.
    // Leading spaces are skipped, so "  Bo   Zed " gives "Bo". An answer that is not JSON fails in
    // the same words as one without an id.
    const Case cases[] = {
        {"three words", Json(200, R"({"id":"10203","name":"Ada Mae Lovelace"})"), "Ada", ""},
        {"one word", Json(200, R"({"id":"10203","name":"Ada"})"), "Ada", ""},
        {"spaces around", Json(200, R"({"id":"10203","name":"  Bo   Zed "})"), "Bo", ""},
        {"no name", Json(200, R"({"id":"10203"})"), "", ""},
        {"no id", Json(200, R"({"name":"Ada Mae"})"), "", "has no account id"},
        {"refused", Json(400, R"({"error":{"message":"Session has expired"}})"), "", "Session has expired"},
        {"not JSON", Json(200, "<html>"), "", "has no account id"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        FakeGraph graph;
        graph.mPendingPolls = 0;
        graph.mProfile = testCase.mProfile;
        const Outcome outcome = RunWith(graph);
        if (testCase.mFailure.empty()) {
            ASSERT_TRUE(outcome.mFinished && *outcome.mFinished) << outcome.mFinished->Message();
            EXPECT_EQ(outcome.mFinished->Value().mFirstName, testCase.mFirstName);
            EXPECT_EQ(outcome.mFinished->Value().mId, "10203");
        } else {
            ExpectFailure(outcome, testCase.mFailure);
            // Without a usable profile there is no account to fetch a picture for, so the request
            // must not be made.
            EXPECT_EQ(mServer->CountOf("/10203/picture"), 0u);
        }
    }
}

TEST_F(SocialLoginTest, ALoginThatIsNotConfirmedEndsWithAFailureThatSaysWhy) {
    struct Case {
        const char* mName;
        HttpReply mFinalPoll;
        std::string mFailure;
    };
    // The same end can come in two forms, a numeric subcode or a plain error word, and both must
    // give the same message. An error the login does not know is passed on in the server's words,
    // and a body without JSON is reported by its status.
    const Case cases[] = {
        {"code expired", Json(400, R"({"error":{"message":"expired","error_subcode":1349152}})"), "expired"},
        {"code expired, standard form", Json(400, R"({"error":"expired_token"})"), "expired"},
        {"declined", Json(400, R"({"error":"access_denied"})"), "declined on the other device"},
        {"other error", Json(400, R"({"error":{"message":"Invalid verification code","code":100}})"),
         "Invalid verification code"},
        {"server trouble", {500, "text/plain", "oops", {}, false}, "HTTP 500"},
        {"held past the request time-out", {200, "", "", {}, true}, "No answer from 127.0.0.1"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        FakeGraph graph;
        // One pending answer first, so the failure meets a login that is already polling.
        graph.mPendingPolls = 1;
        graph.mFinalPoll = testCase.mFinalPoll;
        // The short time-out is real time. It keeps the held answer from blocking the test for
        // long, since virtual time does not speed up the network.
        const Outcome outcome = RunWith(graph, std::chrono::milliseconds(300));
        ExpectFailure(outcome, testCase.mFailure);
        // The pending poll and the final one: any of these answers ends the polling, with no retry
        // and no profile request.
        EXPECT_EQ(mServer->CountOf("/device/login_status"), 2u);
        EXPECT_EQ(mServer->CountOf("/me"), 0u);
    }
}

TEST_F(SocialLoginTest, PollingStopsAtTheCodesLifetimeAndSlowsDownWhenAsked) {
    FakeGraph forever;
    forever.mStart = Json(200, R"({"code":"c","user_code":"U","verification_uri":"https://v.example",
        "expires_in":20,"interval":5})");
    // Far more than the lifetime of 20 s has room for, so only the expiry can end this login.
    forever.mPendingPolls = 1000;
    ExpectFailure(RunWith(forever), "expired before it was confirmed");
    // Polls at 5, 10 and 15 s; at 20 s the code is no longer valid.
    EXPECT_EQ(mServer->CountOf("/device/login_status"), 3u);

    FakeGraph slowDown;
    slowDown.mPendingPolls = 0;
    // With no pending polls, the first poll gets this answer and the second gets mLaterPolls,
    // which confirms the login.
    slowDown.mFinalPoll = Json(400, R"({"error":{"message":"slow down","error_subcode":1349172}})");
    slowDown.mLaterPolls = Json(200, R"({"access_token":"t2"})");
    // The clock already stands where the first login left it, so the wait is measured as a
    // difference.
    const double start = mScheduler.Now();
    const Outcome outcome = RunWith(slowDown);
    ASSERT_TRUE(outcome.mFinished && *outcome.mFinished) << outcome.mFinished->Message();
    // The first poll after 5 s, the second 10 s after it.
    EXPECT_GE(mScheduler.Now() - start, 15.0);
}

TEST_F(SocialLoginTest, AFailedPictureDownloadLeavesThePictureEmpty) {
    struct Case {
        const char* mName;
        HttpReply mPicture;
    };
    // A refusal, a successful answer that holds a web page, and no answer at all must end alike:
    // the login succeeds without a picture.
    const Case cases[] = {
        {"not found", Json(404, R"({"error":{"message":"no picture"}})")},
        {"not a picture", {200, "text/html", "<html>sign in</html>", {}, false}},
        {"no answer", {200, "", "", {}, true}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        FakeGraph graph;
        graph.mPendingPolls = 0;
        graph.mPicture = testCase.mPicture;
        const Outcome outcome = RunWith(graph, std::chrono::milliseconds(300));
        ASSERT_TRUE(outcome.mFinished && *outcome.mFinished) << outcome.mFinished->Message();
        EXPECT_EQ(outcome.mFinished->Value().mFirstName, "Ada");
        EXPECT_TRUE(outcome.mFinished->Value().mPicture.empty());
        // The failed download is not tried again.
        EXPECT_EQ(mServer->CountOf("/10203/picture"), 1u);
    }
}

TEST_F(SocialLoginTest, AFailedStartShowsNoCode) {
    FakeGraph refused;
    refused.mStart = Json(400, R"({"error":{"message":"Invalid application id","code":101}})");
    const Outcome outcome = RunWith(refused);
    // The message carries both the HTTP status and the server's own explanation.
    ExpectFailure(outcome, "refused to start a login (HTTP 400: Invalid application id)");
    EXPECT_TRUE(outcome.mCodes.empty());

    FakeGraph noCode;
    // A successful status is not enough: without a user code and an address there is nothing to
    // show, so the login fails.
    noCode.mStart = Json(200, R"({"code":"dev-code-1"})");
    ExpectFailure(RunWith(noCode), "without a code and an address");

    DeviceSocialLogin unreachable(mHttp, mScheduler, Settings(LocalHttpServer::RefusingUrl()));
    const Outcome lost = Run(unreachable);
    ExpectFailure(lost, "Could not connect to 127.0.0.1");
    EXPECT_TRUE(lost.mCodes.empty());
}

TEST_F(SocialLoginTest, ACancelledLoginCallsNothingAndStopsPolling) {
    FakeGraph graph;
    graph.mPendingPolls = 1000;
    // One server serves both passes, so its counts add up; each pass compares with the count it
    // started from.
    mServer.emplace([graph](const HttpExchange& request) { return graph.Answer(request); });

    for (const bool fromCodeReady : {false, true}) {
        SCOPED_TRACE(fromCodeReady ? "cancelled while showing the code" : "cancelled while polling");
        DeviceSocialLogin login(mHttp, mScheduler, Settings(mServer->Url()));
        const std::size_t pollsBefore = mServer->CountOf("/device/login_status");
        bool finished = false;
        bool codeShown = false;
        login.Begin(
            [&](const SocialLogin::DeviceCode&) {
                codeShown = true;
                if (fromCodeReady) {
                    // Here the login is cancelled from inside its own callback, so it must not go
                    // on to schedule a poll when the callback returns.
                    login.Cancel();
                }
            },
            [&](auto) { finished = true; });
        ASSERT_TRUE(PumpUntil(mHttp, &mScheduler, [&] {
            // More than one above the starting count means at least two new polls, so the login is
            // in its repeating phase and the latest answer may not have been delivered yet.
            return fromCodeReady ? codeShown : mServer->CountOf("/device/login_status") > pollsBefore + 1;
        }));
        // In the pass that cancelled from the callback this is a second Cancel, which must change
        // nothing.
        login.Cancel();
        EXPECT_FALSE(login.IsUnderWay());
        // Cancelling withdraws the request in flight as well as the next scheduled poll.
        EXPECT_EQ(mHttp.PendingCount(), 0u);
        EXPECT_TRUE(mScheduler.IsIdle());
        const std::size_t pollsAtCancel = mServer->CountOf("/device/login_status");
        // Runs whatever might be left over, to show that no late poll goes out and no result is
        // reported.
        mScheduler.RunUntilIdle();
        mHttp.DeliverCompleted();
        EXPECT_EQ(mServer->CountOf("/device/login_status"), pollsAtCancel);
        EXPECT_FALSE(finished);
    }
}

TEST_F(SocialLoginTest, DestroyingTheLoginWithARequestInFlightCallsNothing) {
    FakeGraph graph;
    graph.mPendingPolls = 0;
    // The held answer keeps the poll in flight until the login is destroyed.
    graph.mFinalPoll = {200, "", "", {}, true};
    mServer.emplace([graph](const HttpExchange& request) { return graph.Answer(request); });
    bool called = false;
    {
        DeviceSocialLogin login(mHttp, mScheduler, Settings(mServer->Url()));
        login.Begin([](const SocialLogin::DeviceCode&) {}, [&](auto) { called = true; });
        ASSERT_TRUE(
            PumpUntil(mHttp, &mScheduler, [&] { return mServer->CountOf("/device/login_status") == 1; }));
        login.FetchPicture("10203", 500, [&](auto) { called = true; });
        // The held poll and the picture request; no results are delivered between starting the
        // latter and this check.
        EXPECT_EQ(mHttp.PendingCount(), 2u);
    }
    // The login's destructor withdraws both requests, so no callback can reach it afterwards.
    EXPECT_EQ(mHttp.PendingCount(), 0u);
    EXPECT_TRUE(mScheduler.IsIdle());
    EXPECT_FALSE(called);
}

TEST_F(SocialLoginTest, ASavedProfilesPictureDownloadsWithoutALogin) {
    FakeGraph graph;
    mServer.emplace([graph](const HttpExchange& request) { return graph.Answer(request); });
    DeviceSocialLogin login(mHttp, mScheduler, Settings(mServer->Url("/")));
    std::optional<Platform::Result<DeviceSocialLogin::Picture>> picture;
    // No Begin comes before this: the picture needs an account id but no user token.
    login.FetchPicture("10203", 500, [&](auto fetched) { picture = std::move(fetched); });
    ASSERT_TRUE(PumpUntil(mHttp, &mScheduler, [&] { return picture.has_value(); }));
    ASSERT_TRUE(*picture) << picture->Message();
    EXPECT_EQ(std::string(picture->Value().begin(), picture->Value().end()), kPng);
    EXPECT_EQ(mServer->Received().at(0).mTarget, "/10203/picture?width=500&height=500");

    std::optional<Platform::Result<DeviceSocialLogin::Picture>> missing;
    // The id is encoded as a single path segment, a space as %20 and the slash as %2F, so the
    // slash cannot split the path. The fake graph does not know this id and answers 404.
    login.FetchPicture("99 / 1", 500, [&](auto fetched) { missing = std::move(fetched); });
    ASSERT_TRUE(PumpUntil(mHttp, &mScheduler, [&] { return missing.has_value(); }));
    ASSERT_FALSE(*missing);
    EXPECT_NE(missing->Message().find("HTTP status 404"), std::string::npos) << missing->Message();
    EXPECT_EQ(mServer->Received().at(1).mTarget, "/99%20%2F%201/picture?width=500&height=500");
}

TEST_F(SocialLoginTest, WithoutItsSettingsTheLoginIsUnavailableAndSaysWhatToSet) {
    Platform::TemporaryDirectory directory;
    Platform::PreferenceStore preferences(directory.Path() / "preferences.json");
    Platform::EnvironmentOverride environment;
    for (const char* name :
         {"VANTORA_SOCIAL_GRAPH_HOST", "VANTORA_SOCIAL_APP_ID", "VANTORA_SOCIAL_CLIENT_TOKEN"}) {
        // Unsets the variables, so that values on the machine running the test cannot make the
        // login available.
        environment.Set(name, std::nullopt);
    }
    DeviceSocialLogin unset(mHttp, mScheduler, SocialLoginSettings::Read(&preferences));
    EXPECT_FALSE(unset.IsAvailable());
    // The reason names the environment variables and also the preference key that can be used in
    // their place.
    for (const char* words :
         {"VANTORA_SOCIAL_GRAPH_HOST", "VANTORA_SOCIAL_APP_ID", "\"SocialClientToken\""}) {
        EXPECT_NE(unset.UnavailableReason().find(words), std::string::npos) << unset.UnavailableReason();
    }
    // Begin may be called on an unavailable login: the failure arrives through the usual callback,
    // after Begin has returned and without any request.
    const Outcome outcome = Run(unset);
    ExpectFailure(outcome, "not set up on this machine");
    EXPECT_EQ(mHttp.PendingCount(), 0u);

    // The environment first, then the preferences; an address must be a web address.
    ASSERT_TRUE(preferences.SetString("SocialAppId", "from-preferences"));
    ASSERT_TRUE(preferences.SetString("SocialClientToken", kClientToken));
    environment.Set("VANTORA_SOCIAL_GRAPH_HOST", "graph.example");
    environment.Set("VANTORA_SOCIAL_APP_ID", "from-environment");
    const SocialLoginSettings read = SocialLoginSettings::Read(&preferences);
    EXPECT_EQ(read.mAppId, "from-environment");
    EXPECT_EQ(read.mClientToken, kClientToken);
    // All three settings are present here, so the missing scheme alone makes the login
    // unavailable.
    DeviceSocialLogin noScheme(mHttp, mScheduler, read);
    EXPECT_FALSE(noScheme.IsAvailable());
    EXPECT_NE(noScheme.UnavailableReason().find("must start with http:// or https://"), std::string::npos)
        << noScheme.UnavailableReason();

    // A path and a trailing slash after the host are accepted. The settings are read anew, because
    // those read earlier still hold the old address.
    environment.Set("VANTORA_SOCIAL_GRAPH_HOST", "https://graph.example/v1/");
    EXPECT_TRUE(DeviceSocialLogin(mHttp, mScheduler, SocialLoginSettings::Read(&preferences)).IsAvailable());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
