/*
 * Builds a bar of controls along the bottom of the canvas and binds them to a replay driver that
 * can be swapped at run time. Taps and slider moves go to the attached driver; the driver's change
 * callback runs Refresh, which reads the state back and writes it to the labels, the slider and
 * the play caption. The handlers hold this object's address and test the driver pointer when they
 * run, so they do nothing before Attach. The root starts hidden and is shown by the caller through
 * Root().
 */
#include "presentation/screens/ReplayScreen.h"

#include <cmath>

#include "presentation/screens/ScreenCard.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kMargin = 40;
constexpr float kSideMargin = 16;
constexpr float kButtonHeight = 120;
constexpr float kButtonGap = 12;

}  // namespace

ReplayScreen::ReplayScreen(Ui::View& parent, const Palette& palette, Ui::TapHandler close) {
    const Ui::Vec2 canvas = parent.Size();
    mRoot = &parent.Add<Ui::View>("replayScreen");
    mRoot->SetSize(canvas);
    mRoot->SetShown(false);
    // Nothing of the match itself may be touched while it is replayed.
    Ui::View& cover = mRoot->Add<Ui::View>("cover");
    cover.SetSize(canvas);
    cover.SetBlocksInput(true);

    const float width = canvas.x - 2 * kSideMargin;
    Ui::View& bar = mRoot->Add<Ui::View>("bar");
    bar.SetSize({width, kBarHeight});
    // Positions are measured from the parent's centre with y growing downward. Half the bar's
    // height is taken off as well as the margin, so the bar's lower edge ends 40 above the
    // canvas's lower edge.
    bar.SetPosition({0, canvas.y / 2 - kMargin - kBarHeight / 2});
    bar.SetFill(palette.mTileFace);
    bar.SetCornerRadius(44);
    bar.SetOutline(palette.mAccent, 6);
    bar.SetBlocksInput(true);
    const float inner = width - 2 * kMargin;
    mPosition = &bar.Add<Ui::Label>("position");
    mPosition->SetSize({inner, 60});
    mPosition->SetPosition({0, -kBarHeight / 2 + 60});
    mPosition->SetFontSize(42);
    mPosition->SetBold(true);
    mPosition->SetColor(palette.mText);
    mSlider = &bar.Add<Ui::Slider>("callSlider");
    mSlider->SetSize({inner, 90});
    mSlider->SetPosition({0, -kBarHeight / 2 + 150});
    mSlider->SetOnChanged([this](float value) {
        if (mDriver != nullptr) {
            // The slider gives a float, so it is rounded to the nearest whole call: 12.6 seeks to
            // 13, where a plain cast would cut it to 12.
            mDriver->Seek(static_cast<std::size_t>(std::lround(value)));
        }
    });
    mStatus = &bar.Add<Ui::Label>("status");
    mStatus->SetSize({inner, 44});
    mStatus->SetPosition({0, -kBarHeight / 2 + 222});
    mStatus->SetFontSize(32);
    mStatus->SetColor(palette.mText);
    mStatus->SetOverflow(Ui::Label::Overflow::Shrink);

    mButtonsWidth = inner;
    // Buttons join mButtons in the order of these calls, and ArrangeButtons lays them out from
    // left to right in that order. The full inner width given here is provisional, as
    // ArrangeButtons divides it later.
    const auto button = [&](const char* name, const char* caption, bool primary, Ui::TapHandler tap) {
        Ui::Button& made = ScreenCard::MakeButton(bar, name, caption, {inner, kButtonHeight}, palette,
                                                  primary, std::move(tap));
        if (auto* label = dynamic_cast<Ui::Label*>(made.Find("caption"))) {
            label->SetFontSize(38);
            label->SetOverflow(Ui::Label::Overflow::Shrink);
        }
        if (!primary) {
            made.SetOutline(palette.mAccent, 4);
        }
        mButtons.push_back(&made);
        return &made;
    };
    button("close", "CLOSE", false, std::move(close));
    button("step", "STEP", false, [this] {
        if (mDriver != nullptr) {
            mDriver->Step();
        }
    });
    mPlay = button("play", "PLAY", true, [this] {
        if (mDriver != nullptr) {
            mDriver->SetPlaying(!mDriver->IsPlaying());
        }
    });
    button("faster", "FASTER", false, [this] {
        if (mDriver != nullptr) {
            mDriver->Faster();
        }
    });
    mExport = button("export", "EXPORT", false, [this] {
        if (mDriver == nullptr) {
            return;
        }
        const Platform::Result<std::filesystem::path> written = mDriver->Export();
        // The result is tested first, because it holds a path on success and a message on failure.
        mStatus->SetText(written ? "Exported to " + written.Value().string()
                                 : "Not exported: " + written.Message());
    });
    ArrangeButtons();
}

// The old driver is called here to drop its callback, so it must still be alive: detach with
// Attach(nullptr) before destroying a driver.
void ReplayScreen::Attach(ReplayDriver* driver) {
    if (mDriver != nullptr) {
        mDriver->SetOnChanged({});
    }
    mDriver = driver;
    // Clears the outcome of an export made with the previous driver.
    mStatus->SetText("");
    if (mDriver != nullptr) {
        mDriver->SetOnChanged([this] { Refresh(); });
        mExport->SetShown(mDriver->CanExport());
    }
    // Has to follow the change to the export button, since the widths depend on how many buttons
    // are shown.
    ArrangeButtons();
    Refresh();
}

void ReplayScreen::ArrangeButtons() {
    std::vector<Ui::Button*> shown;
    for (Ui::Button* button : mButtons) {
        if (button->IsShown()) {
            shown.push_back(button);
        }
    }
    const float count = static_cast<float>(shown.size());
    // The gaps are taken off before dividing. With an inner width of 968, five buttons get (968 -
    // 48) / 5 = 184 each, and four get (968 - 36) / 4 = 233. At least one button must be shown, or
    // this divides by zero.
    const float width = (mButtonsWidth - kButtonGap * (count - 1)) / count;
    const float y = kBarHeight / 2 - kMargin / 2 - kButtonHeight / 2;
    for (std::size_t k = 0; k < shown.size(); ++k) {
        shown[k]->SetSize({width, kButtonHeight});
        shown[k]->SetPosition(
            {-mButtonsWidth / 2 + width / 2 + static_cast<float>(k) * (width + kButtonGap), y});
        if (Ui::View* caption = shown[k]->Find("caption")) {
            caption->SetSize({width - 20, kButtonHeight - 20});
        }
    }
}

void ReplayScreen::Refresh() {
    if (mDriver == nullptr) {
        return;
    }
    const std::size_t shown = mDriver->CallsShown();
    const std::size_t count = mDriver->CallCount();
    mPosition->SetText("Move " + std::to_string(shown) + " of " + std::to_string(count) + "   \xC2\xB7   " +
                       std::to_string(mDriver->Pace()) + "x");
    // The range is set before the value, so that the position lies within the new match's range
    // when it is applied.
    mSlider->SetRange(0, static_cast<float>(count));
    mSlider->SetValue(static_cast<float>(shown));
    ScreenCard::SetCaption(*mPlay, mDriver->IsPlaying() ? "PAUSE" : "PLAY");
}

}  // namespace Qel::Kestrav::Vantora::Presentation
