/*
 * Runs a file-backed string store against real files in a temporary directory. Most cases write
 * through one store and then open a second on the same path, so the second one's answers show what
 * reached the disk and not just what sat in memory. The rest cover contents that can't be loaded,
 * a path that can't be written, text that isn't UTF-8, and the default path built from environment
 * variables. The fixture routes the debug log into a vector, so silence can be checked as well as
 * messages.
 */
#include "platform/PreferenceStore.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "EnvironmentOverride.h"
#include "TemporaryDirectory.h"
#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Platform {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::filesystem::path> SetAsideCopies(const std::filesystem::path& directory) {
    std::vector<std::filesystem::path> copies;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        // With a start position of 0, rfind can match only at the front, so this is a prefix test.
        // The rest of the name varies from copy to copy.
        if (entry.path().filename().string().rfind("preferences.json.unreadable-", 0) == 0) {
            copies.push_back(entry.path());
        }
    }
    // directory_iterator gives no particular order, so sorting makes front() repeatable.
    std::sort(copies.begin(), copies.end());
    return copies;
}

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        DebugLog::SetSink([this](LogCategory category, std::string_view message) {
            mLogLines.emplace_back(std::string(DebugLog::NameOf(category)) + ": " + std::string(message));
        });
    }
    // The sink installed in SetUp captures this, so it has to be replaced before the fixture is
    // destroyed.
    void TearDown() override { DebugLog::SetSink({}); }

    TemporaryDirectory mDirectory;
    // Uses mDirectory, which must therefore stay declared above it. Nothing creates "nested" in
    // advance, so a first successful save also proves that the store makes the missing folder.
    std::filesystem::path mFile = mDirectory.Path() / "nested" / "preferences.json";
    std::vector<std::string> mLogLines;
};

TEST_F(PreferenceStoreTest, ChangesPersistAcrossInstances) {
    {
        PreferenceStore store(mFile);
        EXPECT_FALSE(store.LoadProblem().has_value());
        EXPECT_FALSE(store.HasKey("name"));
        EXPECT_EQ(store.GetString("name", "Guest"), "Guest");
        ASSERT_TRUE(store.SetString("name", "Ann").IsOk());
        ASSERT_TRUE(store.SetString("volume", "0.8").IsOk());
        ASSERT_TRUE(store.SetString("volume", "0.5").IsOk());
        ASSERT_TRUE(store.SetString("quote", "say \"hi\"\n\u00e9").IsOk());
        ASSERT_TRUE(store.SetString("gone", "soon").IsOk());
        ASSERT_TRUE(store.DeleteKey("gone").IsOk());
        // Deleting a key that isn't there counts as success.
        ASSERT_TRUE(store.DeleteKey("never there").IsOk());
    }
    const PreferenceStore reloaded(mFile);
    EXPECT_FALSE(reloaded.LoadProblem().has_value());
    EXPECT_EQ(reloaded.GetString("name"), "Ann");
    EXPECT_EQ(reloaded.GetString("volume"), "0.5");
    EXPECT_EQ(reloaded.GetString("quote"), "say \"hi\"\n\u00e9");
    EXPECT_FALSE(reloaded.HasKey("gone"));
    EXPECT_EQ(reloaded.GetString("gone"), "");
    EXPECT_FALSE(std::filesystem::exists(mFile.string() + ".tmp")) << "no temporary file is left behind";
    EXPECT_TRUE(mLogLines.empty());
}

TEST_F(PreferenceStoreTest, UnreadableStoreIsSetAsideWithItsBytesAndTheStoreStartsEmpty) {
    // Four ways to fail: broken syntax after a good start, valid JSON that is an array, an object
    // whose value is a number instead of a string, and raw bytes. The last needs its explicit
    // length of 3, or the string would end at the embedded zero byte.
    const std::array<std::string, 4> unreadable = {"{\"name\": \"Ann\", oops", "[\"a\", \"b\"]",
                                                   "{\"volume\": 0.5}", std::string("\xff\x00\x01", 3)};
    std::filesystem::create_directories(mFile.parent_path());
    for (std::size_t i = 0; i < unreadable.size(); ++i) {
        // The unnamed stream closes at the end of this statement, so the bytes are on file before
        // the store opens it.
        std::ofstream(mFile, std::ios::binary) << unreadable[i];
        mLogLines.clear();

        PreferenceStore store(mFile);

        const std::vector<std::filesystem::path> copies = SetAsideCopies(mFile.parent_path());
        // Copies from earlier rounds stay, so the count grows by one a round. Rounds can fall
        // within the same second, which is why the name allows a counter after the time.
        ASSERT_EQ(copies.size(), i + 1) << "each unreadable store gets its own copy";
        // Found by content, because the names don't say which round a copy came from.
        const auto copy =
            std::find_if(copies.begin(), copies.end(), [&](const std::filesystem::path& candidate) {
                return TemporaryDirectory::Read(candidate) == unreadable[i];
            });
        ASSERT_NE(copy, copies.end()) << "the bytes of case " << i << " were kept";
        EXPECT_FALSE(std::filesystem::exists(mFile));
        EXPECT_FALSE(store.HasKey("name"));
        ASSERT_TRUE(store.LoadProblem().has_value());
        EXPECT_THAT(*store.LoadProblem(), HasSubstr(mFile.string()));
        EXPECT_THAT(*store.LoadProblem(), HasSubstr(copy->string()));
        EXPECT_THAT(mLogLines,
                    ::testing::ElementsAre(StartsWith("Features: preferences file " + mFile.string())));

        ASSERT_TRUE(store.SetString("name", "Bob").IsOk());
        EXPECT_EQ(PreferenceStore(mFile).GetString("name"), "Bob") << "the next write creates a fresh store";
        std::filesystem::remove(mFile);
    }
    const std::string firstName = SetAsideCopies(mFile.parent_path()).front().filename().string();
    EXPECT_THAT(firstName,
                ::testing::MatchesRegex("preferences\\.json\\.unreadable-[0-9]{8}T[0-9]{6}(-[0-9]+)?"));
}

TEST_F(PreferenceStoreTest, FailedWriteReturnsTheErrorAndKeepsTheValueInMemory) {
    // A plain file stands where the parent folder should be, so saving fails whatever permissions
    // the test runs with.
    const std::filesystem::path notADirectory = mDirectory.Write("plain-file", "x");
    const std::filesystem::path file = notADirectory / "preferences.json";
    PreferenceStore store(file);
    EXPECT_FALSE(store.LoadProblem().has_value());

    const Status saved = store.SetString("name", "Ann");

    ASSERT_FALSE(saved.IsOk());
    EXPECT_THAT(saved.Message(), HasSubstr(file.string()));
    EXPECT_THAT(saved.Message(), ::testing::AnyOf(HasSubstr("Not a directory"), HasSubstr("File exists")));
    EXPECT_EQ(store.GetString("name"), "Ann");
    // A delete behaves like a set: the save error is returned, yet the key is gone from memory.
    EXPECT_FALSE(store.DeleteKey("name").IsOk());
    EXPECT_FALSE(store.HasKey("name"));
}

TEST_F(PreferenceStoreTest, TextThatIsNotUtf8IsRefusedAndNothingChanges) {
    PreferenceStore store(mFile);
    ASSERT_TRUE(store.SetString("name", "Ann").IsOk());

    // 0xC3 announces a two-byte sequence, but 0x28 is not a continuation byte.
    const Status refused = store.SetString("name", "\xc3\x28");

    EXPECT_FALSE(refused.IsOk());
    EXPECT_THAT(refused.Message(), HasSubstr("UTF-8"));
    EXPECT_EQ(store.GetString("name"), "Ann");
    EXPECT_FALSE(store.SetString("\xff", "x").IsOk());
    EXPECT_FALSE(store.HasKey("\xff"));
    EXPECT_EQ(PreferenceStore(mFile).GetString("name"), "Ann");
}

TEST(PreferenceStoreDefaultPathTest, FollowsTheEnvironment) {
    using Env = std::optional<std::string>;
    struct Case {
        Env configDir;
        Env xdgConfigHome;
        Env home;
        std::string expected;
    };
    // An empty variable counts as unset. The first variable wins and is used as it stands, even
    // when relative and without a "vantora" subfolder; a relative XDG_CONFIG_HOME is skipped in
    // favour of HOME.
    const std::array<Case, 7> cases = {{
        {"/cfg", "/xdg", "/home/ann", "/cfg/preferences.json"},
        {"", "/xdg", "/home/ann", "/xdg/vantora/preferences.json"},
        {std::nullopt, "/xdg", "/home/ann", "/xdg/vantora/preferences.json"},
        {std::nullopt, "relative/xdg", "/home/ann", "/home/ann/.config/vantora/preferences.json"},
        {std::nullopt, "", "/home/ann", "/home/ann/.config/vantora/preferences.json"},
        {std::nullopt, std::nullopt, "/home/ann", "/home/ann/.config/vantora/preferences.json"},
        {"relative-cfg", std::nullopt, std::nullopt, "relative-cfg/preferences.json"},
    }};
    EnvironmentOverride environment;
    for (const Case& row : cases) {
        // All three are set in each row, so no value from the row before or from the machine leaks
        // in.
        environment.Set("VANTORA_CONFIG_DIR", row.configDir);
        environment.Set("XDG_CONFIG_HOME", row.xdgConfigHome);
        environment.Set("HOME", row.home);
#ifdef __EMSCRIPTEN__
        // Whatever the environment says, a page keeps its preferences in the folder the page keeps.
        const std::filesystem::path expected = "/persist/preferences.json";
#else
        const std::filesystem::path expected = row.expected;
#endif
        EXPECT_EQ(PreferenceStore::DefaultPath(), expected)
            << row.configDir.value_or("(unset)") << " " << row.xdgConfigHome.value_or("(unset)") << " "
            << row.home.value_or("(unset)");
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
