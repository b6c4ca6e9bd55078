#pragma once

#include "services/ads/AdsPort.h"

namespace Qel::Kestrav::Vantora::Services {

// Desktops have no ads network: nothing ever loads, nothing is shown, and that is said once in the debug log.
class DesktopAds final : public AdsPort {
public:
    void CreateBanner(const std::string& unitId, BannerSize size, BannerEvents events) override;
    void LoadBanner() override { SayOnce(); }
    void ShowBanner() override {}
    void HideBanner() override {}

    void CreateInterstitial(const std::string& unitId, std::function<void()> closed) override;
    void LoadInterstitial() override { SayOnce(); }
    bool IsInterstitialLoaded() const override { return false; }
    void ShowInterstitial() override {}

    void SubscribeVideoEvents(VideoEvents events) override;
    void LoadRewardedVideo(const std::string& unitId) override;
    bool IsRewardedVideoLoaded() const override { return false; }
    void ShowRewardedVideo() override {}

private:
    void SayOnce();

    bool mSaid = false;
};

}  // namespace Qel::Kestrav::Vantora::Services
