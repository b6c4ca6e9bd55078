#pragma once

#include "platform/PreferenceStore.h"
#include "ports/SoundSwitches.h"
#include "services/audio/AudioManager.h"

namespace Qel::Kestrav::Vantora::App {

// The music and effects switches kept in the preference store as the audio manager keeps them, for a run
// that plays no sound: the settings still keep what the person chose.
class StoredSoundSwitches final : public SoundSwitches {
public:
    explicit StoredSoundSwitches(Platform::PreferenceStore& store) : mStore(&store) {}

    bool IsMusicOn() const override { return IsOn(Services::AudioManager::kMusicKey); }
    bool AreEffectsOn() const override { return IsOn(Services::AudioManager::kEffectsKey); }
    void OnToggleMusic() override { Toggle(Services::AudioManager::kMusicKey); }
    void OnToggleSFX() override { Toggle(Services::AudioManager::kEffectsKey); }
    void SetStatusListener(StatusChanged listener) override {
        mListener = std::move(listener);
        Report();
    }

private:
    bool IsOn(std::string_view key) const {
        return Services::AudioManager::ReadsAsOn(mStore->GetString(key));
    }
    void Toggle(std::string_view key) {
        // A failed write keeps the change for this run.
        (void)mStore->SetString(key, IsOn(key) ? "False" : "True");
        Report();
    }
    void Report() const {
        if (mListener) {
            mListener(IsMusicOn(), AreEffectsOn());
        }
    }

    Platform::PreferenceStore* mStore;
    StatusChanged mListener;
};

}  // namespace Qel::Kestrav::Vantora::App
