/*
 * Tests how a server turns a request for a file into an answer, in three layers. The first tests
 * check pure text decisions: request target to path, path to type and caching, headers to gzip and
 * cache matches. WebRootTest then builds a real folder, LoadWebRoot reads it into mRoot, and Get
 * passes requests to AnswerStatic against that root, so a test has to load the root before it
 * calls Get. The last test starts a server process on the same folder and repeats the main answers
 * over sockets, next to the backend and the game rooms.
 */
#include "net/StaticFiles.h"

#include <zlib.h>

#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/TemporaryDirectory.h"
#include "support/PlainHttp.h"
#include "support/RawWebSocket.h"
#include "support/ServerProcess.h"

namespace Qel::Kestrav::Vantora::Net {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Inflates a whole gzip body in one call, into a buffer of 1 MiB. A body that is cut short, or
// that unpacks to more than the buffer holds, does not reach the end of the stream and fails the
// calling test.
std::string Gunzip(const std::string& gzipped) {
    z_stream stream{};
    // 15 is zlib's largest window, and adding 16 makes it take the gzip wrapper alone. A body in
    // the zlib or raw deflate format fails here, though browsers are told it is gzip.
    EXPECT_EQ(inflateInit2(&stream, 15 + 16), Z_OK);
    std::string out(1 << 20, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(gzipped.data()));
    stream.avail_in = static_cast<uInt>(gzipped.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END);
    // The buffer was filled with zero bytes up to 1 MiB. Without this cut the result would never
    // equal the expected text.
    out.resize(stream.total_out);
    inflateEnd(&stream);
    return out;
}

// Takes the first header whose name matches exactly, case included. A missing header gives an
// empty string, which is how the tests check that Content-Encoding was not sent.
std::string HeaderOf(const StaticResponse& response, const std::string& name) {
    for (const auto& [field, value] : response.mHeaders) {
        if (field == name) {
            return value;
        }
    }
    return "";
}

// ResolveTarget sees the target text and no folder, so a 200 here means a well-formed path and not
// that the file exists. A refused target has an empty path. Targets that climb, hold a backslash,
// a NUL, an empty segment or a broken escape, or do not start with a slash give 400, while names
// that begin with a dot give 404, the same answer as for a missing file.
TEST(StaticFilesTest, ResolvesTargetsInsideTheRootAndRefusesEveryWayOut) {
    const struct {
        const char* mTarget;
        int mStatus;
        const char* mPath;
    } kCases[] = {
        {"/", 200, "index.html"},
        {"/?room=ABCD", 200, "index.html"},
        {"/vantora.wasm", 200, "vantora.wasm"},
        {"/icons/icon-192.png", 200, "icons/icon-192.png"},
        {"/icons/", 200, "icons/index.html"},
        {"/my%20file.txt", 200, "my file.txt"},
        {"/%252e%252e/secret", 200, "%2e%2e/secret"},  // decoded once: a name, not a climb
        {"/..", 400, ""},
        {"/../etc/passwd", 400, ""},
        {"/icons/../../etc/passwd", 400, ""},
        {"/%2e%2e/etc/passwd", 400, ""},
        {"/%2E%2E%2Fetc%2Fpasswd", 400, ""},
        {"/.%2e/etc/passwd", 400, ""},
        {"/./index.html", 400, ""},
        {"/icons%2f..%2f..%2fetc", 400, ""},
        {"/..%5c..%5cetc", 400, ""},
        {"/a\\..\\b", 400, ""},
        {"/index.html%00.png", 400, ""},
        {"/%zz", 400, ""},
        {"/%4", 400, ""},
        {"//etc/passwd", 400, ""},
        {"/icons//x.png", 400, ""},
        {"http://host/index.html", 400, ""},
        {"*", 400, ""},
        {"", 400, ""},
        {"etc/passwd", 400, ""},
        {"/.git/config", 404, ""},
        {"/.env", 404, ""},
    };
    // The checks run on the decoded text: "/%2E%2E%2Fetc%2Fpasswd" becomes "/../etc/passwd" and is
    // refused like the plain spelling. The query goes first, so "/?room=ABCD" is "/" and gets
    // index.html.
    for (const auto& test : kCases) {
        const TargetPath resolved = ResolveTarget(test.mTarget);
        EXPECT_EQ(resolved.mStatus, test.mStatus) << test.mTarget;
        EXPECT_EQ(resolved.mPath, test.mPath) << test.mTarget;
    }
}

// The type follows the last extension of the file name, whatever its case, so "icon-512.PNG" is a
// PNG and the dot in "dir.html/file" does not count. Pages, scripts and data are revalidated on
// every use, pictures and sounds are kept for a day (86400 seconds). A name with a hash in it,
// such as "vantora.0123abcd.wasm", can be kept for a year because new content would get a new
// name; the "1.2" in "vantora.1.2.js" does not pass for a hash.
TEST(StaticFilesTest, NamesTypesAndCachingByExtension) {
    const struct {
        const char* mPath;
        const char* mType;
        bool mCompressible;
        const char* mCacheControl;
    } kCases[] = {
        {"index.html", "text/html; charset=utf-8", true, "no-cache"},
        {"sw.js", "text/javascript; charset=utf-8", true, "no-cache"},
        {"vantora.js", "text/javascript; charset=utf-8", true, "no-cache"},
        {"lib/module.mjs", "text/javascript; charset=utf-8", true, "no-cache"},
        {"vantora.wasm", "application/wasm", true, "no-cache"},
        {"vantora.data", "application/octet-stream", true, "no-cache"},
        {"settings.json", "application/json", true, "no-cache"},
        {"manifest.webmanifest", "application/manifest+json", true, "no-cache"},
        {"style.css", "text/css; charset=utf-8", true, "no-cache"},
        {"LICENSE.txt", "text/plain; charset=utf-8", true, "no-cache"},
        {"icons/icon-512.PNG", "image/png", false, "public, max-age=86400"},
        {"icons/icon.svg", "image/svg+xml", true, "public, max-age=86400"},
        {"favicon.ico", "image/x-icon", true, "public, max-age=86400"},
        {"sounds/dice.ogg", "audio/ogg", false, "public, max-age=86400"},
        {"sounds/dice.wav", "audio/wav", true, "public, max-age=86400"},
        {"vantora.0123abcd.wasm", "application/wasm", true, "public, max-age=31536000, immutable"},
        {"vantora.1.2.js", "text/javascript; charset=utf-8", true, "no-cache"},
        {"README", "application/octet-stream", false, "no-cache"},
        {"dir.html/file", "application/octet-stream", false, "no-cache"},
    };
    for (const auto& test : kCases) {
        EXPECT_EQ(ContentTypeOf(test.mPath), test.mType) << test.mPath;
        EXPECT_EQ(IsCompressible(test.mPath), test.mCompressible) << test.mPath;
        EXPECT_EQ(CacheControlOf(test.mPath), test.mCacheControl) << test.mPath;
    }
}

// An entry that names gzip outweighs the wildcard in either order, so "gzip;q=0.000, *" and "*,
// gzip;q=0" both refuse it. A missing header arrives as an empty string and means no gzip.
TEST(StaticFilesTest, ReadsAcceptEncodingAndIfNoneMatch) {
    const struct {
        const char* mHeader;
        bool mGzip;
    } kEncodings[] = {
        {"gzip, deflate, br", true},
        {"br;q=1.0, GZIP;q=0.5", true},
        {"x-gzip", true},
        {"*", true},
        {"", false},
        {"br, deflate", false},
        {"gzip;q=0", false},
        {"gzip;q=0.000, *", false},
        {"*, gzip;q=0", false},
        {"identity", false},
    };
    for (const auto& test : kEncodings) {
        EXPECT_EQ(AcceptsGzip(test.mHeader), test.mGzip) << test.mHeader;
    }
    // A list matches when one of its tags does, and the W/ mark is ignored. The tag ending in
    // "-gz" is a different tag, which keeps the compressed and the plain form apart.
    EXPECT_TRUE(MatchesEtag(R"("a-1")", R"("a-1")"));
    EXPECT_TRUE(MatchesEtag(R"("x", W/"a-1")", R"("a-1")"));
    EXPECT_TRUE(MatchesEtag("*", R"("a-1")"));
    EXPECT_FALSE(MatchesEtag(R"("a-1-gz")", R"("a-1")"));
    EXPECT_FALSE(MatchesEtag("", R"("a-1")"));
    EXPECT_NE(EtagOf("abc"), EtagOf("abd"));
}

// A small site with what a build leaves, and what must never be served from it.
struct WebRootTest : ::testing::Test {
    // The links cover both directions: "passwd" and "outside" lead to the second folder, while
    // "start.html" leads to a file within the site. The members are already built when this body
    // runs, so mPage and both folders can be used.
    WebRootTest() {
        mSite.Write("index.html", mPage);
        mSite.Write("vantora.wasm", std::string(50000, 'w'));
        std::filesystem::create_directory(mSite.Path() / "icons");
        mSite.Write("icons/icon.png", "\x89PNG not really");
        mSite.Write(".secret", "hidden");
        mOutside.Write("passwd", "root:x:0:0");
        std::filesystem::create_symlink(mOutside.Path() / "passwd", mSite.Path() / "passwd");
        std::filesystem::create_directory_symlink(mOutside.Path(), mSite.Path() / "outside");
        std::filesystem::create_symlink(mSite.Path() / "index.html", mSite.Path() / "start.html");
    }

    // Answers from mRoot without reading the folder again by itself. mRoot.Value() needs a
    // successful load, so tests assert mRoot first.
    StaticResponse Get(const std::string& target, const std::string& acceptEncoding = "",
                       const std::string& ifNoneMatch = "", const std::string& method = "GET") const {
        return AnswerStatic(mRoot.Value(), {method, target, acceptEncoding, ifNoneMatch});
    }

    // 37 characters of markup and 2000 spaces make 2037 bytes, which compress well and exceed the
    // 1000-byte limit used in the test of the limits.
    const std::string mPage = "<!doctype html><title>Vantora</title>" + std::string(2000, ' ');
    Platform::TemporaryDirectory mSite;
    Platform::TemporaryDirectory mOutside;
    // Holds an error until a test assigns a loaded root, so the ASSERT_TRUE on it proves that the
    // load took place.
    Platform::Result<WebRoot> mRoot = Platform::Result<WebRoot>::Error("not loaded");
};

// The link to index.html is served because its target lies inside the root. "/icons" without a
// slash names a folder and not a file, hence 404.
TEST_F(WebRootTest, LoadsOnlyTheRegularFilesInsideTheRoot) {
    mRoot = LoadWebRoot(mSite.Path().string());
    ASSERT_TRUE(mRoot) << mRoot.Message();
    EXPECT_EQ(Get("/").mBody, mPage);
    EXPECT_EQ(Get("/start.html").mBody, mPage);
    EXPECT_EQ(Get("/icons/icon.png").mStatus, 200);
    for (const char* target : {"/passwd", "/outside/passwd", "/.secret", "/missing.js", "/icons"}) {
        EXPECT_EQ(Get(target).mStatus, 404) << target;
    }
    // Links that lead out are reported as skipped. The dot file is left out of this list although
    // it is not served either.
    EXPECT_THAT(mRoot.Value().mSkipped, ::testing::UnorderedElementsAre("passwd", "outside"));
}

// Each load fails for its own reason. The page is written back before the second load, as
// otherwise the missing index.html could be the cause instead of the size.
TEST_F(WebRootTest, RefusesARootWithoutAPageOrOverItsLimits) {
    std::filesystem::remove(mSite.Path() / "index.html");
    EXPECT_THAT(LoadWebRoot(mSite.Path().string()).Message(), HasSubstr("no index.html"));
    mSite.Write("index.html", mPage);
    EXPECT_THAT(LoadWebRoot(mSite.Path().string(), {.mMaxFileBytes = 1000}).Message(),
                HasSubstr("larger than"));
    EXPECT_THAT(LoadWebRoot((mSite.Path() / "missing").string()).Message(),
                HasSubstr("not a readable folder"));
}

TEST_F(WebRootTest, CompressesOnlyForAClientThatAcceptsGzip) {
    mRoot = LoadWebRoot(mSite.Path().string());
    ASSERT_TRUE(mRoot) << mRoot.Message();
    const StaticResponse plain = Get("/vantora.wasm");
    EXPECT_EQ(plain.mBody, std::string(50000, 'w'));
    EXPECT_EQ(HeaderOf(plain, "Content-Encoding"), "");
    EXPECT_EQ(HeaderOf(plain, "Content-Type"), "application/wasm");
    // The plain answer carries Vary as well. A shared cache that stored it without Vary could hand
    // it to clients asking for gzip, and the other way round.
    EXPECT_EQ(HeaderOf(plain, "Vary"), "Accept-Encoding");

    const StaticResponse gzipped = Get("/vantora.wasm", "gzip, br");
    EXPECT_EQ(HeaderOf(gzipped, "Content-Encoding"), "gzip");
    EXPECT_LT(gzipped.mBody.size(), 1000u);
    EXPECT_EQ(Gunzip(std::string(gzipped.mBody)), plain.mBody);
    // The two forms differ in their bytes, so they need different tags; with one tag a client
    // could be told that the wrong form is still current.
    EXPECT_NE(HeaderOf(gzipped, "ETag"), HeaderOf(plain, "ETag"));

    // PNG is compressed already.
    EXPECT_EQ(HeaderOf(Get("/icons/icon.png", "gzip"), "Content-Encoding"), "");
}

TEST_F(WebRootTest, AnswersAMatchingEtagWith304AndHeadWithoutABody) {
    mRoot = LoadWebRoot(mSite.Path().string());
    ASSERT_TRUE(mRoot) << mRoot.Message();
    // The tag comes from a gzipped answer, so the 304 below needs the same Accept-Encoding. Asking
    // with this tag for the plain form gives the full 200.
    const std::string gzipEtag = HeaderOf(Get("/vantora.wasm", "gzip"), "ETag");
    const StaticResponse unchanged = Get("/vantora.wasm", "gzip", gzipEtag);
    EXPECT_EQ(unchanged.mStatus, 304);
    EXPECT_TRUE(unchanged.mBody.empty());
    EXPECT_EQ(HeaderOf(unchanged, "ETag"), gzipEtag);
    // The plain form's validator does not stand for the gzipped bytes, nor an old one for new bytes.
    EXPECT_EQ(Get("/vantora.wasm", "", gzipEtag).mStatus, 200);
    EXPECT_EQ(Get("/vantora.wasm", "gzip", "\"0-0\"").mStatus, 200);

    const StaticResponse head = Get("/", "", "", "HEAD");
    EXPECT_EQ(head.mStatus, 200);
    EXPECT_TRUE(head.mBody.empty());
    // HEAD announces the length that GET would send, here 2037, although the body is empty. The
    // length therefore cannot be taken from mBody.
    EXPECT_EQ(head.mContentLength, mPage.size());

    for (const char* method : {"POST", "PUT", "DELETE", "OPTIONS"}) {
        const StaticResponse refused = Get("/", "", "", method);
        EXPECT_EQ(refused.mStatus, 405) << method;
        EXPECT_EQ(HeaderOf(refused, "Allow"), "GET, HEAD");
    }
    EXPECT_EQ(Get("/../passwd").mStatus, 400);
}

// Over a real socket: the page and a room on the one port, and the backend open to the page.
TEST_F(WebRootTest, ServesThePageAndTheRoomsOnOnePort) {
    // Port 0 lets the system pick a free port, which BackendPort then tells. The database goes
    // into the outside folder, so it is not among the files of the web root.
    Testing::ServerProcess server({"--web-root", mSite.Path().string(), "--backend-listen", "127.0.0.1:0",
                                   "--database", (mOutside.Path() / "backend.db").string()});
    ASSERT_TRUE(server.IsListening());
    const Testing::PlainHttpAnswer page = Testing::PlainHttpExchange(
        server.Port(),
        "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept-Encoding: gzip\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(page.mStatus, 200);
    EXPECT_THAT(page.mHeaders, HasSubstr("Content-Type: text/html; charset=utf-8\r\n"));
    EXPECT_THAT(page.mHeaders, HasSubstr("Content-Encoding: gzip\r\n"));
    EXPECT_THAT(page.mHeaders, HasSubstr("Cache-Control: no-cache\r\n"));
    EXPECT_EQ(Gunzip(page.mBody), mPage);

    const Testing::PlainHttpAnswer head = Testing::PlainHttpExchange(
        server.Port(), "HEAD /vantora.wasm HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(head.mStatus, 200);
    EXPECT_THAT(head.mHeaders, HasSubstr("Content-Length: 50000\r\n"));
    EXPECT_EQ(head.mBody, "");
    EXPECT_EQ(Testing::PlainHttpExchange(server.Port(), "GET /../../etc/passwd HTTP/1.1\r\nHost: x\r\n\r\n")
                  .mStatus,
              400);
    // A header block of more than 9000 bytes is answered with 431 rather than dropped without a
    // word.
    EXPECT_EQ(Testing::PlainHttpExchange(
                  server.Port(), "GET / HTTP/1.1\r\nHost: x\r\nX: " + std::string(9000, 'x') + "\r\n\r\n")
                  .mStatus,
              431);

    // The page and the backend are on different ports, which makes them different origins to a
    // browser. It sends this OPTIONS request before a login with an Authorization or JSON header,
    // and without the allowing answer the page could not call the backend.
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.Port());
    const Testing::PlainHttpAnswer preflight = Testing::PlainHttpExchange(
        server.BackendPort(),
        "OPTIONS /v1/login HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.BackendPort()) +
            "\r\nOrigin: " + origin + "\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(preflight.mStatus, 204);
    EXPECT_THAT(preflight.mHeaders, HasSubstr("Access-Control-Allow-Origin: " + origin + "\r\n"));
    EXPECT_THAT(preflight.mHeaders,
                HasSubstr("Access-Control-Allow-Headers: Authorization, Content-Type\r\n"));

    using Json = nlohmann::json;
    Testing::RawWebSocket host(server.Port());
    Testing::RawWebSocket guest(server.Port());
    // Both clients speak WebSocket on the port that just served the page. Each has to be in the
    // lobby before rooms are created or joined.
    for (Testing::RawWebSocket* client : {&host, &guest}) {
        ASSERT_TRUE(client->Handshake()) << client->HandshakeResponse();
        client->SendText(Json{{"op", "connect"}, {"version", "Vantora_v1.3_RC"}}.dump());
        EXPECT_TRUE(client->ReceiveTextWith("joinedLobby", 10.0));
    }
    host.SendText(Json{{"op", "createRoom"}, {"name", "web"}, {"maxMembers", 2}}.dump());
    // The host's answer is awaited before the guest joins, since the two sockets have no order
    // between them and the join could otherwise arrive before the room exists.
    EXPECT_TRUE(host.ReceiveTextWith("\"joinedRoom\"", 10.0));
    guest.SendText(Json{{"op", "joinRoom"}, {"name", "web"}}.dump());
    EXPECT_TRUE(guest.ReceiveTextWith("\"joinedRoom\"", 10.0));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Net
