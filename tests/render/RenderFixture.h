#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/Scheduler.h"
#include "render/SdlRenderer.h"
#include "ui/Stage.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Render {

// A software renderer on an RGB surface (no video driver needed) a fifth of the reference canvas in size,
// and a stage fitted to it. The game's fonts are loaded unless the data comes from elsewhere.
class RenderFixture : public ::testing::Test {
public:
    static constexpr int kWidth = 216;
    static constexpr int kHeight = 384;
    static constexpr Ui::Color kBackground{10, 20, 30, 255};

protected:
    RenderFixture() : RenderFixture(VANTORA_SOURCE_DATA_DIR) {}

    explicit RenderFixture(const std::filesystem::path& dataDirectory, bool loadFonts = true)
        : mLoadFonts(loadFonts) {
        mSurface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888);
        mSdl = mSurface ? SDL_CreateSoftwareRenderer(mSurface) : nullptr;
        mRenderer = std::make_unique<SdlRenderer>(mSdl, dataDirectory);
        mRenderer->SetBackground(kBackground);
        mStage = std::make_unique<Ui::Stage>(mScheduler, mRenderer->Metrics());
        mStage->SetWindowSize(kWidth, kHeight);
    }

    ~RenderFixture() override {
        mStage.reset();
        mRenderer.reset();
        if (mSdl) {
            SDL_DestroyRenderer(mSdl);
        }
        SDL_FreeSurface(mSurface);
    }

    void SetUp() override {
        ASSERT_NE(mSdl, nullptr) << SDL_GetError();
        if (mLoadFonts) {
            const Platform::Status loaded = mRenderer->Load();
            ASSERT_TRUE(loaded.IsOk()) << loaded.Message();
        }
    }

    Ui::View& Root() { return mStage->Root(); }

    // Draws the stage and reads the frame back.
    void Draw() {
        mRenderer->Draw(*mStage);
        mPixels.assign(static_cast<std::size_t>(kWidth) * kHeight, 0);
        ASSERT_EQ(SDL_RenderReadPixels(mSdl, nullptr, SDL_PIXELFORMAT_RGB888, mPixels.data(), kWidth * 4), 0)
            << SDL_GetError();
    }

    Ui::Color Pixel(int x, int y) const {
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) {
            ADD_FAILURE() << "pixel " << x << "," << y << " is off the window";
            return {};
        }
        const std::uint32_t value =
            mPixels[static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x)];
        return Ui::Color::Hex(value & 0xFFFFFF);
    }
    // The pixel under a point in a view's own units.
    Ui::Color At(const Ui::View& view, Ui::Vec2 local) const {
        const Ui::Vec2 window = mStage->CanvasToWindow(view.WorldTransform().Apply(local));
        return Pixel(static_cast<int>(window.x), static_cast<int>(window.y));
    }
    // Where a window pixel's centre lies in a view's own units.
    Ui::Vec2 LocalOf(const Ui::View& view, int x, int y) const {
        const Ui::Vec2 canvas =
            mStage->WindowToCanvas({static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
        return view.WorldTransform().Inverse().Apply(canvas);
    }

    bool mLoadFonts;
    Platform::Scheduler mScheduler;
    SDL_Surface* mSurface = nullptr;
    SDL_Renderer* mSdl = nullptr;
    std::unique_ptr<SdlRenderer> mRenderer;
    std::unique_ptr<Ui::Stage> mStage;
    std::vector<std::uint32_t> mPixels;
};

// Channel by channel within tolerance; alpha is ignored (the frame is opaque).
inline ::testing::AssertionResult Near(Ui::Color actual, Ui::Color expected, int tolerance = 3) {
    const auto off = [&](std::uint8_t a, std::uint8_t b) { return std::abs(int{a} - int{b}) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b)) {
        return ::testing::AssertionFailure()
               << "got " << int{actual.r} << "," << int{actual.g} << "," << int{actual.b} << " want "
               << int{expected.r} << "," << int{expected.g} << "," << int{expected.b};
    }
    return ::testing::AssertionSuccess();
}

// What alpha blending of color over what is below gives.
inline Ui::Color Over(Ui::Color color, float alpha, Ui::Color below = RenderFixture::kBackground) {
    const auto mix = [&](std::uint8_t top, std::uint8_t bottom) {
        return static_cast<std::uint8_t>(static_cast<float>(bottom) +
                                         (static_cast<float>(top) - bottom) * alpha + 0.5f);
    };
    return {mix(color.r, below.r), mix(color.g, below.g), mix(color.b, below.b), 255};
}

// A folder of its own under the system's temporary one, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder() {
        static int made = 0;
        mPath = std::filesystem::temp_directory_path() /
                ("vantora-render-" + std::to_string(static_cast<long>(::getpid())) + "-" +
                 std::to_string(++made));
        std::filesystem::remove_all(mPath);
        std::filesystem::create_directories(mPath);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(mPath, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

}  // namespace Qel::Kestrav::Vantora::Render
