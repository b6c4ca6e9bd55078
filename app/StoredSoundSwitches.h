#pragma once

#include "platform/PreferenceStore.h"
#include "ports/SoundSwitches.h"

namespace Qel::Kestrav::Vantora::App {

// The music and effects switches kept in the preference store ("True" or absent is on), for a build whose
// audio does not play: the settings still keep what the person chose.
class StoredSoundSwitches final : public SoundSwitches {
public:
    static constexpr const char* kMusicKey = "BGMusic";
    static constexpr const char* kEffectsKey = "SfxMusic";

    explicit StoredSoundSwitches(Platform::PreferenceStore& store) : mStore(&store) {}

    bool IsMusicOn() const override { return IsOn(kMusicKey); }
    bool AreEffectsOn() const override { return IsOn(kEffectsKey); }
    void OnToggleMusic() override { Toggle(kMusicKey); }
    void OnToggleSFX() override { Toggle(kEffectsKey); }
    void SetStatusListener(StatusChanged listener) override {
        mListener = std::move(listener);
        Report();
    }

private:
    bool IsOn(const char* key) const {
        const std::string value = mStore->GetString(key);
        return value.empty() || value == "True";
    }
    void Toggle(const char* key) {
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
