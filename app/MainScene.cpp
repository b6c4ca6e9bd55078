#include "MainScene.h"

#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::App {

MainScene::MainScene(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                     const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
                     Presentation::ScreenServices services, Presentation::ScreenHooks hooks,
                     std::uint64_t seed)
    : mResources(&resources),
      mScheduler(&scheduler),
      mAudio(services.mAudio),
      mSeed(seed),
      mStage(scheduler, metrics) {
    mStage.SetWindowSize(windowWidth, windowHeight);
    hooks.mLaunchGame = [this](Game::GameMode mode, int seats) { mLaunchStatus = Launch(mode, seats); };
    mScreens = std::make_unique<Presentation::UIManager>(mStage, VantoraConstants::Skin, std::move(services),
                                                         std::move(hooks));
}

// The match goes before the screens that it calls back, and both before the stage they stand on.
MainScene::~MainScene() {
    mMatch.reset();
    mScreens.reset();
}

Platform::Status MainScene::Launch(Game::GameMode mode, int seats, bool computerPlaysEverySeat) {
    if (mMatch != nullptr) {
        return Platform::Status::Error("a match is already running in this scene");
    }
    const PlayMode playMode = computerPlaysEverySeat                     ? PlayMode::Watch
                              : mode == Game::GameMode::LocalMultiplayer ? PlayMode::Local
                                                                         : PlayMode::Single;
    mMatch = std::make_unique<ShownGame>(mStage, *mResources, *mScheduler, mSeed, playMode, seats, mAudio);
    mMatch->Game().mPlayerProfile = mScreens->Profile();
    mScreens->StartGame(mMatch->Game(), mMatch->Presenter());
    return mMatch->Launch();
}

}  // namespace Qel::Kestrav::Vantora::App
