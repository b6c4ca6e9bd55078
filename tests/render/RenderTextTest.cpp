/*
 * Checks text from font loading through measuring and caching to the pixels on screen. The label
 * tests draw one caption at several angles and convert between screen pixels and label
 * coordinates, so that ink can be compared whatever the turn. The other tests use FontSet,
 * TtfTextMetrics and TextCache directly, and load the fonts before measuring or drawing with them.
 * An unchanged texture pointer is taken as the sign that a cache entry was kept.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/FontSet.h"
#include "render/RenderFixture.h"
#include "render/TextCache.h"
#include "render/TtfTextMetrics.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora::Render {
namespace {

using Ui::Color;
using Ui::Vec2;

using RenderTextTest = RenderFixture;

// Pixels within 40 of the background count as blank, so the faintest blended glyph edges are
// ignored.
bool IsInk(Color color) {
    return !Near(color, RenderFixture::kBackground, 40);
}

Ui::Label& AddLabel(Ui::View& parent, float degrees) {
    auto& label = parent.Add<Ui::Label>("Caption", "Vantora 42");
    label.SetSize({700, 200});
    label.SetFontSize(100);
    label.SetColor(Color{255, 40, 40, 255});
    label.SetRotation(degrees);
    return label;
}

// Scans the whole screen instead of a few sample points, so a single inked pixel outside the
// label's bounds fails the test.
TEST_F(RenderTextTest, LabelInkStaysInsideItsBoundsAtAnyTurn) {
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        Ui::Label& label = AddLabel(Root(), degrees);
        Draw();
        int inside = 0;
        int outside = 0;
        Color brightest = kBackground;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                if (!IsInk(Pixel(x, y))) {
                    continue;
                }
                // Mapping the pixel back into the label's own coordinates lets one bounds check
                // serve all the angles.
                const Vec2 local = LocalOf(label, x, y);
                (label.LocalBounds().Contains(local) ? inside : outside)++;
                // Glyph edges mix the text colour with the background, so the pixel with the most
                // red is kept as the one nearest to full coverage.
                brightest = Pixel(x, y).r > brightest.r ? Pixel(x, y) : brightest;
            }
        }
        EXPECT_GT(inside, 150);
        EXPECT_EQ(outside, 0);
        EXPECT_TRUE(Near(brightest, Color{255, 40, 40, 255}, 40));
        label.Detach();
    }
}

// Sorts the upright label's pixels into inked and blank local points, then samples the same local
// points on each turned label. Both lists are needed: inked points alone would also pass for a
// solidly filled rectangle.
TEST_F(RenderTextTest, TurnedLabelShowsTheSameGlyphsTurned) {
    Ui::Label& upright = AddLabel(Root(), 0);
    Draw();
    std::vector<Vec2> inked;
    std::vector<Vec2> blank;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Vec2 local = LocalOf(upright, x, y);
            if (upright.LocalBounds().Contains(local)) {
                (IsInk(Pixel(x, y)) ? inked : blank).push_back(local);
            }
        }
    }
    // With no inked points the 95 percent check below would compare 0 with 0 and pass, so a real
    // amount of ink is required first.
    ASSERT_GT(inked.size(), 150u);
    upright.Detach();
    for (const float degrees : {90.0f, 180.0f, 270.0f}) {
        SCOPED_TRACE(degrees);
        Ui::Label& turned = AddLabel(Root(), degrees);
        Draw();
        std::size_t stillInked = 0;
        std::size_t stillBlank = 0;
        for (const Vec2 local : inked) {
            stillInked += IsInk(At(turned, local)) ? 1 : 0;
        }
        for (const Vec2 local : blank) {
            stillBlank += IsInk(At(turned, local)) ? 0 : 1;
        }
        // Sampling a turned label can shift pixels at glyph edges, so a small share may differ. Of
        // 1000 inked points 950 must stay inked, and of 1000 blank ones 990 must stay blank.
        EXPECT_GE(stillInked, inked.size() * 95 / 100);
        EXPECT_GE(stillBlank, blank.size() * 99 / 100);
        turned.Detach();
    }
}

TEST_F(RenderTextTest, MeasuredWidthMatchesTheDrawnText) {
    FontSet fonts(VANTORA_SOURCE_DATA_DIR);
    ASSERT_TRUE(fonts.Load().IsOk());
    const TtfTextMetrics metrics(fonts);
    TextCache texts(mSdl, fonts);
    for (const bool bold : {false, true}) {
        for (const int size : {12, 24, 48}) {
            SCOPED_TRACE(::testing::Message() << "size " << size << (bold ? " bold" : ""));
            const std::string text = "Rent 1,250 at Harbour Row";
            const RenderedText drawn = texts.Get(text, size, bold);
            ASSERT_NE(drawn.texture, nullptr);
            // The margin is one pixel plus 2 percent of the drawn width, so a text 300 pixels wide
            // may differ by 7.
            EXPECT_NEAR(metrics.Advance(text, static_cast<float>(size), bold), drawn.width,
                        1.0 + 0.02 * drawn.width);
            EXPECT_NEAR(metrics.LineHeight(static_cast<float>(size)), TTF_FontLineSkip(fonts.Get(size, bold)),
                        1.0);
        }
    }
    EXPECT_GT(metrics.Advance("Mortgage", 40, true), metrics.Advance("Mortgage", 40, false));
}

TEST_F(RenderTextTest, TextCacheDropsTheLeastRecentlyUsedOverItsBudget) {
    FontSet fonts(VANTORA_SOURCE_DATA_DIR);
    ASSERT_TRUE(fonts.Load().IsOk());
    TextCache probe(mSdl, fonts);
    probe.Get("1111", 30, false);
    // Measured in a cache of its own, this size sets the next cache's budget to two and a half
    // entries: two fit and a third forces one out. That relies on the other four-digit strings
    // taking about the same space.
    const std::size_t oneEntry = probe.Bytes();

    TextCache texts(mSdl, fonts, oneEntry * 5 / 2);
    SDL_Texture* first = texts.Get("1111", 30, false).texture;
    texts.Get("2222", 30, false);
    // This hit also renews the entry, which leaves "2222" as the oldest when "3333" needs room.
    EXPECT_EQ(texts.Get("1111", 30, false).texture, first);
    texts.Get("3333", 30, false);
    EXPECT_EQ(texts.Count(), 2u);
    EXPECT_LE(texts.Bytes(), oneEntry * 5 / 2);
    // "2222" went, not the recently touched "1111".
    EXPECT_EQ(texts.Get("1111", 30, false).texture, first);
    EXPECT_EQ(texts.Count(), 2u);

    const RenderedText upright = texts.Get("Go", 30, true);
    // The last argument asks for one quarter turn, which swaps width and height.
    const RenderedText sideways = texts.Get("Go", 30, true, 1);
    EXPECT_EQ(sideways.width, upright.height);
    EXPECT_EQ(sideways.height, upright.width);
}

TEST(RenderFontTest, MissingOrBrokenFontFileIsAnErrorNamingIt) {
    const std::filesystem::path real = std::filesystem::path(VANTORA_SOURCE_DATA_DIR) / "fonts";
    struct Case {
        const char* name;
        bool regular;
        bool brokenRegular;
        bool bold;
        const char* named;
    };
    // With both files absent the regular font is the one named. In the second case the bold file
    // is good, so the broken regular file is the sole cause.
    const Case cases[] = {
        {"no fonts", false, false, false, "VantoraSans.ttf"},
        {"regular not a font", true, true, true, "VantoraSans.ttf"},
        {"bold missing", true, false, false, "VantoraSans-Bold.ttf"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder data;
        std::filesystem::create_directories(data.Path() / "fonts");
        if (c.regular && c.brokenRegular) {
            // The temporary stream is destroyed at the end of this statement, which flushes and
            // closes the file before Load reads it.
            std::ofstream(data.Path() / "fonts" / "VantoraSans.ttf") << "not a font";
        } else if (c.regular) {
            std::filesystem::copy_file(real / "VantoraSans.ttf", data.Path() / "fonts" / "VantoraSans.ttf");
        }
        if (c.bold) {
            std::filesystem::copy_file(real / "VantoraSans-Bold.ttf",
                                       data.Path() / "fonts" / "VantoraSans-Bold.ttf");
        }
        FontSet fonts(data.Path());
        const Platform::Status status = fonts.Load();
        EXPECT_FALSE(status.IsOk());
        EXPECT_NE(status.Message().find((data.Path() / "fonts" / c.named).string()), std::string::npos)
            << status.Message();
        // A failed load must leave no font to hand out, even where the regular file itself was
        // good.
        EXPECT_EQ(fonts.Get(20, false), nullptr);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Render
