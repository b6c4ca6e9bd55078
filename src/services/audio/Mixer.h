#pragma once

#include <array>
#include <cstddef>
#include <filesystem>

#include "platform/Result.h"
#include "ports/AudioPort.h"

namespace Qel::Kestrav::Vantora::Services {

inline constexpr std::size_t kClipCount = static_cast<std::size_t>(Sound::ChatReceived) + 1;

// Every effect clip of the catalogue, in its order.
constexpr std::array<Sound, kClipCount> AllSounds() {
    std::array<Sound, kClipCount> sounds{};
    for (std::size_t index = 0; index < kClipCount; ++index) {
        sounds[index] = static_cast<Sound>(index);
    }
    return sounds;
}

// What the audio manager asks of a sound library: one source per effect clip and one looping music track.
// The SDL adapter plays them; tests use a recording one.
class Mixer {
public:
    virtual ~Mixer() = default;

    // A clip that failed to load stays silent; the others still play.
    virtual Platform::Status LoadEffect(Sound sound, const std::filesystem::path& file) = 0;
    virtual Platform::Status LoadMusic(const std::filesystem::path& file) = 0;
    // Plays the clip from its start on its own source; a play of the same clip still sounding is cut short,
    // other clips are not touched.
    virtual void PlayEffect(Sound sound) = 0;
    // From the start, looping until stopped.
    virtual void StartMusic() = 0;
    virtual void StopMusic() = 0;
};

}  // namespace Qel::Kestrav::Vantora::Services
