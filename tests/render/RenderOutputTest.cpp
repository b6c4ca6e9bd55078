/*
 * Checks saving a drawn frame as PNG, both by reading the file back and comparing pixels with the
 * frame in memory, and by the error given for an unwritable path.
 */
#include <cstdint>
#include <cstring>

#include <SDL_image.h>
#include <gtest/gtest.h>

#include "render/RenderFixture.h"
#include "render/SavePng.h"

namespace Qel::Kestrav::Vantora::Render {
namespace {

using RenderOutputTest = RenderFixture;

TEST_F(RenderOutputTest, SavePngWritesWhatWasDrawn) {
    Ui::View& box = Root().Add<Ui::View>();
    // Covers the left half of the canvas, x from -540 to 0, which is window columns 0 to 107.
    // Column 10 therefore falls in the box and column 150 on the background.
    box.SetPosition({-270, 0});
    box.SetSize({540, 1920});
    box.SetFill(Ui::Color{200, 100, 50, 255});
    Draw();
    ScratchFolder folder;
    const std::string path = (folder.Path() / "frame.png").string();
    const Platform::Status saved = SavePng(mSdl, path);
    ASSERT_TRUE(saved.IsOk()) << saved.Message();

    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->w, kWidth);
    EXPECT_EQ(pixels->h, kHeight);
    for (const int x : {10, 150}) {
        std::uint32_t value = 0;
        // Rows are stepped by pitch, which may exceed width times 4.
        std::memcpy(&value, static_cast<const std::uint8_t*>(pixels->pixels) + 100 * pixels->pitch + x * 4,
                    4);
        // Tolerance 0, as PNG is lossless.
        EXPECT_TRUE(Near(Ui::Color::Hex(value & 0xFFFFFF), Pixel(x, 100), 0)) << x;
    }
    // Rules out two equally blank images matching.
    EXPECT_TRUE(Near(Pixel(10, 100), Ui::Color{200, 100, 50, 255}, 0));
    SDL_FreeSurface(pixels);
}

TEST_F(RenderOutputTest, SavePngNamesAPathItCannotWrite) {
    Draw();
    ScratchFolder folder;
    // The missing folder is never created.
    const std::string path = (folder.Path() / "missing" / "frame.png").string();
    const Platform::Status saved = SavePng(mSdl, path);
    EXPECT_FALSE(saved.IsOk());
    EXPECT_NE(saved.Message().find(path), std::string::npos) << saved.Message();
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Render
