#pragma once

#include <functional>

namespace Qel::Kestrav::Vantora {

// The music and effects switches as the settings and pause screens see them. Toggles are kept across runs.
class SoundSwitches {
public:
    // Told the state of both switches whenever it may have changed, and once when set.
    using StatusChanged = std::function<void(bool musicOn, bool effectsOn)>;

    virtual ~SoundSwitches() = default;
    virtual bool IsMusicOn() const = 0;
    virtual bool AreEffectsOn() const = 0;
    virtual void OnToggleMusic() = 0;
    virtual void OnToggleSFX() = 0;
    virtual void SetStatusListener(StatusChanged listener) = 0;
};

}  // namespace Qel::Kestrav::Vantora
