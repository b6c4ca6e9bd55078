#pragma once

#include <array>
#include <cstddef>

#include "ports/SoundSwitches.h"

namespace Qel::Kestrav::Vantora::Services {

// What the four status images of the title and pause screens' settings show. The screens read the icons
// and listen for changes; the audio manager sets the status.
class SettingsHandler {
public:
    enum class Icon { MusicOn, MusicOff, EffectsOn, EffectsOff };
    enum class StatusImage { TitleScreenMusic, TitleScreenEffects, PauseScreenMusic, PauseScreenEffects };

    // Both music images show the music icon of `music`, both effects images that of `effects`.
    void SetAudioStatus(bool music, bool effects);

    Icon IconOf(StatusImage image) const { return mIcons[static_cast<std::size_t>(image)]; }
    bool IsMusicOn() const { return mMusic; }
    bool AreEffectsOn() const { return mEffects; }

    // Told the status at once and after every SetAudioStatus; an empty listener stops the telling.
    void SetListener(SoundSwitches::StatusChanged listener);

private:
    bool mMusic = true;
    bool mEffects = true;
    std::array<Icon, 4> mIcons = {Icon::MusicOn, Icon::EffectsOn, Icon::MusicOn, Icon::EffectsOn};
    SoundSwitches::StatusChanged mListener;
};

}  // namespace Qel::Kestrav::Vantora::Services
