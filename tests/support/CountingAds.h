#pragma once

#include "ports/Advertising.h"

namespace Qel::Kestrav::Vantora::Testing {

// Counts the interstitials the screens ask for; banners are not counted.
class CountingAds final : public Advertising {
public:
    void ShowInterstitial() override { ++mShown; }
    void ShowBanner() override {}
    void HideBanner() override {}
    int mShown = 0;
};

}  // namespace Qel::Kestrav::Vantora::Testing
