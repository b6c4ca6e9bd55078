#pragma once

#include <cstdint>
#include <memory>

#include "LoadingScene.h"
#include "MainScene.h"

namespace Qel::Kestrav::Vantora::App {

// The scenes of the running game: the main scene, and the loading scene while the main scene is built
// again after a match.
class Application {
public:
    // Seconds the loading scene stays up between the old main scene and the new one: a few frames, so that
    // its spinner is seen turning.
    static constexpr double kLoadingSeconds = 0.05;

    // `hooks` gives quitting, sharing and opening addresses; the scenes are reloaded here.
    Application(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
                Presentation::ScreenServices services, Presentation::ScreenHooks hooks, std::uint64_t seed,
                OnlineSettings online = {});

    // Builds the first main scene.
    void Start();
    // What the window shows now.
    Ui::Stage& Screen();
    // Null while loading.
    MainScene* Main() { return mMain.get(); }
    bool IsLoading() const { return mLoading != nullptr; }
    const LoadingScene* Loading() const { return mLoading.get(); }
    int ScenesBuilt() const { return mScenesBuilt; }
    void SetWindowSize(int width, int height);
    // Drops the main scene at the end of this frame, shows the loading scene, then builds a new main scene.
    void ReloadMainScene();

private:
    void BuildMain();

    const Platform::Resources* mResources;
    Platform::Scheduler* mScheduler;
    const Ui::TextMetrics* mMetrics;
    int mWidth;
    int mHeight;
    Presentation::ScreenServices mServices;
    Presentation::ScreenHooks mHooks;
    std::uint64_t mSeed;
    OnlineSettings mOnline;
    int mScenesBuilt = 0;
    bool mReloading = false;
    std::unique_ptr<MainScene> mMain;
    std::unique_ptr<LoadingScene> mLoading;
};

}  // namespace Qel::Kestrav::Vantora::App
