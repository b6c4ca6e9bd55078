#pragma once

#include "platform/Scheduler.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::App {

// Shown while the main scene is built again: the skin's background and a spinner.
class LoadingScene {
public:
    static constexpr float kDegreesPerFrame = 4;

    LoadingScene(Platform::Scheduler& scheduler, const Ui::TextMetrics& metrics, int windowWidth,
                 int windowHeight);
    ~LoadingScene();
    LoadingScene(const LoadingScene&) = delete;
    LoadingScene& operator=(const LoadingScene&) = delete;

    Ui::Stage& Screen() { return mStage; }
    const Ui::View& Spinner() const { return *mSpinner; }

private:
    Ui::Stage mStage;
    Ui::View* mSpinner;
    Platform::CallHandle mTurning;
};

}  // namespace Qel::Kestrav::Vantora::App
