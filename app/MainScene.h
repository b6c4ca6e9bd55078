#pragma once

#include <cstdint>
#include <memory>

#include "ShownGame.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "presentation/screens/UIManager.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::App {

// The title and game screens on one stage: the screen controller, and the match once one is launched. A
// new match is always played in a new main scene.
class MainScene {
public:
    MainScene(const Platform::Resources& resources, Platform::Scheduler& scheduler,
              const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
              Presentation::ScreenServices services, Presentation::ScreenHooks hooks, std::uint64_t seed);
    ~MainScene();
    MainScene(const MainScene&) = delete;
    MainScene& operator=(const MainScene&) = delete;

    void Start() { mScreens->Start(); }
    Ui::Stage& Screen() { return mStage; }
    Presentation::UIManager& Screens() { return *mScreens; }
    // The running match, if one was launched.
    ShownGame* Match() { return mMatch.get(); }
    // A match started from the command line or by a tool, as the participant-count screen would.
    Platform::Status Launch(Game::GameMode mode, int seats, bool computerPlaysEverySeat = false);
    const Platform::Status& LaunchStatus() const { return mLaunchStatus; }

private:
    const Platform::Resources* mResources;
    Platform::Scheduler* mScheduler;
    // Where the matches of this scene are heard; null keeps them silent.
    AudioPort* mAudio;
    std::uint64_t mSeed;
    Ui::Stage mStage;
    std::unique_ptr<Presentation::UIManager> mScreens;
    std::unique_ptr<ShownGame> mMatch;
    Platform::Status mLaunchStatus = Platform::Status::Ok();
};

}  // namespace Qel::Kestrav::Vantora::App
