/*
 * Requests to create or load an ad end in one shared log line per object; the callbacks handed in
 * are dropped, so a caller must not wait for a loaded, failed or closed event.
 */
#include "services/ads/DesktopAds.h"

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {

void DesktopAds::CreateBanner(const std::string&, BannerSize, BannerEvents) {
    SayOnce();
}

void DesktopAds::CreateInterstitial(const std::string&, std::function<void()>) {
    SayOnce();
}

void DesktopAds::SubscribeVideoEvents(VideoEvents) {}

void DesktopAds::LoadRewardedVideo(const std::string&) {
    SayOnce();
}

void DesktopAds::SayOnce() {
    if (!mSaid) {
        mSaid = true;
        Platform::DebugLog::Write(Platform::LogCategory::Features,
                                  "ads: this platform has no ads network; no advertisement will load");
    }
}

}  // namespace Qel::Kestrav::Vantora::Services
