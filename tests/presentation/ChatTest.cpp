#include <gtest/gtest.h>

#include <random>
#include <regex>
#include <string>

#include "ShownGame.h"
#include "platform/RoomTextLimit.h"
#include "presentation/ChatText.h"
#include "rules/GameManager.h"
#include "support/GameFixture.h"
#include "ui/Label.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::SplitToLines;

std::string Rupees(int count) {
    std::string rupees;
    for (int k = 0; k < count; ++k) {
        rupees += "\xE2\x82\xB9";
    }
    return rupees;
}

TEST(SplitToLinesTest, LinesAreTheLongestRunsThatEndBeforeWhitespace) {
    struct Case {
        std::string text;
        std::string lines;
    };
    std::string fourteenWords;
    for (int k = 0; k < 14; ++k) {
        fourteenWords += "abcd ";
    }
    const std::string fifty(50, 'x');
    const std::vector<Case> cases = {
        {"", ""},
        {"hi", "hi\n"},
        // The first line's last space is consumed; the second ends in the final space.
        {fourteenWords, fourteenWords.substr(0, 34) + "\n" + fourteenWords.substr(35) + "\n"},
        // A word longer than a line stands whole.
        {fifty, fifty + "\n"},
        {"go " + fifty + " now", "go\n" + fifty + "\nnow\n"},
        {"   ", "   \n"},
        // Characters, not bytes, are counted: 35 rupee signs still make one line.
        {Rupees(35) + " x", Rupees(35) + "\nx\n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SplitToLines(c.text, 35), c.lines) << c.text;
    }
}

// On plain ASCII the wrapping is exactly the regular expression's replacement.
TEST(SplitToLinesTest, OnAsciiItMatchesTheRegularExpression) {
    std::mt19937 random(7);
    const std::string alphabet = "abc  \t\nxyz";
    for (int round = 0; round < 500; ++round) {
        const int length = static_cast<int>(random() % 120);
        const int lineLength = 1 + static_cast<int>(random() % 12);
        std::string text;
        for (int k = 0; k < length; ++k) {
            text += alphabet[random() % alphabet.size()];
        }
        const std::regex pattern("(.{1," + std::to_string(lineLength) + "})(?:\\s|$)");
        EXPECT_EQ(SplitToLines(text, lineLength), std::regex_replace(text, pattern, "$1\n"))
            << "\"" << text << "\" at " << lineLength;
    }
}

// The disguised single-player match has chat; the person writes and the chat window shows the bubbles.
class ChatWindowTest : public ::testing::Test {
public:
    ChatWindowTest() {
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        mGame.Game().IsFakeMultiplayer = true;
        EXPECT_TRUE(mGame.Launch().IsOk());
        mScheduler.RunUntilIdle(8);
    }
    Ui::View& Find(const std::string& path) { return *mGame.Screen().Root().Find(path); }
    Presentation::ChatWindow& Chat() { return mGame.Presenter().Chat(); }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    App::ShownGame mGame{mResources, mScheduler, mMetrics, 540, 960, 11, App::PlayMode::Single};
};

// The empty field says what it is for, and what it shows (placeholder or typed text) reads on its fill.
TEST_F(ChatWindowTest, TheEmptyFieldShowsALegiblePlaceholder) {
    const Ui::InputField& field = Chat().Field();
    const Ui::Label& shown = field.TextLabel();
    EXPECT_EQ(shown.Text(), "Say something");
    const Ui::Color ink = shown.TextColor();
    const Ui::Color fill = *field.Fill();
    // Drawn at its opacity over the field's fill.
    const float opacity = shown.Opacity();
    const auto blend = [&](std::uint8_t over, std::uint8_t under) {
        return static_cast<std::uint8_t>(static_cast<float>(over) * opacity +
                                         static_cast<float>(under) * (1.0f - opacity) + 0.5f);
    };
    const Ui::Color drawn{blend(ink.r, fill.r), blend(ink.g, fill.g), blend(ink.b, fill.b), 255};
    EXPECT_GE(Ui::ContrastRatio(drawn, fill), 4.5f);
}

TEST_F(ChatWindowTest, AMessageIsSentFromTheFieldAndShownAsOwnBubble) {
    ASSERT_TRUE(Find("optionChat").IsShown());
    Ui::TapView(mGame.Screen(), Find("optionChat"));
    ASSERT_TRUE(Chat().IsOpen());
    // The window rises in before its controls stand still under the finger.
    mScheduler.RunUntilIdle(0.3);
    // An empty field sends nothing.
    Ui::TapView(mGame.Screen(), Chat().SendButton());
    EXPECT_EQ(Chat().Entries().Children().size(), 0u);

    Chat().Field().SetText("hello there");
    Ui::TapView(mGame.Screen(), Chat().SendButton());
    EXPECT_EQ(Chat().Field().Text(), "");
    ASSERT_EQ(Chat().Entries().Children().size(), 1u);
    const Ui::View& entry = *Chat().Entries().Children()[0];
    const Ui::View& bubble = *entry.Find("bubble");
    EXPECT_EQ(static_cast<const Ui::Label&>(*bubble.Find("text")).Text(), "hello there");
    // One's own bubble stands on the right, at least the minimum width plus its margins.
    EXPECT_GT(bubble.Position().x, 0);
    EXPECT_GE(bubble.Size().x,
              Presentation::ChatWindow::kMinTextWidth + 2 * Presentation::ChatWindow::kMargin);
}

TEST_F(ChatWindowTest, AnotherSeatsMessageStandsLeftAndMarksTheChatUntilItIsClosed) {
    mGame.Game().OnSendChat(1, "a word from seat one");
    EXPECT_TRUE(mGame.Presenter().ChatMarker().IsShown());
    const Ui::View& entry = *Chat().Entries().Children().back();
    EXPECT_LT(entry.Find("bubble")->Position().x, 0);
    EXPECT_EQ(static_cast<const Ui::Label&>(*entry.Find("name")).Text(), mGame.Game().PlayerAt(1).mName);
    Ui::TapView(mGame.Screen(), Find("optionChat"));
    mScheduler.RunUntilIdle(0.3);
    EXPECT_TRUE(mGame.Presenter().ChatMarker().IsShown());
    Ui::TapView(mGame.Screen(), *Find("chat").Find("close"));
    EXPECT_FALSE(Chat().IsOpen());
    EXPECT_FALSE(mGame.Presenter().ChatMarker().IsShown());
}

// The field takes no more bytes than the room carries in a line, counting whole characters; a line that
// does not go out says why above the field and stays there to be sent again.
TEST_F(ChatWindowTest, TheFieldStopsAtTheRoomsLimitAndAnUnsentLineSaysWhy) {
    Ui::TapView(mGame.Screen(), Find("optionChat"));
    mScheduler.RunUntilIdle(0.3);
    Ui::TapView(mGame.Screen(), Chat().Field());
    ASSERT_TRUE(Chat().Field().IsFocused());
    const std::size_t limit = Platform::kMaxRoomStringBytes;
    mGame.Screen().TextInput(std::string(limit - 3, 'a'));
    // Two-byte characters: one more fits, the next would cross the limit.
    mGame.Screen().TextInput("\xC3\xA9\xC3\xA9");
    EXPECT_EQ(Chat().Field().Text(), std::string(limit - 3, 'a') + "\xC3\xA9");
    mGame.Screen().TextInput("b");
    EXPECT_EQ(Chat().Field().Text().size(), limit);
    Ui::TapView(mGame.Screen(), Chat().SendButton());
    ASSERT_EQ(Chat().Entries().Children().size(), 1u);
    EXPECT_FALSE(Chat().Notice().IsShown());

    // The match has lost its chat (as a device that left its room has): the line is not sent.
    mGame.Game().IsFakeMultiplayer = false;
    Chat().Field().SetText("still there?");
    Ui::TapView(mGame.Screen(), Chat().SendButton());
    EXPECT_EQ(Chat().Entries().Children().size(), 1u);
    EXPECT_TRUE(Chat().Notice().IsShown());
    EXPECT_EQ(Chat().Notice().Text(), "Not sent: this game has no chat.");
    EXPECT_EQ(Chat().Field().Text(), "still there?");
}

TEST(ChatButtonTest, AGameWithoutChatHidesItsButtonAndClosesUpTheRow) {
    QuietDebugLog quiet;
    Platform::Scheduler scheduler;
    Platform::Resources resources{ShippedDataDir()};
    Ui::ApproximateMetrics metrics;
    for (App::PlayMode mode : {App::PlayMode::Single, App::PlayMode::Local}) {
        App::ShownGame game{resources, scheduler, metrics, 540, 960, 3, mode};
        ASSERT_TRUE(game.Launch().IsOk());
        const Ui::View& root = game.Screen().Root();
        EXPECT_FALSE(root.Find("optionChat")->IsShown());
        // The seven controls left stand apart, the log last, as far from the edge as the menu.
        float previousRight = -root.Size().x / 2;
        for (const char* name : {"optionMenu", "optionBuild", "optionSell", "optionMortgage", "optionRedeem",
                                 "optionTrade", "optionLog"}) {
            const Ui::View& control = *root.Find(name);
            EXPECT_GE(control.Position().x - control.Size().x / 2, previousRight) << name;
            previousRight = control.Position().x + control.Size().x / 2;
        }
        EXPECT_NEAR(root.Find("optionLog")->Position().x, -root.Find("optionMenu")->Position().x, 0.01f);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
