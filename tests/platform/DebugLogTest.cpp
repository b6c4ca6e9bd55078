/*
 * Checks the process-wide log gate: the name, colour and default state of the categories, which
 * messages get through to the sink, and what the default sink prints to stderr. The fixture
 * records the flags before a test and puts them back afterwards along with an empty sink, so one
 * test's changes do not leak into the next. Capture routes delivered messages into mLines, where a
 * test can compare them in order.
 */
#include "platform/DebugLog.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Qel::Kestrav::Vantora::Platform {
namespace {

// The array size comes from DebugLog, so listing too many categories does not compile, but listing
// too few compiles and leaves value-initialised entries at the end.
constexpr std::array<LogCategory, DebugLog::kCategoryCount> kAll = {
    LogCategory::Network,  LogCategory::CallQueue, LogCategory::GameEvents,   LogCategory::Auction,
    LogCategory::Features, LogCategory::Interface, LogCategory::SpecialCards, LogCategory::AI};

// The gate is process-wide: each test restores the flags and the sink it found.
class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            mSaved[i] = DebugLog::IsEnabled(kAll[i]);
        }
    }
    // The sink has to go here because the one from Capture holds a pointer to this fixture, which
    // is destroyed after TearDown; a later Write would append to a dead mLines.
    void TearDown() override {
        DebugLog::SetSink({});
        for (std::size_t i = 0; i < kAll.size(); ++i) {
            DebugLog::SetEnabled(kAll[i], mSaved[i]);
        }
    }
    void Capture() {
        // The message arrives as a view, so it is copied into a string that outlives the Write
        // call.
        DebugLog::SetSink([this](LogCategory category, std::string_view message) {
            mLines.emplace_back(category, std::string(message));
        });
    }

    std::array<bool, DebugLog::kCategoryCount> mSaved{};
    std::vector<std::pair<LogCategory, std::string>> mLines;
};

TEST_F(DebugLogTest, CategoriesHaveTheirNamesColoursAndDefaults) {
    struct Expected {
        LogCategory category;
        std::string_view name;
        LogColour colour;
        bool onByDefault;
    };
    const std::array<Expected, DebugLog::kCategoryCount> table = {{
        {LogCategory::Network, "Network", {0.3F, 0.5F, 1.0F}, true},
        {LogCategory::CallQueue, "CallQueue", {1.0F, 0.0F, 0.0F}, true},
        {LogCategory::GameEvents, "GameEvents", {0.5F, 1.0F, 0.5F}, true},
        {LogCategory::Auction, "Auction", {0.0F, 0.0F, 1.0F}, true},
        {LogCategory::Features, "Features", {0.0F, 1.0F, 1.0F}, true},
        {LogCategory::Interface, "Interface", {1.0F, 0.92F, 0.016F}, false},
        {LogCategory::SpecialCards, "SpecialCards", {0.5F, 0.5F, 0.5F}, true},
        {LogCategory::AI, "AI", {1.0F, 0.0F, 1.0F}, true},
    }};
    for (const Expected& row : table) {
        EXPECT_EQ(DebugLog::NameOf(row.category), row.name);
        const LogColour colour = DebugLog::ColourOf(row.category);
        EXPECT_FLOAT_EQ(colour.r, row.colour.r) << row.name;
        EXPECT_FLOAT_EQ(colour.g, row.colour.g) << row.name;
        EXPECT_FLOAT_EQ(colour.b, row.colour.b) << row.name;
        // Every test that changes a flag restores it, so the flags here are the defaults.
        EXPECT_EQ(DebugLog::IsEnabled(row.category), row.onByDefault) << row.name;
    }
}

TEST_F(DebugLogTest, OnlyEnabledCategoriesReachTheSink) {
    Capture();
    // Both flags move away from their defaults, Auction to off and Interface to on, so the default
    // state alone cannot produce the expected lines.
    DebugLog::SetEnabled(LogCategory::Auction, false);
    DebugLog::SetEnabled(LogCategory::Interface, true);
    DebugLog::Write(LogCategory::Auction, "dropped");
    DebugLog::Write(LogCategory::Interface, "shown");
    DebugLog::Write(LogCategory::AI, "thinking");

    // SetAllEnabled overrides single choices, so true also revives Auction, switched off above.
    // RestoreDefaults then silences Interface but keeps GameEvents on. Of the seven writes in this
    // test, four arrive.
    DebugLog::SetAllEnabled(false);
    DebugLog::Write(LogCategory::Network, "silenced");
    DebugLog::SetAllEnabled(true);
    DebugLog::Write(LogCategory::Auction, "back");
    DebugLog::RestoreDefaults();
    DebugLog::Write(LogCategory::Interface, "off again by default");
    DebugLog::Write(LogCategory::GameEvents, "on again");

    using ::testing::Pair;
    EXPECT_THAT(mLines, ::testing::ElementsAre(
                            Pair(LogCategory::Interface, "shown"), Pair(LogCategory::AI, "thinking"),
                            Pair(LogCategory::Auction, "back"), Pair(LogCategory::GameEvents, "on again")));
}

// ctest runs the tests with stderr on a pipe; here it goes to a file, so no colour codes are expected.
TEST_F(DebugLogTest, DefaultSinkWritesOnePrefixedLinePerMessageToStderr) {
    // Capturing first gives the final check on mLines its meaning: the empty sink has to displace
    // a sink that was really installed.
    Capture();
    DebugLog::SetSink({});
    // The process id in the name keeps test processes running at the same time from sharing the
    // file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vantora-debuglog-" + std::to_string(::getpid()) + ".txt");
    // Text buffered before the switch must leave through the old descriptor, or it would end up in
    // the file.
    std::fflush(stderr);
    // dup2 below closes the current stderr, so this duplicate is the way back to it.
    const int savedStderr = ::dup(STDERR_FILENO);
    ASSERT_GE(savedStderr, 0);
    std::FILE* redirect = std::fopen(file.c_str(), "w");
    ASSERT_NE(redirect, nullptr);
    ::dup2(::fileno(redirect), STDERR_FILENO);

    DebugLog::Write(LogCategory::CallQueue, "queue idle");
    DebugLog::Write(LogCategory::SpecialCards, "card drawn");
    DebugLog::Write(LogCategory::Interface, "never shown by default");

    // Flush before switching back, so that no buffered text misses the file.
    std::fflush(stderr);
    ::dup2(savedStderr, STDERR_FILENO);
    ::close(savedStderr);
    std::fclose(redirect);
    std::ifstream in(file);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(file);

    EXPECT_EQ(text, "[CallQueue] queue idle\n[SpecialCards] card drawn\n");
    EXPECT_TRUE(mLines.empty()) << "an empty sink replaces the capturing one";
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
