#pragma once

#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The music and effects switches as the title and pause screens show them: an icon and a word each, one
// above the other.
class SoundStatus {
public:
    SoundStatus(Ui::View& parent, Ui::Vec2 centre, float width, Ui::Color colour);

    void Set(bool musicOn, bool effectsOn);

private:
    Ui::Image* mMusicIcon;
    Ui::Label* mMusicText;
    Ui::Image* mEffectsIcon;
    Ui::Label* mEffectsText;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
