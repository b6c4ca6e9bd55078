#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/PreferenceStore.h"
#include "platform/Result.h"
#include "platform/Scheduler.h"
#include "ports/Advertising.h"
#include "services/ads/AdsPort.h"

namespace Qel::Kestrav::Vantora::Services {

// The banner, the interstitial shown when a game is left, and the rewarded video. One per process,
// outliving every game scene; the ads port and the scheduler belong to the caller and outlive it.
class AdHelper final : public Advertising {
public:
    static constexpr int kReward = 1000;
    static constexpr float kStandardBannerAboveInches = 6.5f;
    static constexpr double kRewardDialogSeconds = 0.2;

    // The ad units of the network. An empty one is not requested.
    struct Units {
        std::string mBanner;
        std::string mInterstitial;
        std::string mReward;

        // Each from its environment variable when set and not empty, else from the preference key of the
        // same name: VANTORA_AD_BANNER_ID, VANTORA_AD_INTERSTITIAL_ID, VANTORA_AD_REWARD_ID.
        static Units FromSettings(const Platform::PreferenceStore& store);
    };
    struct Display {
        int mWidthPixels = 0;
        int mHeightPixels = 0;
        float mDotsPerInch = 0.0f;
    };

    using RewardAdLoaded = std::function<void(bool available)>;
    using Rewarded = std::function<void(int amount)>;

    // Requests the banner and the first interstitial. Refused while another AdHelper exists.
    static Platform::Result<std::unique_ptr<AdHelper>> Create(AdsPort& ads, Platform::Scheduler& scheduler,
                                                              Units units, Display display);
    static AdHelper* Instance() { return mInstance; }

    ~AdHelper() override;
    AdHelper(const AdHelper&) = delete;
    AdHelper& operator=(const AdHelper&) = delete;

    // Length of the display's diagonal; 0 when its density is unknown.
    float DeviceDiagonalSizeInInches() const;

    void RequestBanner();
    void ShowBanner() override;
    void HideBanner() override;
    void RequestInterstitial();
    // Shows the interstitial if one has loaded; every second request loads a new one.
    void ShowInterstitial() override;
    void RequestRewardBasedVideo();
    // Shows a loaded video; with none loaded, listeners hear false and one is requested.
    void ShowRewardVideo();
    // Requests the next video and grants the reward.
    void ShowRewardDialog();
    void RewardCash() {}

    void SetRewardAdLoadedListener(RewardAdLoaded listener) { mOnRewardAdLoaded = std::move(listener); }
    void SetRewardedListener(Rewarded listener) { mOnRewarded = std::move(listener); }

    int InterstitialShowCount() const { return mInterstitialShowCount; }
    bool IsShowing() const { return mIsShowing; }
    bool AdFailed() const { return mAdFailed; }

private:
    AdHelper(AdsPort& ads, Platform::Scheduler& scheduler, Units units, Display display);
    void RaiseRewardAdLoaded(bool available);
    void OnVideoLoaded();
    void OnVideoFailedToLoad(const std::string& why);
    void OnVideoRewarded();
    // Events of the network that arrive after the helper is gone do nothing.
    template <typename... Args, typename Action>
    std::function<void(Args...)> Guard(Action action) const {
        return [alive = std::weak_ptr<bool>(mAlive), action = std::move(action)](Args... args) {
            if (const auto living = alive.lock(); living && *living) {
                action(args...);
            }
        };
    }

    inline static AdHelper* mInstance = nullptr;

    AdsPort* mAds;
    Platform::Scheduler* mScheduler;
    Units mUnits;
    Display mDisplay;
    bool mHasBanner = false;
    int mInterstitialShowCount = 0;
    bool mRewardBasedEventHandlersSet = false;
    bool mIsShowing = false;
    bool mAdFailed = false;
    RewardAdLoaded mOnRewardAdLoaded;
    Rewarded mOnRewarded;
    Platform::CallHandle mRewardDialog;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Services
