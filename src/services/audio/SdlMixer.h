#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/Result.h"
#include "services/audio/Mixer.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace Qel::Kestrav::Vantora::Services {

// The mixer on SDL2_mixer: each effect clip has a channel of its own, the music is SDL_mixer's music track.
// Only one may be open at a time, since SDL_mixer has one output.
class SdlMixer final : public Mixer {
public:
    // Opens the sound device; without one, SDL's dummy driver, which plays into nothing; if even that
    // fails, nothing plays. Either fallback is said once in the debug log. Refused while another is open.
    static Platform::Result<std::unique_ptr<SdlMixer>> Open();
    ~SdlMixer() override;
    SdlMixer(const SdlMixer&) = delete;
    SdlMixer& operator=(const SdlMixer&) = delete;

    // False when nothing can play (no device, not even the dummy one).
    bool IsOpen() const { return mOpen; }
    // The audio driver in use ("dummy" when there is no sound device); empty when not open.
    const std::string& Driver() const { return mDriver; }
    // Whether the clip's channel is sounding now.
    bool IsPlaying(Sound sound) const;
    bool IsMusicPlaying() const;

    Platform::Status LoadEffect(Sound sound, const std::filesystem::path& file) override;
    Platform::Status LoadMusic(const std::filesystem::path& file) override;
    void PlayEffect(Sound sound) override;
    void StartMusic() override;
    void StopMusic() override;

private:
    SdlMixer() = default;
    bool TryOpen(std::string& problem);

    inline static bool mAnyOpen = false;

    bool mSubsystemStarted = false;
    bool mOpen = false;
    std::string mDriver;
    std::array<Mix_Chunk*, kClipCount> mChunks{};
    _Mix_Music* mMusic = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Services
