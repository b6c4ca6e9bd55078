/*
 * Builds the pair of sound buttons and draws them for a given on or off state. A tap only runs the
 * handler it was given; the look changes when the owner calls Set with the new state, which
 * restyles both buttons through Show and ShowState. ShowState is also usable alone on other
 * buttons, as it looks up their parts by name.
 */
#include "presentation/screens/SoundToggles.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kIconSize = 44;
constexpr float kInset = 18;

}  // namespace

SoundToggles::SoundToggles(Ui::View& parent, Ui::Vec2 centre, Ui::Vec2 size, float gap,
                           const Palette& palette, Wording wording, Ui::TapHandler toggleMusic,
                           Ui::TapHandler toggleEffects)
    : mPalette(&palette), mWording(wording) {
    // Half a button plus half the gap to each side. With a width of 180 and a gap of 16 the
    // centres stand 98 either side of the middle.
    const float offset = (size.x + gap) / 2;
    mMusic = Make(parent, "music", -offset, centre, size, std::move(toggleMusic));
    mEffects = Make(parent, "effects", offset, centre, size, std::move(toggleEffects));
    // Gives the icons and labels their first picture and text. The palette and wording are read
    // here, so they must be set beforehand.
    Set(true, true);
}

SoundToggles::Switch SoundToggles::Make(Ui::View& parent, const std::string& name, float x, Ui::Vec2 centre,
                                        Ui::Vec2 size, Ui::TapHandler onTap) {
    Switch made{};
    made.mButton = &parent.Add<Ui::Button>(name + "Switch");
    made.mButton->SetSize(size);
    made.mButton->SetPosition({centre.x + x, centre.y});
    made.mButton->SetCornerRadius(size.y / 2 - 12);
    made.mButton->SetOnTap(std::move(onTap));
    made.mIcon = &made.mButton->Add<Ui::Image>("icon", "");
    made.mIcon->SetSize({kIconSize, kIconSize});
    made.mIcon->SetPosition({-size.x / 2 + kInset + kIconSize / 2, 0});
    made.mText = &made.mButton->Add<Ui::Label>(name + "Status");
    // Leaves three insets: left of the icon, between icon and text, and right of the text. At a
    // width of 180 the label is 180 - 44 - 54 = 82 wide.
    made.mText->SetSize({size.x - kIconSize - 3 * kInset, size.y - 20});
    made.mText->SetPosition({(kIconSize + kInset) / 2, 0});
    made.mText->SetFontSize(40);
    made.mText->SetBold(true);
    made.mText->SetOverflow(Ui::Label::Overflow::Shrink);
    return made;
}

void SoundToggles::Set(bool musicOn, bool effectsOn) {
    Show(mMusic, "Music", "icon_music_on", "icon_music_off", musicOn);
    Show(mEffects, "Effects", "icon_effects_on", "icon_effects_off", effectsOn);
}

void SoundToggles::Show(Switch& shown, const char* word, const char* iconOn, const char* iconOff, bool on) {
    const std::string state = on ? "ON" : "OFF";
    shown.mText->SetText(mWording == Wording::StateOnly ? state : std::string(word) + " " + state);
    shown.mIcon->SetPicture(on ? iconOn : iconOff);
    ShowState(*shown.mButton, on, *mPalette);
    // The label is named "musicStatus" or "effectsStatus", not "caption", so ShowState does not
    // find it and its colour is set here.
    shown.mText->SetColor(on ? mPalette->mAccentText : mPalette->mPanelText);
}

void SoundToggles::ShowState(Ui::Button& button, bool on, const Palette& palette) {
    button.SetFill(on ? palette.mAccent : palette.mPanel);
    // Off, the button is outlined so that it still reads as a control on any background.
    button.SetOutline(palette.mAccent, on ? 0 : 4);
    const Ui::Color text = on ? palette.mAccentText : palette.mPanelText;
    if (auto* caption = dynamic_cast<Ui::Label*>(button.Find("caption"))) {
        caption->SetColor(text);
    }
    if (auto* icon = dynamic_cast<Ui::Image*>(button.Find("icon"))) {
        icon->SetTint(text);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
