/*
 * Adds a music row and an effects row to a parent view, keeps pointers to their icons and texts,
 * and lets Set swap picture and wording when a switch changes.
 */
#include "presentation/screens/SoundStatus.h"

#include <string>

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kRowHeight = 52;
constexpr float kIconSize = 44;

}  // namespace

SoundStatus::SoundStatus(Ui::View& parent, Ui::Vec2 centre, float width, Ui::Color colour) {
    const auto row = [&](const char* iconName, const char* textName, float y, Ui::Image*& icon,
                         Ui::Label*& text) {
        icon = &parent.Add<Ui::Image>(iconName, "");
        icon->SetSize({kIconSize, kIconSize});
        // With a width of 400 and centre 0 the icon centre is -200 + 22 + 20 = -158 and the text
        // spans -116 to 190, which leaves 20 before the icon, 20 between the two and 10 after.
        icon->SetPosition({centre.x - width / 2 + kIconSize / 2 + 20, centre.y + y});
        icon->SetTint(colour);
        text = &parent.Add<Ui::Label>(textName);
        text->SetSize({width - kIconSize - 50, kRowHeight - 4});
        text->SetPosition({centre.x + (kIconSize + 30) / 2, centre.y + y});
        text->SetFontSize(34);
        text->SetColor(colour);
    };
    row("musicIcon", "musicStatus", -kRowHeight / 2, mMusicIcon, mMusicText);
    row("effectsIcon", "effectsStatus", kRowHeight / 2, mEffectsIcon, mEffectsText);
    // Set writes through all four pointers, so both rows must exist first.
    Set(true, true);
}

void SoundStatus::Set(bool musicOn, bool effectsOn) {
    mMusicIcon->SetPicture(musicOn ? "icon_music_on" : "icon_music_off");
    mMusicText->SetText(std::string("Music ") + (musicOn ? "ON" : "OFF"));
    mEffectsIcon->SetPicture(effectsOn ? "icon_effects_on" : "icon_effects_off");
    mEffectsText->SetText(std::string("Effects ") + (effectsOn ? "ON" : "OFF"));
}

}  // namespace Qel::Kestrav::Vantora::Presentation
