/*
 * Checks how marked-up text becomes styled runs and how a label places those runs in lines. The
 * parser is tested alone, against a table of texts and expected runs. The layout tests share a
 * fixture whose fixed font size and simple metrics let widths and positions be worked out by hand.
 * They change one label through its setters and lay it out again, so they also show that a changed
 * setting reaches the next layout.
 */
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ui/Label.h"
#include "ui/RichText.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Ui {
namespace {

using ::testing::ElementsAre;

struct RichTextCase {
    std::string text;
    // In order: the text, whether it is bold, and the size, which is nullopt while no size marker
    // is open.
    std::vector<TextRun> runs;
};

// A closing marker returns to the style around it: once 12.5 closes, z is back at 30. Bold counts
// its depth, so the first closing marker of the doubled pair leaves y bold, and x and y join into
// one run because their style is the same. A size of abc or -4 makes the marker plain text, and so
// is a closing marker with nothing open to match it.
TEST(UiRichTextTest, MarkersNestUnknownTagsStayLiteralAndUnclosedOnesRunToTheEnd) {
    const RichTextCase cases[] = {
        {"plain", {{"plain", false, std::nullopt}}},
        {"a<b>b<size=20>c</size>d</b>e",
         {{"a", false, std::nullopt},
          {"b", true, std::nullopt},
          {"c", true, 20.0f},
          {"d", true, std::nullopt},
          {"e", false, std::nullopt}}},
        {"<size=30>x<size=12.5>y</size>z</size>",
         {{"x", false, 30.0f}, {"y", false, 12.5f}, {"z", false, 30.0f}}},
        {"<b><b>x</b>y</b>z", {{"xy", true, std::nullopt}, {"z", false, std::nullopt}}},
        {"1 <i>2</i> <size=abc>3</b> <size=-4>5</size>",
         {{"1 <i>2</i> <size=abc>3</b> <size=-4>5</size>", false, std::nullopt}}},
        {"<b>open <size=50>end", {{"open ", true, std::nullopt}, {"end", true, 50.0f}}},
        {"a<b", {{"a<b", false, std::nullopt}}},
        {"<b></b>", {}},
    };
    for (const RichTextCase& expected : cases) {
        SCOPED_TRACE(expected.text);
        EXPECT_EQ(ParseRichText(expected.text), expected.runs);
    }
}

// With ApproximateMetrics at size 10 a character is 5.5 wide (6 bold) and a line 12 tall.
class UiLabelLayoutTest : public ::testing::Test {
protected:
    // Left and top alignment make x and y start at 0, so a test that sets no alignment can read
    // line offsets directly.
    UiLabelLayoutTest() {
        mLabel.SetFontSize(10);
        mLabel.SetAlignment(HAlign::Left, VAlign::Top);
    }

    // Joins the runs of each line, so a change of style inside a line does not show here; tests
    // that care about style look at the runs themselves.
    std::vector<std::string> LineTexts() const {
        std::vector<std::string> texts;
        for (const TextLine& line : mLabel.Layout(mMetrics).lines) {
            std::string text;
            for (const PlacedRun& run : line.runs) {
                text += run.text;
            }
            texts.push_back(text);
        }
        return texts;
    }

    ApproximateMetrics mMetrics;
    Label mLabel;
};

// At 45 wide, "aaa bbb" (38.5) fits but all three words (60.5) do not. The word of 13 characters
// is 71.5 wide and is neither cut nor shrunk, so the layout's width exceeds the label's. The
// double space inside "e  f" survives, while the space at a wrap is dropped.
TEST_F(UiLabelLayoutTest, WrapsAtSpacesAndAWordTooLongStandsWholeOnItsLine) {
    mLabel.SetSize({45, 100});
    mLabel.SetWrap(true);
    mLabel.SetText("aaa bbb ccc\nddddddddddddd e  f");

    // Two lines of three words leave the lone word on the first.
    EXPECT_THAT(LineTexts(), ElementsAre("aaa", "bbb ccc", "ddddddddddddd", "e  f"));
    const TextLayout& layout = mLabel.Layout(mMetrics);
    EXPECT_FLOAT_EQ(layout.lines[1].y, 12);
    EXPECT_FLOAT_EQ(layout.lines[3].y, 36);
    EXPECT_FLOAT_EQ(layout.width, 13 * 5.5f);
    EXPECT_FLOAT_EQ(layout.height, 48);

    // Going back and forth between wrapping and widths catches a layout kept from earlier
    // settings. At 200 the longer line needs only 18 * 5.5 = 99, so wrapping changes nothing
    // there.
    mLabel.SetWrap(false);
    EXPECT_THAT(LineTexts(), ElementsAre("aaa bbb ccc", "ddddddddddddd e  f"));
    mLabel.SetWrap(true);
    mLabel.SetSize({200, 100});
    EXPECT_THAT(LineTexts(), ElementsAre("aaa bbb ccc", "ddddddddddddd e  f"));
    mLabel.SetSize({45, 100});
    EXPECT_THAT(LineTexts(), ElementsAre("aaa", "bbb ccc", "ddddddddddddd", "e  f"));
}

TEST_F(UiLabelLayoutTest, RunsCarryTheirStyleAndSitByAlignment) {
    mLabel.SetSize({100, 50});
    mLabel.SetText("a<b>bc</b><size=20>d</size>");
    mLabel.SetAlignment(HAlign::Right, VAlign::Bottom);

    const TextLayout& layout = mLabel.Layout(mMetrics);
    ASSERT_EQ(layout.lines.size(), 1u);
    const TextLine& line = layout.lines[0];
    // One plain character, two bold ones of 6, and one at size 20, which is twice as wide as at
    // 10. The largest run also sets the line's height, 24.
    const float width = 5.5f + 12 + 11;
    EXPECT_FLOAT_EQ(line.width, width);
    EXPECT_FLOAT_EQ(line.height, 24);
    EXPECT_FLOAT_EQ(line.y, 50 - 24);
    ASSERT_EQ(line.runs.size(), 3u);
    EXPECT_EQ(line.runs[1].text, "bc");
    EXPECT_TRUE(line.runs[1].bold);
    EXPECT_FLOAT_EQ(line.runs[0].x, 100 - width);
    EXPECT_FLOAT_EQ(line.runs[1].x, 100 - width + 5.5f);
    EXPECT_FLOAT_EQ(line.runs[2].x, 100 - width + 17.5f);
    EXPECT_FLOAT_EQ(line.runs[2].size, 20);

    mLabel.SetAlignment(HAlign::Center, VAlign::Middle);
    const TextLine& centred = mLabel.Layout(mMetrics).lines[0];
    EXPECT_FLOAT_EQ(centred.runs[0].x, (100 - width) / 2);
    EXPECT_FLOAT_EQ(centred.y, (50 - 24) / 2.0f);
}

TEST_F(UiLabelLayoutTest, VisibleCharactersRevealTextWithoutMovingIt) {
    mLabel.SetSize({45, 100});
    mLabel.SetWrap(true);
    mLabel.SetAlignment(HAlign::Center, VAlign::Top);
    mLabel.SetText("<b>aaa</b> bbb ccc");
    // Markers do not count, but both spaces do, including the one lost at the wrap: nine visible
    // characters are "aaa", that space and "bbb c".
    EXPECT_EQ(mLabel.CharacterCount(), 11);

    mLabel.SetVisibleCharacters(9);
    EXPECT_THAT(LineTexts(), ElementsAre("aaa", "bbb c"));
    const TextLayout& partial = mLabel.Layout(mMetrics);
    EXPECT_TRUE(partial.lines[0].runs[0].bold);
    // The partly revealed line is centred by its full seven characters, so it starts at 3.25 and
    // stays there as more of it appears. The height counts both full lines as well.
    EXPECT_FLOAT_EQ(partial.lines[1].runs[0].x, (45 - 7 * 5.5f) / 2);
    EXPECT_FLOAT_EQ(partial.height, 24);

    // A line with no visible character yet is left out of the layout altogether, so two characters
    // give one line and none give no lines.
    mLabel.SetVisibleCharacters(2);
    EXPECT_THAT(LineTexts(), ElementsAre("aa"));
    mLabel.SetVisibleCharacters(0);
    EXPECT_TRUE(LineTexts().empty());
    mLabel.SetVisibleCharacters(std::nullopt);
    EXPECT_THAT(LineTexts(), ElementsAre("aaa", "bbb ccc"));
}

TEST_F(UiLabelLayoutTest, AShortParagraphHasBalancedLinesALongOneFillsThem) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    // Widths decide the cases: at 70, four words (60.5) fit and would leave "ee" alone, so the
    // break moves forward. At 50, three words (44) fit to a line; filling would end in "gg hh ii"
    // and "jj kk", but the four lines are balanced instead.
    const Case cases[] = {
        // Filled, the last line would hold one word.
        {"aa bb cc dd ee", 70, {"aa bb", "cc dd ee"}},
        {"one two three four five six", 130, {"one two three", "four five six"}},
        // Three lines stay three, none of them a lone word.
        {"aa bb cc dd ee ff gg", 45, {"aa bb cc", "dd ee", "ff gg"}},
        // Five lines and more fill each line in turn.
        {"aa bb cc dd ee ff gg hh ii jj", 20, {"aa", "bb", "cc", "dd", "ee", "ff", "gg", "hh", "ii", "jj"}},
        {"aa bb cc dd ee ff gg hh ii jj kk", 50, {"aa bb cc", "dd ee ff", "gg hh", "ii jj kk"}},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaa bb cc dd ee ff gg hh ii jj kk ll mm",
         60,
         {"aaaaaaaaaaaaaaaaaaaaaaaaaa", "bb cc dd", "ee ff gg", "hh ii jj", "kk ll mm"}},
    };
    mLabel.SetWrap(true);
    for (const Case& c : cases) {
        mLabel.SetSize({c.width, 200});
        mLabel.SetText(c.text);
        EXPECT_EQ(LineTexts(), c.lines) << c.text << " in " << c.width;
    }
}

TEST_F(UiLabelLayoutTest, AnUnwrappedLineTooWideShrinksOrEndsInAnEllipsis) {
    mLabel.SetSize({50, 20});
    // 16 characters make 88, and without an overflow setting the text runs past the 50 of the
    // label.
    mLabel.SetText("Maximilian Thorn");
    EXPECT_THAT(LineTexts(), ElementsAre("Maximilian Thorn"));
    EXPECT_GT(mLabel.Layout(mMetrics).width, 50);

    mLabel.SetOverflow(Label::Overflow::Ellipsis);
    // Eight characters of 5.5 and the ellipsis fit in 50.
    EXPECT_THAT(LineTexts(), ElementsAre("Maximili\u2026"));
    mLabel.SetText("Maximil Thorn");
    // The space before the cut goes.
    EXPECT_THAT(LineTexts(), ElementsAre("Maximil\u2026"));
    EXPECT_LE(mLabel.Layout(mMetrics).width, 50);
    // Nine characters are 49.5 wide and fit, so the text stays whole although the ellipsis mode is
    // on.
    mLabel.SetText("Max Thorn");
    EXPECT_THAT(LineTexts(), ElementsAre("Max Thorn"));

    mLabel.SetText("Maximilian Thorn");
    mLabel.SetOverflow(Label::Overflow::Shrink);
    const TextLayout& shrunk = mLabel.Layout(mMetrics);
    ASSERT_EQ(shrunk.lines.size(), 1u);
    // The font shrinks to about 10 * 50 / 88 = 5.7, and the text stays complete on its one line.
    EXPECT_NEAR(shrunk.width, 50, 0.1f);
    EXPECT_LT(shrunk.lines[0].runs[0].size, 10);
}

TEST_F(UiLabelLayoutTest, LineSpacingAndEmptyLines) {
    mLabel.SetText("a\n\nb");
    mLabel.SetLineSpacing(1.5f);

    const TextLayout& layout = mLabel.Layout(mMetrics);
    ASSERT_EQ(layout.lines.size(), 3u);
    EXPECT_TRUE(layout.lines[1].runs.empty());
    // Each line advances by 12 * 1.5 = 18, the empty one included, so the third starts at 36. The
    // last line adds only its own 12 to the height, not the extra spacing.
    EXPECT_FLOAT_EQ(layout.lines[2].y, 36);
    EXPECT_FLOAT_EQ(layout.height, 48);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Ui
