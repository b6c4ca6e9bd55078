#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "presentation/Palette.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// What the replay's controls drive: a recorded match shown on the board, call by call.
class ReplayDriver {
public:
    virtual ~ReplayDriver() = default;
    // The calls shown so far and in all.
    virtual std::size_t CallsShown() const = 0;
    virtual std::size_t CallCount() const = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetPlaying(bool playing) = 0;
    // How many times the normal pace it plays at; Faster goes to the next pace, after the fastest back to
    // the first.
    virtual int Pace() const = 0;
    virtual void Faster() = 0;
    // Shows the next call.
    virtual void Step() = 0;
    // Shows the match as it stood after that many calls.
    virtual void Seek(std::size_t calls) = 0;
    // Whether the replay can be written to a file for other programs; where it went.
    virtual bool CanExport() const = 0;
    virtual Platform::Result<std::filesystem::path> Export() = 0;
    // Runs whenever what the controls show has changed.
    virtual void SetOnChanged(std::function<void()> changed) = 0;
};

// The replay's controls over the board, which they keep from every tap: where the replay stands and a
// slider along its calls, then close, step, play or pause, faster and export.
class ReplayScreen {
public:
    static constexpr float kBarHeight = 400;

    ReplayScreen(Ui::View& parent, const Palette& palette, Ui::TapHandler close);

    // The controls drive `driver` from now on; none leaves them idle.
    void Attach(ReplayDriver* driver);
    void Refresh();
    Ui::View& Root() const { return *mRoot; }
    const Ui::Label& Position() const { return *mPosition; }
    const Ui::Label& Status() const { return *mStatus; }

private:
    // The buttons shown share the bar's width.
    void ArrangeButtons();

    Ui::View* mRoot;
    Ui::Label* mPosition = nullptr;
    Ui::Label* mStatus = nullptr;
    Ui::Slider* mSlider = nullptr;
    Ui::Button* mPlay = nullptr;
    Ui::Button* mExport = nullptr;
    std::vector<Ui::Button*> mButtons;
    float mButtonsWidth = 0;
    ReplayDriver* mDriver = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
