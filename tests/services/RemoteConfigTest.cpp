/*
 * Checks how published version settings are fetched from a file or an HTTP address, and how the
 * source is chosen. One table of contents is run through both kinds of source, so they have to
 * agree on what is valid and on the words of each failure. FetchFrom hides the callback by pumping
 * the shared HTTP client until a result arrives, and ExpectContentOutcome judges that result. The
 * remaining tests cover sources that cannot be reached, a source destroyed during its fetch, and
 * the precedence of environment over preferences.
 */
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/EnvironmentOverride.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "services/HttpPump.h"
#include "services/config/FileRemoteConfig.h"
#include "services/config/HttpRemoteConfig.h"
#include "services/config/RemoteConfigSource.h"
#include "support/LocalHttpServer.h"

namespace Qel::Kestrav::Vantora {
namespace {

using Services::HttpClient;
using Testing::HttpExchange;
using Testing::HttpReply;
using Testing::LocalHttpServer;
using Testing::PumpUntil;
using Fetch = Platform::Result<RemoteConfig::Values>;

// Used both as a table entry and by ExpectContentOutcome, which compares a case's content with
// this text to know that these two values are due.
constexpr const char* kPublished = R"({"GameVersion": "1.3", "GameVersion_ReSkin1": "1.0"})";

// The contents a source may hold, and what a fetch must make of them: the values, or words of the failure.
struct ContentCase {
    const char* mName;
    std::string mContent;
    // Empty when the fetch must succeed.
    std::string mExpectedFailure;
};

// The number case is valid JSON but still refused: 1.3 without quotes is not turned into the text
// "1.3". An empty object is a success with no values, while empty text is a failure.
const ContentCase kContentCases[] = {
    {"both versions", kPublished, ""},
    {"empty object", "{}", ""},
    {"not JSON", R"({"GameVersion": "1.3",)", "is not valid JSON"},
    {"an array", R"(["GameVersion", "1.3"])", "must be a JSON object"},
    {"a number for a version", R"({"GameVersion": 1.3})", "gives \"GameVersion\" a number"},
    {"empty text", "", "is not valid JSON"},
};

class RemoteConfigTest : public ::testing::Test {
protected:
    Fetch FetchFrom(RemoteConfig& config) {
        std::optional<Fetch> result;
        config.Fetch([&](Fetch values) { result = std::move(values); });
        // PumpUntil tests its condition before it delivers anything, so this works for a source
        // that answers inside Fetch as well as for one that answers later.
        EXPECT_TRUE(PumpUntil(mHttp, nullptr, [&] { return result.has_value(); }));
        return result.value_or(Fetch::Error("no result"));
    }

    // A failed ASSERT leaves only this function, so the calling loop still goes on to the next
    // case.
    static void ExpectContentOutcome(const ContentCase& testCase, const Fetch& fetched) {
        if (testCase.mExpectedFailure.empty()) {
            ASSERT_TRUE(fetched) << fetched.Message();
            if (testCase.mContent == kPublished) {
                EXPECT_EQ(fetched.Value(),
                          (RemoteConfig::Values{{"GameVersion", "1.3"}, {"GameVersion_ReSkin1", "1.0"}}));
            } else {
                EXPECT_TRUE(fetched.Value().empty());
                EXPECT_EQ(fetched.Value().count("GameVersion"), 0u);
            }
        } else {
            ASSERT_FALSE(fetched);
            EXPECT_NE(fetched.Message().find(testCase.mExpectedFailure), std::string::npos)
                << fetched.Message();
        }
    }

    Platform::TemporaryDirectory mDirectory;
    HttpClient mHttp;
};

TEST_F(RemoteConfigTest, AFileGivesItsValuesOrSaysWhatIsWrongWithIt) {
    for (const ContentCase& testCase : kContentCases) {
        SCOPED_TRACE(testCase.mName);
        Services::FileRemoteConfig config(mDirectory.Write("published.json", testCase.mContent));
        ExpectContentOutcome(testCase, FetchFrom(config));
    }
}

TEST_F(RemoteConfigTest, AnAddressGivesItsValuesOrSaysWhatIsWrongWithThem) {
    std::string content;
    // The handler runs on the server's thread while the test changes the content between cases,
    // hence the lock on both sides. Both variables are declared before the server so that they
    // outlive it.
    std::mutex contentMutex;
    LocalHttpServer server([&](const HttpExchange&) {
        std::lock_guard lock(contentMutex);
        return HttpReply{200, "application/json", content, {}, false};
    });
    for (const ContentCase& testCase : kContentCases) {
        SCOPED_TRACE(testCase.mName);
        {
            std::lock_guard lock(contentMutex);
            content = testCase.mContent;
        }
        Services::HttpRemoteConfig config(mHttp, server.Url("/config?title=7"));
        ExpectContentOutcome(testCase, FetchFrom(config));
    }
    // The query must be sent along unchanged, since it may be what selects the title.
    EXPECT_EQ(server.Received().at(0).mTarget, "/config?title=7");
}

TEST_F(RemoteConfigTest, AnUnreachableOrMissingSourceIsAFailureThatNamesIt) {
    LocalHttpServer server([](const HttpExchange& request) {
        // Held without an answer, so only the source's own time-out can end the fetch.
        if (request.Path() == "/slow") {
            return HttpReply{200, "", "", {}, true};
        }
        return HttpReply{404, "text/plain", "no such title", {}, false};
    });
    // The query carries a word that no failure message may repeat; the loop below looks for it in
    // each message.
    Services::HttpRemoteConfig missing(mHttp, server.Url("/gone?key=private"));
    Services::HttpRemoteConfig refused(mHttp, LocalHttpServer::RefusingUrl() + "/config");
    // 100 ms, which the message must give as "0.1 s".
    Services::HttpRemoteConfig silent(mHttp, server.Url("/slow"), std::chrono::milliseconds(100));
    Services::FileRemoteConfig absentFile(mDirectory.Path() / "none.json");
    // The directory itself, which exists but cannot be read as a file.
    Services::FileRemoteConfig folder(mDirectory.Path());

    struct Case {
        const char* mName;
        // A pointer to the base class, so that file and address sources share one table.
        RemoteConfig* mConfig;
        std::string mExpected;
    };
    const Case cases[] = {
        {"status 404", &missing, "answered with HTTP status 404"},
        {"nobody listening", &refused, "Could not connect to 127.0.0.1"},
        {"no answer in time", &silent, "No answer from 127.0.0.1 within 0.1 s"},
        {"no such file", &absentFile, "none.json: No such file or directory"},
        {"a folder", &folder, "is a folder, not a file"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        const Fetch fetched = FetchFrom(*testCase.mConfig);
        ASSERT_FALSE(fetched);
        EXPECT_NE(fetched.Message().find(testCase.mExpected), std::string::npos) << fetched.Message();
        EXPECT_EQ(fetched.Message().find("private"), std::string::npos) << fetched.Message();
    }
}

TEST_F(RemoteConfigTest, DestroyingAnAddressSourceDropsItsFetch) {
    // The server never answers, so the fetch is sure to be pending when its source is destroyed.
    LocalHttpServer server([](const HttpExchange&) { return HttpReply{200, "", "", {}, true}; });
    bool called = false;
    {
        Services::HttpRemoteConfig config(mHttp, server.Url("/config"));
        config.Fetch([&](Fetch) { called = true; });
        EXPECT_EQ(mHttp.PendingCount(), 1u);
    }
    // The HTTP client outlives the source, so the source has to withdraw its request itself;
    // otherwise the callback would still be waiting here.
    EXPECT_EQ(mHttp.PendingCount(), 0u);
    // A delivery after the destruction would run any callback that had been left behind.
    mHttp.DeliverCompleted();
    EXPECT_FALSE(called);
}

TEST_F(RemoteConfigTest, TheSettingChoosesTheSourceTheEnvironmentFirst) {
    LocalHttpServer server([](const HttpExchange&) {
        return HttpReply{200, "application/json", R"({"GameVersion": "from http"})", {}, false};
    });
    const auto file = mDirectory.Write("published.json", R"({"GameVersion": "from file"})");
    Platform::PreferenceStore preferences(mDirectory.Path() / "preferences.json");
    ASSERT_TRUE(preferences.SetString("RemoteConfigSource", file.string()));
    // Nothing is ever stored in this one, so it stands for a machine without the setting.
    Platform::PreferenceStore noPreferences(mDirectory.Path() / "other.json");

    struct Case {
        const char* mName;
        // No value leaves the variable unset, which is a different case from a variable holding
        // only blanks.
        std::optional<std::string> mEnvironment;
        const Platform::PreferenceStore* mPreferences;
        // Empty when no source is set and the fetch must fail.
        std::string mExpected;
    };
    // In the first row the preference names the file, so "from http" can only come from the
    // environment. The second row passes no preferences at all, which is allowed. Blanks count as
    // unset, so the fourth row falls through to the preference.
    const Case cases[] = {
        {"address in the environment", server.Url("/config"), &preferences, "from http"},
        {"path in the environment", file.string(), nullptr, "from file"},
        {"only the preference", std::nullopt, &preferences, "from file"},
        {"blank environment, then the preference", std::string("  "), &preferences, "from file"},
        {"nothing set", std::nullopt, &noPreferences, ""},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.mName);
        Platform::EnvironmentOverride environment;
        environment.Set("VANTORA_REMOTE_CONFIG", testCase.mEnvironment);
        // A source is returned even when nothing is set; the lack shows up as a failed fetch that
        // says what to set, so callers need no null check.
        const std::unique_ptr<RemoteConfig> config = Services::MakeRemoteConfig(mHttp, testCase.mPreferences);
        const Fetch fetched = FetchFrom(*config);
        if (testCase.mExpected.empty()) {
            ASSERT_FALSE(fetched);
            EXPECT_NE(fetched.Message().find("set VANTORA_REMOTE_CONFIG"), std::string::npos)
                << fetched.Message();
        } else {
            ASSERT_TRUE(fetched) << fetched.Message();
            EXPECT_EQ(fetched.Value().at("GameVersion"), testCase.mExpected);
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora
