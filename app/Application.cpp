/*
 * Runs the game as a succession of scenes on one scheduler. Start builds the first main scene; a
 * reload then goes in steps: the loading scene takes the window at once, the old main scene goes
 * at the end of the frame, and its successor is built after a short delay. Screen follows
 * mLoading, so the window switches over as soon as that pointer is set or cleared.
 */
#include "Application.h"

namespace Qel::Kestrav::Vantora::App {

Application::Application(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                         const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
                         Presentation::ScreenServices services, Presentation::ScreenHooks hooks,
                         std::uint64_t seed, OnlineSettings online)
    : mResources(&resources),
      mScheduler(&scheduler),
      mMetrics(&metrics),
      mWidth(windowWidth),
      mHeight(windowHeight),
      mServices(std::move(services)),
      mHooks(std::move(hooks)),
      mSeed(seed),
      mOnline(std::move(online)) {
    mHooks.mReloadMainScene = [this] { ReloadMainScene(); };
}

void Application::Start() {
    BuildMain();
}

void Application::BuildMain() {
    // Each match gets its own seed from the first, so that a tool's run stays repeatable.
    mMain = std::make_unique<MainScene>(*mResources, *mScheduler, *mMetrics, mWidth, mHeight, mServices,
                                        mHooks, mSeed + static_cast<std::uint64_t>(mScenesBuilt), mOnline);
    ++mScenesBuilt;
    mMain->Start();
}

Ui::Stage& Application::Screen() {
    return mLoading != nullptr ? mLoading->Screen() : mMain->Screen();
}

void Application::SetWindowSize(int width, int height) {
    mWidth = width;
    mHeight = height;
    // Only the stage on show is told; a main scene built later gets the stored size from
    // BuildMain.
    Screen().SetWindowSize(width, height);
}

void Application::ReloadMainScene() {
    // A second request during a reload is dropped, or two scenes would be built.
    if (mReloading) {
        return;
    }
    mReloading = true;
    mLoading = std::make_unique<LoadingScene>(*mScheduler, *mMetrics, mWidth, mHeight);
    // The tap that asked for this is still running inside the old scene.
    mScheduler->AtEndOfFrame([this] {
        mMain.reset();
        mScheduler->After(kLoadingSeconds, [this] {
            BuildMain();
            // Cleared after BuildMain, because Screen falls back to mMain, which is null until
            // then.
            mLoading.reset();
            mReloading = false;
        });
    });
}

}  // namespace Qel::Kestrav::Vantora::App
