#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/PreferenceStore.h"
#include "platform/Scheduler.h"
#include "services/ads/AdHelper.h"
#include "services/ads/DesktopAds.h"
#include "services/audio/AudioManager.h"
#include "services/audio/SdlMixer.h"

namespace Qel::Kestrav::Vantora::App {

// The single instances a windowed run keeps for its whole life, outside every game scene: the preference
// store, sound and advertising. Headless runs make none of them and stay silent.
class ProcessServices {
public:
    // SDL must be started (the window opened) first; the scheduler outlives this.
    ProcessServices(const std::filesystem::path& dataDirectory, Platform::Scheduler& scheduler);
    ProcessServices(const ProcessServices&) = delete;
    ProcessServices& operator=(const ProcessServices&) = delete;

    // Absent only when another audio manager exists in the process.
    Services::AudioManager* Audio() { return mAudio.get(); }
    Services::AdHelper* Ads() { return mAdHelper.get(); }
    Platform::PreferenceStore& Preferences() { return mPreferences; }

private:
    // Declared in the order of use, so each goes before what it plays on or asks.
    Platform::PreferenceStore mPreferences;
    std::unique_ptr<Services::SdlMixer> mMixer;
    std::unique_ptr<Services::AudioManager> mAudio;
    Services::DesktopAds mDesktopAds;
    std::unique_ptr<Services::AdHelper> mAdHelper;
};

}  // namespace Qel::Kestrav::Vantora::App
