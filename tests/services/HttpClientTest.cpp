/*
 * Runs HttpClient against a real HTTP server on the local machine, so sending, time-outs,
 * cancelling and destruction are tried over actual sockets. Route picks the server's answer by
 * path, and Exchange turns the client's callback into a returned result by delivering until it
 * arrives. Callbacks run inside DeliverCompleted, on the thread that calls it, so the tests
 * capture plain locals by reference without a lock. A test that must look at the client before
 * delivery waits with WaitFor, which delivers nothing.
 */
#include "services/http/HttpClient.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "services/HttpPump.h"
#include "support/LocalHttpServer.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Services::HttpClient;
using Services::HttpRequest;
using Services::HttpResponse;
using Testing::HttpExchange;
using Testing::HttpReply;
using Testing::LocalHttpServer;
using Testing::PumpUntil;
using Testing::WaitFor;

// The routes every test here talks to.
HttpReply Route(const HttpExchange& request) {
    // Method, a space, then the body: a GET without a body comes back as "GET " with the space
    // kept.
    if (request.Path() == "/echo") {
        return {200, "text/plain", request.mMethod + " " + request.mBody, {}, false};
    }
    // The last field makes the server hold the request unanswered, which gives the time-out,
    // cancel and destruction tests a request that stays pending.
    if (request.Path() == "/silent") {
        return {200, "text/plain", "", {}, true};
    }
    // One byte over the limit, the smallest body the client has to refuse.
    if (request.Path() == "/huge") {
        return {200, "application/octet-stream", std::string(HttpClient::kMaxBodyBytes + 1, 'x'), {}, false};
    }
    // The redirect ends at /echo, so its text in the result proves that the second request was
    // made.
    if (request.Path() == "/moved") {
        return {302, "text/plain", "", {{"Location", "/echo"}}, false};
    }
    return {404, "text/plain", "nothing at " + request.Path(), {}, false};
}

class HttpClientTest : public ::testing::Test {
protected:
    // Sends one request and waits for its result.
    Platform::Result<HttpResponse> Exchange(HttpRequest request) {
        std::optional<Platform::Result<HttpResponse>> result;
        mClient.Send(std::move(request),
                     [&](Platform::Result<HttpResponse> answer) { result = std::move(answer); });
        // EXPECT, not ASSERT, because ASSERT cannot be used in a function that returns a value. If
        // nothing came, the error below makes the caller's own check fail instead of reading an
        // empty optional.
        EXPECT_TRUE(PumpUntil(mClient, nullptr, [&] { return result.has_value(); }));
        return result.value_or(Platform::Result<HttpResponse>::Error("no result"));
    }

    HttpRequest Get(const std::string& url) {
        HttpRequest request;
        request.mUrl = url;
        return request;
    }

    // Declared before the client, so the client is destroyed first, while the server is still
    // there.
    LocalHttpServer mServer{Route};
    HttpClient mClient;
};

TEST_F(HttpClientTest, PostCarriesItsHeadersAndBodyAndGetsTheAnswer) {
    HttpRequest request = Get(mServer.Url("/echo?x=1"));
    request.mMethod = HttpRequest::Method::Post;
    request.mHeaders = {{"Content-Type", "application/json"}, {"X-Trace", "seven"}};
    request.mBody = R"({"a":1})";
    const auto result = Exchange(request);

    ASSERT_TRUE(result) << result.Message();
    EXPECT_EQ(result.Value().mStatus, 200);
    EXPECT_EQ(result.Value().mBody, R"(POST {"a":1})");
    const auto received = mServer.Received();
    ASSERT_EQ(received.size(), 1u);
    // The query reaches the server, although Route matched on the path alone.
    EXPECT_EQ(received[0].mTarget, "/echo?x=1");
    // The server files header names in lower case, so "Content-Type" is looked up as
    // "content-type".
    EXPECT_EQ(received[0].mHeaders.at("content-type"), "application/json");
    EXPECT_EQ(received[0].mHeaders.at("x-trace"), "seven");
    EXPECT_EQ(mClient.PendingCount(), 0u);
}

// Any HTTP status counts as a successful exchange; only a request that yields no usable answer is
// an error.
TEST_F(HttpClientTest, AnErrorStatusIsAnAnswerAndARedirectIsFollowed) {
    const auto missing = Exchange(Get(mServer.Url("/nowhere")));
    ASSERT_TRUE(missing) << missing.Message();
    EXPECT_EQ(missing.Value().mStatus, 404);
    EXPECT_EQ(missing.Value().mBody, "nothing at /nowhere");

    const auto moved = Exchange(Get(mServer.Url("/moved")));
    ASSERT_TRUE(moved) << moved.Message();
    EXPECT_EQ(moved.Value().mStatus, 200);
    EXPECT_EQ(moved.Value().mBody, "GET ");
}

TEST_F(HttpClientTest, FailuresSayWhatWentWrong) {
    struct Case {
        const char* mName;
        std::string mUrl;
        // Short only for the silent server, where 200 ms must show up as "0.2 s". The others get
        // 10 s, so their failure comes from its own cause and not from the clock.
        std::chrono::milliseconds mTimeout;
        std::string mExpected;
    };
    const Case cases[] = {
        {"silent server", mServer.Url("/silent"), std::chrono::milliseconds(200),
         "No answer from 127.0.0.1 within 0.2 s"},
        {"nobody listening", LocalHttpServer::RefusingUrl() + "/x", std::chrono::seconds(10),
         "Could not connect to 127.0.0.1"},
        {"not a web address", "ftp://127.0.0.1/file", std::chrono::seconds(10),
         "is not an http or https address"},
        {"no address at all", "just words", std::chrono::seconds(10), "is not a web address"},
        {"answer too large", mServer.Url("/huge"), std::chrono::seconds(10), "larger than 8 MiB"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        HttpRequest request = Get(testCase.mUrl);
        request.mTimeout = testCase.mTimeout;
        const auto result = Exchange(request);
        ASSERT_FALSE(result);
        EXPECT_NE(result.Message().find(testCase.mExpected), std::string::npos) << result.Message();
    }
}

TEST_F(HttpClientTest, ACancelledRequestNeverCallsBackAndOthersGoOn) {
    bool cancelledRan = false;
    const auto id = mClient.Send(Get(mServer.Url("/silent")), [&](auto) { cancelledRan = true; });
    // Cancelling waits until the server has the request, so it hits one that is truly under way.
    ASSERT_TRUE(PumpUntil(mClient, nullptr, [&] { return mServer.CountOf("/silent") == 1; }));
    mClient.Cancel(id);
    EXPECT_EQ(mClient.PendingCount(), 0u);

    // This second exchange also delivers repeatedly, which gives a wrongly kept callback the
    // chance to run before the check below.
    const auto after = Exchange(Get(mServer.Url("/echo")));
    ASSERT_TRUE(after) << after.Message();
    EXPECT_EQ(after.Value().mBody, "GET ");
    EXPECT_FALSE(cancelledRan);
}

TEST_F(HttpClientTest, CallbacksRunOnlyInsideDeliverCompleted) {
    bool ran = false;
    mClient.Send(Get(mServer.Url("/echo")), [&](auto) { ran = true; });
    ASSERT_TRUE(WaitFor([&] { return mServer.CountOf("/echo") == 1; }));
    EXPECT_FALSE(ran);
    ASSERT_TRUE(WaitFor([&] {
        // The return value counts the callbacks run. Rounds before the answer arrives give 0 and
        // leave ran false; the round that gives 1 must be the one that sets it.
        const std::size_t delivered = mClient.DeliverCompleted();
        EXPECT_EQ(ran, delivered == 1);
        return ran;
    }));
}

// No fixture here, because the client has to die inside the test, before the final check.
TEST(HttpClientLifetimeTest, DestroyingTheClientWithRequestsUnderWayCallsNothingBack) {
    LocalHttpServer server(Route);
    bool anyRan = false;
    {
        HttpClient client;
        HttpRequest silent;
        silent.mUrl = server.Url("/silent");
        client.Send(silent, [&](auto) { anyRan = true; });
        HttpRequest answered;
        answered.mUrl = server.Url("/echo");
        client.Send(answered, [&](auto) { anyRan = true; });
        // One request is held by the server, the other's answer is on its way or waits undelivered.
        ASSERT_TRUE(WaitFor([&] { return server.Received().size() == 2; }));
        // An answer that has arrived but was not delivered still counts as pending, so this is 2
        // whichever state /echo is in.
        EXPECT_EQ(client.PendingCount(), 2u);
    }
    EXPECT_FALSE(anyRan);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
