/*
 * Draws pictures through the SDL renderer and checks single pixels of the result, then tests the
 * cache that keeps scaled and turned copies. Two generated PNG files, one half red and half blue,
 * the other plain white, are written before the renderer starts and are then requested by file
 * name without extension. Several tests draw two frames and expect the same pixels from both,
 * because a copy can take over on the second frame of an unchanged size and angle. Sample points
 * are offsets from a view's centre.
 */
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "platform/DebugLog.h"
#include "render/RenderFixture.h"
#include "ui/EffectClip.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Render {
namespace {

using Ui::Color;
using Ui::Vec2;

constexpr Color kLeft{230, 40, 40, 255};
constexpr Color kRight{40, 80, 230, 255};
constexpr Color kWhite{255, 255, 255, 255};

// Fills the two halves separately and saves them as a PNG. It returns void because the ASSERT
// macros need that, so a failure is recorded and ends this helper, but the caller carries on.
// Widths must be even: 64 gives two fills of 32 that meet in the middle.
void WritePicture(const std::filesystem::path& path, int width, int height, Color left, Color right) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_Rect half{0, 0, width / 2, height};
    SDL_FillRect(surface, &half, SDL_MapRGBA(surface->format, left.r, left.g, left.b, left.a));
    half.x = width / 2;
    SDL_FillRect(surface, &half, SDL_MapRGBA(surface->format, right.r, right.g, right.b, right.a));
    ASSERT_EQ(IMG_SavePNG(surface, path.string().c_str()), 0) << IMG_GetError();
    SDL_FreeSurface(surface);
}

// Made before the renderer, which is given its folder.
struct PictureData {
    PictureData() {
        // IMG_SavePNG does not create folders, so the directory has to exist before the first
        // picture is written.
        std::filesystem::create_directories(mData.Path() / "pictures");
        WritePicture(mData.Path() / "pictures" / "split.png", 64, 32, kLeft, kRight);
        WritePicture(mData.Path() / "pictures" / "white.png", 16, 16, kWhite, kWhite);
    }
    ScratchFolder mData;
};

// Bases are constructed in the order listed, so PictureData has to stay first: its folder and both
// files must exist by the time RenderFixture is handed the path.
class RenderPictureTest : protected PictureData, public RenderFixture {
protected:
    RenderPictureTest() : RenderFixture(mData.Path(), false) {}

    Ui::Image& AddImage(const std::string& picture, Vec2 size) {
        auto& image = Root().Add<Ui::Image>("Picture", picture);
        image.SetSize(size);
        return image;
    }
};

TEST_F(RenderPictureTest, PictureTurnsWithItsView) {
    for (const float degrees : {0.0f, 90.0f, 180.0f, 270.0f, 30.0f, -135.0f}) {
        SCOPED_TRACE(degrees);
        Ui::Image& image = AddImage("split", {400, 200});
        image.SetPosition({50, 100});
        image.SetRotation(degrees);
        // The second frame may draw from a copy made to measure.
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            Draw();
            // The view is 400 by 200, so its edges lie 200 and 100 from the centre. The first four
            // points are inside, two of them 30 short of a corner, and the last two are 30 and 40
            // past an edge.
            EXPECT_TRUE(Near(At(image, {-100, 0}), kLeft, 8));
            EXPECT_TRUE(Near(At(image, {-170, -70}), kLeft, 8));
            EXPECT_TRUE(Near(At(image, {100, 0}), kRight, 8));
            EXPECT_TRUE(Near(At(image, {170, 70}), kRight, 8));
            EXPECT_TRUE(Near(At(image, {0, 130}), kBackground));
            EXPECT_TRUE(Near(At(image, {240, 0}), kBackground));
        }
        // Taking the view out of the tree keeps this picture from showing up under the next
        // angle's samples.
        image.Detach();
    }
}

TEST_F(RenderPictureTest, PreservedAspectLeavesBandsAndStretchFillsTheView) {
    for (const bool preserve : {true, false}) {
        SCOPED_TRACE(preserve);
        Ui::Image& image = AddImage("split", {700, 700});
        image.SetPreserveAspect(preserve);
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            Draw();
            // A 64 by 32 picture kept in proportion inside 700 by 700 becomes 700 by 350, so it
            // reaches only 175 above and below the centre. The points 280 away then lie in the
            // empty bands, but inside the picture once it is stretched.
            EXPECT_TRUE(Near(At(image, {-175, 0}), kLeft, 8));
            EXPECT_TRUE(Near(At(image, {-175, 280}), preserve ? kBackground : kLeft, 8));
            EXPECT_TRUE(Near(At(image, {175, -280}), preserve ? kBackground : kRight, 8));
        }
        image.Detach();
    }
}

TEST_F(RenderPictureTest, TintAndOpacityMultiplyThePicture) {
    for (const float degrees : {0.0f, 30.0f}) {
        SCOPED_TRACE(degrees);
        Ui::Image& image = AddImage("white", {300, 300});
        image.SetTint(Color{255, 128, 0, 255});
        image.SetOpacity(0.5f);
        image.SetRotation(degrees);
        // White times the tint is the tint itself, and opacity 0.5 averages that with the
        // background. The sums are done in int, so they may pass 255 before being halved and cast
        // back.
        const Color expected{static_cast<std::uint8_t>((255 + kBackground.r) / 2),
                             static_cast<std::uint8_t>((128 + kBackground.g) / 2),
                             static_cast<std::uint8_t>((0 + kBackground.b) / 2), 255};
        for (int frame = 0; frame < 2; ++frame) {
            SCOPED_TRACE(frame);
            Draw();
            EXPECT_TRUE(Near(At(image, {0, 0}), expected, 4));
        }
        image.Detach();
    }
}

TEST_F(RenderPictureTest, CopiesToMeasureAreMadeOnlyForPicturesThatStayPut) {
    PictureCache& pictures = mRenderer->Pictures();
    const Picture* split = pictures.Get("split");
    ASSERT_NE(split, nullptr);
    for (int frame = 0; frame < 4; ++frame) {
        // The width goes from 100 to 101, 102 and 103, so no request repeats the one before it and
        // no copy is made.
        pictures.BeginFrame();
        EXPECT_EQ(pictures.Fitted(*split, 100 + frame, 50, 30).texture, nullptr);
    }
    EXPECT_EQ(pictures.FittedBytes(), 0u);

    // Width 100 was last asked for several frames ago, which does not count as staying put, so the
    // first request here still gets no texture. The same request on the very next frame gets one.
    pictures.BeginFrame();
    EXPECT_EQ(pictures.Fitted(*split, 100, 50, 30).texture, nullptr);
    pictures.BeginFrame();
    const FittedPicture made = pictures.Fitted(*split, 100, 50, 30);
    ASSERT_NE(made.texture, nullptr);
    // The bounding box of 100 x 50 turned by 30 degrees.
    EXPECT_NEAR(made.width, 112, 2);
    // The height is 100 sin 30 + 50 cos 30, about 93.3, and the width above is 100 cos 30 + 50 sin
    // 30, about 111.6.
    EXPECT_NEAR(made.height, 94, 2);
    EXPECT_EQ(pictures.FittedBytes(), static_cast<std::size_t>(made.width * made.height * 4));
}

TEST_F(RenderPictureTest, MissingPictureDrawsNothingAndIsLoggedOnce) {
    std::vector<std::string> messages;
    Platform::DebugLog::SetEnabled(Platform::LogCategory::Interface, true);
    Platform::DebugLog::SetSink([&](Platform::LogCategory category, std::string_view message) {
        if (category == Platform::LogCategory::Interface) {
            messages.emplace_back(message);
        }
    });
    constexpr Color kUnder{20, 160, 90, 255};
    Root().SetFill(kUnder);
    Ui::Image& image = AddImage("no_such_picture", {300, 300});
    // Two frames are drawn so that a message per frame would show up as a count of two.
    Draw();
    Draw();
    // The sink holds a reference to the local vector, so it is removed before that vector goes out
    // of scope.
    Platform::DebugLog::SetSink({});
    Platform::DebugLog::RestoreDefaults();

    EXPECT_TRUE(Near(At(image, {0, 0}), kUnder));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("no_such_picture"), std::string::npos) << messages[0];
}

// Gets real PNG bytes by writing a file and reading it back. Binary mode keeps line-end
// translation from altering them on platforms that do it.
std::vector<std::uint8_t> EncodedPicture(Color colour) {
    const ScratchFolder folder;
    WritePicture(folder.Path() / "p.png", 16, 16, colour, colour);
    std::ifstream file(folder.Path() / "p.png", std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A downloaded picture is drawn from its bytes, before any file of its name, and again when replaced.
TEST_F(RenderPictureTest, SuppliedPictureIsDrawnFromItsBytesAndReplacedWhenSuppliedAgain) {
    Ui::Image& image = AddImage("white", {300, 300});
    mStage->SupplyPicture("white", EncodedPicture(kLeft));
    Draw();
    EXPECT_TRUE(Near(At(image, {0, 0}), kLeft));
    // The first picture has already been drawn under this name, so blue appears only if whatever
    // was kept from it is given up.
    mStage->SupplyPicture("white", EncodedPicture(kRight));
    Draw();
    EXPECT_TRUE(Near(At(image, {0, 0}), kRight));
}

TEST_F(RenderPictureTest, EffectClipDrawsItsCurrentFrameOnlyWhilePlaying) {
    auto& clip = Root().Add<Ui::EffectClip>("Sparkle");
    clip.SetSize({300, 300});
    clip.SetFrames({"split", "white"}, 0.1);
    Draw();
    EXPECT_TRUE(Near(At(clip, {-100, 0}), kBackground));
    clip.Play();
    Draw();
    EXPECT_TRUE(Near(At(clip, {-100, 0}), kLeft, 8));
    // Steps the scheduler by hand until the second frame is current. RunNext returning false ends
    // the loop when nothing is left to run, and the assertion below then reports it.
    while (clip.CurrentPicture() != "white" && mScheduler.RunNext()) {
    }
    ASSERT_EQ(clip.CurrentPicture(), "white");
    Draw();
    EXPECT_TRUE(Near(At(clip, {-100, 0}), kWhite, 8));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Render
