#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/PreferenceStore.h"
#include "platform/Result.h"
#include "ports/AudioPort.h"
#include "ports/SoundSwitches.h"
#include "services/audio/Mixer.h"
#include "services/audio/SettingsHandler.h"

namespace Qel::Kestrav::Vantora::Services {

// The sounds' files: the browser's copy of the data carries them as Ogg Vorbis, a fraction of the download.
#ifdef __EMSCRIPTEN__
inline constexpr std::string_view kSoundExtension = ".ogg";
#else
inline constexpr std::string_view kSoundExtension = ".wav";
#endif

// The background music and the sound effects, with the two switches the settings screens toggle. One per
// process, outliving every game scene; the mixer and the preference store belong to the caller and outlive
// it.
class AudioManager final : public AudioPort, public SoundSwitches {
public:
    // Saved as "True" or "False"; "True", an absent key or an empty value reads as on, anything else as off.
    static constexpr std::string_view kMusicKey = "BGMusic";
    static constexpr std::string_view kEffectsKey = "SfxMusic";
    static constexpr std::string_view kMusicName = "Music";
    // How a saved switch reads.
    static bool ReadsAsOn(std::string_view saved) { return saved.empty() || saved == "True"; }

    // Loads the clips ("<sound name>.wav" and Music.wav in soundFolder, .ogg in the browser), reads both
    // switches and starts the music when it is on. Refused while another audio manager exists.
    static Platform::Result<std::unique_ptr<AudioManager>> Create(Mixer& mixer,
                                                                  Platform::PreferenceStore& store,
                                                                  const std::filesystem::path& soundFolder);
    // The living audio manager, or none.
    static AudioManager* Instance() { return mInstance; }

    ~AudioManager() override;
    AudioManager(const AudioManager&) = delete;
    AudioManager& operator=(const AudioManager&) = delete;

    static std::filesystem::path ClipFile(const std::filesystem::path& soundFolder, Sound sound);

    // Which clips could not be loaded (they stay silent); Ok when all loaded.
    const Platform::Status& LoadStatus() const { return mLoadStatus; }

    // An effect, from its start, while effects are on.
    void Play(Sound sound) override;
    // Restarts the music while it is on.
    void PlayBG();

    bool IsMusicOn() const override { return mBGFlag; }
    bool AreEffectsOn() const override { return mSFXFlag; }
    void OnToggleMusic() override;
    // An effect already sounding plays to its end.
    void OnToggleSFX() override;
    void SetStatusListener(StatusChanged listener) override { mSettings.SetListener(std::move(listener)); }

    const SettingsHandler& Settings() const { return mSettings; }

private:
    AudioManager(Mixer& mixer, Platform::PreferenceStore& store);
    void LoadClips(const std::filesystem::path& soundFolder);
    void EnableMusicSource(bool enabled);
    void Save(std::string_view key, bool on);

    inline static AudioManager* mInstance = nullptr;

    Mixer* mMixer;
    Platform::PreferenceStore* mStore;
    SettingsHandler mSettings;
    bool mBGFlag = true;
    bool mSFXFlag = true;
    bool mMusicSourceEnabled = false;
    Platform::Status mLoadStatus = Platform::Status::Ok();
};

}  // namespace Qel::Kestrav::Vantora::Services
