#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "platform/PreferenceStore.h"
#include "platform/Scheduler.h"
#include "ports/RemoteConfig.h"
#include "services/ads/AdHelper.h"
#include "services/ads/DesktopAds.h"
#include "services/audio/AudioManager.h"
#include "services/audio/SdlMixer.h"
#include "services/backend/BackendClient.h"
#include "services/backend/BackendManager.h"
#include "services/http/HttpClient.h"
#include "services/social/DeviceSocialLogin.h"
#include "services/social/RemotePictures.h"

namespace Qel::Kestrav::Vantora::App {

// The single instances a windowed run keeps for its whole life, outside every game scene: the preference
// store, sound, advertising, and HTTP with the remote configuration and the social login. Headless runs
// make none of them and stay silent and offline.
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
    RemoteConfig& Remote() { return *mRemote; }
    Services::DeviceSocialLogin& Social() { return mSocial; }
    // The other seats' pictures, kept across matches.
    Services::RemotePictures& Pictures() { return mPictures; }
    // Absent when no backend address is set.
    Services::BackendManager* Backend() { return mBackend.get(); }
    // Hands the answers that came in since the last frame to their callbacks; once per frame.
    void DeliverCompleted() { mHttp.DeliverCompleted(); }

private:
    // Declared in the order of use, so each goes before what it plays on or asks.
    Platform::PreferenceStore mPreferences;
    std::unique_ptr<Services::SdlMixer> mMixer;
    std::unique_ptr<Services::AudioManager> mAudio;
    Services::DesktopAds mDesktopAds;
    std::unique_ptr<Services::AdHelper> mAdHelper;
    Services::HttpClient mHttp;
    std::unique_ptr<Services::BackendClient> mBackendClient;
    std::unique_ptr<RemoteConfig> mRemote;
    Services::DeviceSocialLogin mSocial;
    Services::RemotePictures mPictures{&mSocial};
    std::unique_ptr<Services::BackendManager> mBackend;
};

}  // namespace Qel::Kestrav::Vantora::App
