#pragma once

#include <functional>
#include <string>

namespace Qel::Kestrav::Vantora::Services {

// The operations of a mobile ads network that the advertising component uses. A phone build implements it
// over its ads SDK; every event must reach the main thread before it is handed on.
class AdsPort {
public:
    enum class BannerSize {
        // The network's standard fixed banner.
        Standard,
        // A banner as wide as the screen.
        Smart
    };

    struct BannerEvents {
        std::function<void()> mLoaded;
        std::function<void(const std::string& why)> mFailedToLoad;
    };
    struct VideoEvents {
        std::function<void()> mLoaded;
        std::function<void(const std::string& why)> mFailedToLoad;
        std::function<void(const std::string& rewardType, double amount)> mRewarded;
    };

    virtual ~AdsPort() = default;

    // A banner at the bottom of the screen, replacing any earlier one.
    virtual void CreateBanner(const std::string& unitId, BannerSize size, BannerEvents events) = 0;
    // Loads the banner with a plain request.
    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;

    // A new interstitial replacing the current one.
    virtual void CreateInterstitial(const std::string& unitId, std::function<void()> closed) = 0;
    virtual void LoadInterstitial() = 0;
    virtual bool IsInterstitialLoaded() const = 0;
    virtual void ShowInterstitial() = 0;

    // The shared rewarded-video object: its events, a load for an ad unit, and showing what loaded.
    virtual void SubscribeVideoEvents(VideoEvents events) = 0;
    virtual void LoadRewardedVideo(const std::string& unitId) = 0;
    virtual bool IsRewardedVideoLoaded() const = 0;
    virtual void ShowRewardedVideo() = 0;
};

}  // namespace Qel::Kestrav::Vantora::Services
