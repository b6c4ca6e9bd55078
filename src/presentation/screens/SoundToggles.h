#pragma once

#include <string>

#include "presentation/Palette.h"
#include "ui/Button.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The music and effects switches as the title and pause screens show them: two buttons side by side, an icon
// and a word each, that switch the sound they name. A switch that is on is filled in the accent colour, one
// that is off in the panel colour, so the state reads without the word.
class SoundToggles {
public:
    // Each button is `size`; the pair stands centred on `centre` with `gap` between them. Buttons too narrow
    // for "Effects OFF" say only ON or OFF beside the icon that names the sound.
    enum class Wording { NameAndState, StateOnly };
    SoundToggles(Ui::View& parent, Ui::Vec2 centre, Ui::Vec2 size, float gap, const Palette& palette,
                 Wording wording, Ui::TapHandler toggleMusic, Ui::TapHandler toggleEffects);

    void Set(bool musicOn, bool effectsOn);

    // The look of an on or off switch, for any button with a "caption" label (and an "icon" if it has one).
    static void ShowState(Ui::Button& button, bool on, const Palette& palette);

private:
    struct Switch {
        Ui::Button* mButton;
        Ui::Image* mIcon;
        Ui::Label* mText;
    };
    Switch Make(Ui::View& parent, const std::string& name, float x, Ui::Vec2 centre, Ui::Vec2 size,
                Ui::TapHandler onTap);
    void Show(Switch& shown, const char* word, const char* iconOn, const char* iconOff, bool on);

    const Palette* mPalette;
    Wording mWording;
    Switch mMusic;
    Switch mEffects;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
