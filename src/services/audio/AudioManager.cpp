/*
 * Loads the sound clips into a mixer and passes effect and music requests on to it as two switches
 * allow. Creation loads the clips first, then reads both switches from the preference store and
 * brings the music in line with its switch. A toggle flips the flag, stores it and hands both
 * flags to the settings handler, so that handler gets the same pair the playing code goes by.
 */
#include "services/audio/AudioManager.h"

#include <string>
#include <utility>

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

void Log(std::string_view message) {
    Platform::DebugLog::Write(Platform::LogCategory::Features, message);
}

}  // namespace

Platform::Result<std::unique_ptr<AudioManager>> AudioManager::Create(
    Mixer& mixer, Platform::PreferenceStore& store, const std::filesystem::path& soundFolder) {
    if (mInstance != nullptr) {
        return Platform::Status::Error("an audio manager exists already; there is one per process");
    }
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<AudioManager> manager(new AudioManager(mixer, store));
    manager->LoadClips(soundFolder);
    manager->mBGFlag = ReadsAsOn(store.GetString(kMusicKey));
    manager->mSFXFlag = ReadsAsOn(store.GetString(kEffectsKey));
    // Must follow LoadClips, since it may start the music at once. The source begins disabled, so
    // a switch that is off makes no mixer call here.
    manager->EnableMusicSource(manager->mBGFlag);
    manager->mSettings.SetAudioStatus(manager->mBGFlag, manager->mSFXFlag);
    mInstance = manager.get();
    return manager;
}

AudioManager::AudioManager(Mixer& mixer, Platform::PreferenceStore& store) : mMixer(&mixer), mStore(&store) {}

AudioManager::~AudioManager() {
    if (mMusicSourceEnabled) {
        mMixer->StopMusic();
    }
    if (mInstance == this) {
        mInstance = nullptr;
    }
}

std::filesystem::path AudioManager::ClipFile(const std::filesystem::path& soundFolder, Sound sound) {
    return soundFolder / (std::string(NameOf(sound)) + std::string(kSoundExtension));
}

void AudioManager::LoadClips(const std::filesystem::path& soundFolder) {
    std::string problems;
    // Gathers failures instead of stopping at the first, so one bad clip does not keep the rest
    // from loading. Two failures read "first; second".
    const auto note = [&problems](const Platform::Status& loaded) {
        if (!loaded) {
            problems += (problems.empty() ? "" : "; ") + loaded.Message();
        }
    };
    for (Sound sound : AllSounds()) {
        note(mMixer->LoadEffect(sound, ClipFile(soundFolder, sound)));
    }
    note(mMixer->LoadMusic(soundFolder / (std::string(kMusicName) + std::string(kSoundExtension))));
    // Failed clips do not fail Create; they are only logged and kept in the load status.
    if (!problems.empty()) {
        mLoadStatus = Platform::Status::Error("sounds that will stay silent: " + problems);
        Log(mLoadStatus.Message());
    }
}

void AudioManager::Play(Sound sound) {
    if (mSFXFlag) {
        mMixer->PlayEffect(sound);
    }
}

void AudioManager::PlayBG() {
    if (mMusicSourceEnabled) {
        mMixer->StartMusic();
    }
}

void AudioManager::OnToggleMusic() {
    mBGFlag = !mBGFlag;
    EnableMusicSource(mBGFlag);
    Save(kMusicKey, mBGFlag);
    mSettings.SetAudioStatus(mBGFlag, mSFXFlag);
}

void AudioManager::OnToggleSFX() {
    mSFXFlag = !mSFXFlag;
    Save(kEffectsKey, mSFXFlag);
    mSettings.SetAudioStatus(mBGFlag, mSFXFlag);
}

// An enabled music source plays from the start and loops; a disabled one is silent.
void AudioManager::EnableMusicSource(bool enabled) {
    // Without this check, enabling a source that is already on would start the music over.
    if (enabled == mMusicSourceEnabled) {
        return;
    }
    mMusicSourceEnabled = enabled;
    if (enabled) {
        mMixer->StartMusic();
    } else {
        mMixer->StopMusic();
    }
}

// The switch stays as toggled for this run even when it cannot be kept.
void AudioManager::Save(std::string_view key, bool on) {
    // The spelling matters: ReadsAsOn compares with "True" exactly, so "true" would read back as
    // off.
    if (Platform::Status saved = mStore->SetString(key, on ? "True" : "False"); !saved) {
        Log("the sound switch " + std::string(key) + " is not kept: " + saved.Message());
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
