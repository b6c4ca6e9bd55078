#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "render/RenderFixture.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora::Render {
namespace {

using Ui::Color;
using Ui::Vec2;
using Ui::View;

constexpr Color kPanel{30, 120, 110, 255};
constexpr Color kAccent{240, 170, 40, 255};
constexpr Color kWhite{255, 255, 255, 255};

class RenderCacheTest : public RenderFixture {
protected:
    // A panel with what a cached view holds in the game: rounded corners, an outline, text, a picture,
    // a turned child, a see-through child, at an offset that does not fall on whole pixels.
    View& AddPanel(bool cached, Vec2 position = {37.3f, -121.6f}) {
        View& panel = Root().Add<View>("panel");
        panel.SetPosition(position);
        panel.SetSize({520, 330});
        panel.SetCornerRadius(44);
        panel.SetFill(kPanel);
        panel.SetOutline(kAccent, 9);
        Ui::Label& label = panel.Add<Ui::Label>("label", "<b>Player</b> 1500");
        label.SetSize({400, 80});
        label.SetPosition({0, -90});
        label.SetFontSize(44);
        Ui::Image& picture = panel.Add<Ui::Image>("picture", "die_5");
        picture.SetSize({110, 110});
        picture.SetPosition({-150, 60});
        Ui::Image& small = panel.Add<Ui::Image>("small", "house");
        small.SetSize({45, 45});
        small.SetPosition({-60.3f, 40.9f});
        View& turned = panel.Add<View>("turned");
        turned.SetSize({120, 60});
        turned.SetPosition({40, 60});
        turned.SetRotation(90);
        turned.SetCornerRadius(12);
        turned.SetFill(kAccent);
        View& glass = panel.Add<View>("glass");
        glass.SetSize({140, 140});
        glass.SetPosition({170, 60});
        glass.SetFill(kWhite.WithAlpha(0.4f));
        if (cached) {
            panel.SetCachedOver(kBackground);
        }
        return panel;
    }

    // Enough frames for a still view to be drawn into its picture and then copied from it.
    void DrawFrames(int frames = 3) {
        for (int frame = 0; frame < frames; ++frame) {
            Draw();
        }
    }

    int DifferingPixels(const std::vector<std::uint32_t>& other) const {
        int differing = 0;
        for (std::size_t k = 0; k < mPixels.size(); ++k) {
            differing += (mPixels[k] & 0xFFFFFF) != (other[k] & 0xFFFFFF) ? 1 : 0;
        }
        return differing;
    }
};

TEST_F(RenderCacheTest, ACachedViewLooksTheSameAsOneDrawnDirectly) {
    for (const float degrees : {0.0f, 90.0f, 180.0f}) {
        SCOPED_TRACE(degrees);
        View& direct = AddPanel(false);
        direct.SetRotation(degrees);
        DrawFrames();
        const std::vector<std::uint32_t> expected = mPixels;
        direct.Detach();

        View& cached = AddPanel(true);
        cached.SetRotation(degrees);
        for (int frame = 0; frame < 4; ++frame) {
            SCOPED_TRACE(frame);
            Draw();
            EXPECT_EQ(DifferingPixels(expected), 0);
        }
        cached.Detach();
    }
}

TEST_F(RenderCacheTest, AChangeInsideShowsInTheNextFrame) {
    View& panel = AddPanel(true);
    DrawFrames();
    View& glass = *panel.Find("glass");
    glass.SetFill(kAccent);
    Draw();
    EXPECT_TRUE(Near(At(glass, {0, 0}), kAccent));
    DrawFrames();
    EXPECT_TRUE(Near(At(glass, {0, 0}), kAccent));

    // A view taken out and another put in its place is never shown from the old one's picture.
    panel.Detach();
    View& other = AddPanel(true);
    other.SetFill(kAccent);
    Draw();
    EXPECT_TRUE(Near(At(other, {-200, 120}), kAccent));
}

TEST_F(RenderCacheTest, MovingAndFadingFromAboveStayExact) {
    View& fade = Root().Add<View>("fade");
    fade.SetSize({900, 900});
    View& panel = AddPanel(true);
    panel.SetParent(fade);
    DrawFrames();
    // The picture cannot be laid half see-through over what is below, so the fade is drawn directly.
    fade.SetOpacity(0.5f);
    Draw();
    EXPECT_TRUE(Near(At(panel, {0, 40}), Over(kPanel, 0.5f)));

    fade.SetOpacity(1);
    panel.SetPosition({-90.5f, 200.25f});
    DrawFrames();
    const std::vector<std::uint32_t> cached = mPixels;
    panel.Detach();
    AddPanel(false, {-90.5f, 200.25f});
    Draw();
    EXPECT_EQ(DifferingPixels(cached), 0);
}

TEST_F(RenderCacheTest, ChildrenShowOnlyInsideTheCachedView) {
    View& panel = AddPanel(true);
    View& spill = panel.Add<View>("spill");
    spill.SetSize({100, 100});
    spill.SetPosition({280, 0});
    spill.SetFill(kWhite);
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        Draw();
        EXPECT_TRUE(Near(At(spill, {-30, 0}), kWhite));
        EXPECT_TRUE(Near(At(spill, {30, 0}), kBackground));
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Render
