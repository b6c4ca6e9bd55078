/*
 * Builds a stage with a backdrop, a ring of twelve fading dots and a line of text, and turns the
 * ring from a frame callback that lasts until the destructor.
 */
#include "LoadingScene.h"

#include <cmath>
#include <string>

#include "presentation/Palette.h"
#include "rules/VantoraConstants.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora::App {

LoadingScene::LoadingScene(Platform::Scheduler& scheduler, const Ui::TextMetrics& metrics, int windowWidth,
                           int windowHeight)
    : mStage(scheduler, metrics) {
    mStage.SetWindowSize(windowWidth, windowHeight);
    const Presentation::Palette palette = Presentation::Palette::ForSkin(VantoraConstants::Skin);
    Ui::View& backdrop = mStage.Root().Add<Ui::View>("loadingScreen");
    backdrop.SetSize(mStage.CanvasSize());
    backdrop.SetFill(palette.mBackground);
    mSpinner = &backdrop.Add<Ui::View>("spinner");
    mSpinner->SetSize({220, 220});
    constexpr int kDots = 12;
    for (int k = 0; k < kDots; ++k) {
        // The dots stand on a circle of radius 90: dot 0 at (0, -90), dot 3 at (90, 0). Alpha
        // climbs from 0.15 at dot 0 to about 0.93 at dot 11.
        const float angle = static_cast<float>(k) * 6.2831853f / kDots;
        Ui::View& dot = mSpinner->Add<Ui::View>("dot" + std::to_string(k));
        dot.SetSize({34, 34});
        dot.SetCornerRadius(17);
        dot.SetPosition({std::sin(angle) * 90.0f, -std::cos(angle) * 90.0f});
        dot.SetFill(palette.mAccent.WithAlpha(0.15f + 0.85f * static_cast<float>(k) / kDots));
    }
    Ui::Label& text = backdrop.Add<Ui::Label>("loadingText", "Loading...");
    text.SetSize({600, 80});
    text.SetPosition({0, 200});
    text.SetFontSize(48);
    text.SetBold(true);
    text.SetColor(palette.mPanelText);
    // The step is per frame, not per second: at 4 degrees a full turn takes 90 frames.
    mTurning = scheduler.EveryFrame(
        [this](double) { mSpinner->SetRotation(mSpinner->Rotation() + kDegreesPerFrame); });
}

LoadingScene::~LoadingScene() {
    // The callback captures this and turns mSpinner, so it must stop before the stage goes.
    mTurning.Cancel();
}

}  // namespace Qel::Kestrav::Vantora::App
