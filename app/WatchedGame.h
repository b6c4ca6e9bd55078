#pragma once

#include <cstdint>
#include <memory>

#include "headless/HeadlessView.h"
#include "platform/Resources.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "presentation/BoardPresenter.h"
#include "scene/GameScene.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::App {

// A game that the computer plays in every seat, shown on the board screen: the scene the window shows
// from the reveal to the end.
class WatchedGame {
public:
    WatchedGame(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                const Ui::TextMetrics& metrics, int windowWidth, int windowHeight, std::uint64_t seed,
                int seats = 4);
    ~WatchedGame();
    WatchedGame(const WatchedGame&) = delete;
    WatchedGame& operator=(const WatchedGame&) = delete;

    // Builds the board and starts the reveal.
    Platform::Status Launch();

    Ui::Stage& Screen() { return mStage; }
    GameManager& Game() { return mScene->Manager(); }
    Presentation::BoardPresenter& Presenter() { return *mPresenter; }
    const HeadlessView& Record() const { return mRecord; }

private:
    Ui::Stage mStage;
    HeadlessView mRecord;
    std::unique_ptr<Presentation::BoardPresenter> mPresenter;
    std::unique_ptr<GameScene> mScene;
    int mSeats;
};

}  // namespace Qel::Kestrav::Vantora::App
