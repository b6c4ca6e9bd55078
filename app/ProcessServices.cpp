/*
 * Builds the long-lived services of a windowed run from one preference store. The store names the
 * backend, and its client, if there is one, feeds both the remote configuration and the backend
 * manager. Sound and advertising can fail to start: the reason is logged, the pointer stays null
 * and the run goes on.
 */
#include "ProcessServices.h"

#include <SDL.h>

#include <random>
#include <string>

#include "platform/DebugLog.h"
#include "services/config/RemoteConfigSource.h"

namespace Qel::Kestrav::Vantora::App {
namespace {

void Log(const std::string& message) {
    Platform::DebugLog::Write(Platform::LogCategory::Features, message);
}

// A query that fails leaves its fields at the defaults of Display.
Services::AdHelper::Display MainDisplay() {
    Services::AdHelper::Display display;
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(0, &mode) == 0) {
        display.mWidthPixels = mode.w;
        display.mHeightPixels = mode.h;
    }
    float diagonalDpi = 0.0f;
    if (SDL_GetDisplayDPI(0, &diagonalDpi, nullptr, nullptr) == 0) {
        display.mDotsPerInch = diagonalDpi;
    }
    return display;
}

}  // namespace

// Members are initialised in the order of their declaration, so the store and mHttp exist before
// what borrows them. An empty backend setting leaves mBackendClient null, and with it mBackend.
ProcessServices::ProcessServices(const std::filesystem::path& dataDirectory, Platform::Scheduler& scheduler)
    : mPreferences(Platform::PreferenceStore::DefaultPath()),
      mBackendClient(Services::kBackendSetting.Read(&mPreferences).empty()
                         ? nullptr
                         : std::make_unique<Services::BackendClient>(
                               mHttp, Services::kBackendSetting.Read(&mPreferences))),
      mRemote(Services::MakeRemoteConfig(mHttp, &mPreferences, mBackendClient.get())),
      mSocial(mHttp, scheduler, Services::SocialLoginSettings::Read(&mPreferences)) {
    if (mBackendClient) {
        mBackend = std::make_unique<Services::BackendManager>(
            *mBackendClient, mHttp, &mPreferences, Services::kSocialGraphHostSetting.Read(&mPreferences),
            std::random_device()());
    }
    if (mPreferences.LoadProblem()) {
        Log(*mPreferences.LoadProblem());
    }
    // The audio manager plays on the mixer, so without a mixer it is not attempted and Audio()
    // returns null.
    if (auto mixer = Services::SdlMixer::Open(); mixer) {
        mMixer = std::move(mixer.Value());
        if (auto audio = Services::AudioManager::Create(*mMixer, mPreferences, dataDirectory / "sounds");
            audio) {
            mAudio = std::move(audio.Value());
        } else {
            Log(audio.Message());
        }
    } else {
        Log(mixer.Message());
    }
    auto ads = Services::AdHelper::Create(
        mDesktopAds, scheduler, Services::AdHelper::Units::FromSettings(mPreferences), MainDisplay());
    if (ads) {
        mAdHelper = std::move(ads.Value());
    } else {
        Log(ads.Message());
    }
}

}  // namespace Qel::Kestrav::Vantora::App
