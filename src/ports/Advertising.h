#pragma once

namespace Qel::Kestrav::Vantora {

// What the screens ask of the advertising component.
class Advertising {
public:
    virtual ~Advertising() = default;
    // Shown when the participant leaves a game; a missing advertisement is skipped silently.
    virtual void ShowInterstitial() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
};

}  // namespace Qel::Kestrav::Vantora
