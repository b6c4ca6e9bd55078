/*
 * Joins a game scene to a board presenter so that a match with the computer in every seat can be
 * drawn on a stage. The presenter is built first because the scene takes its ports, and it is
 * attached once the scene's manager exists. Launch only passes the seat count to that manager and
 * returns its status.
 */
#include "WatchedGame.h"

#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora::App {

WatchedGame::WatchedGame(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                         const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
                         std::uint64_t seed, int seats)
    : mStage(scheduler, metrics), mRecord(scheduler), mSeats(seats) {
    mStage.SetWindowSize(windowWidth, windowHeight);
    mPresenter = std::make_unique<Presentation::BoardPresenter>(mStage, mRecord, VantoraConstants::Skin);
    GameSettings settings;
    settings.mSeed = seed;
    settings.mComputerPlaysEverySeat = true;
    mScene = std::make_unique<GameScene>(resources, scheduler, mPresenter->AsPorts(), settings);
    mPresenter->Attach(mScene->Manager());
}

// The scene goes before the presenter it draws on, so no rule reaches a view that is gone.
WatchedGame::~WatchedGame() {
    mScene.reset();
    mPresenter.reset();
}

Platform::Status WatchedGame::Launch() {
    return mScene->Manager().LaunchSingleplayerGame(mSeats);
}

}  // namespace Qel::Kestrav::Vantora::App
