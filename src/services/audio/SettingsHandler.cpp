/*
 * Turns the two sound switches into the icons of four images and passes each status on to a single
 * listener, which is also told the current status when it is set.
 */
#include "services/audio/SettingsHandler.h"

#include <utility>

namespace Qel::Kestrav::Vantora::Services {

void SettingsHandler::SetAudioStatus(bool music, bool effects) {
    mMusic = music;
    mEffects = effects;
    const Icon musicIcon = music ? Icon::MusicOn : Icon::MusicOff;
    const Icon effectsIcon = effects ? Icon::EffectsOn : Icon::EffectsOff;
    mIcons[static_cast<std::size_t>(StatusImage::TitleScreenMusic)] = musicIcon;
    mIcons[static_cast<std::size_t>(StatusImage::PauseScreenMusic)] = musicIcon;
    mIcons[static_cast<std::size_t>(StatusImage::TitleScreenEffects)] = effectsIcon;
    mIcons[static_cast<std::size_t>(StatusImage::PauseScreenEffects)] = effectsIcon;
    // Called last, so a listener that reads the icons already finds the new ones.
    if (mListener) {
        mListener(mMusic, mEffects);
    }
}

void SettingsHandler::SetListener(SoundSwitches::StatusChanged listener) {
    mListener = std::move(listener);
    if (mListener) {
        mListener(mMusic, mEffects);
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
