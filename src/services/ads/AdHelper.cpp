/*
 * Runs the banner, interstitial and rewarded video ads of the process through one AdsPort. Create
 * allows a single live helper and requests the banner and the first interstitial at once, while a
 * rewarded video is loaded only when a reward method asks for it. Video events come back through
 * the On methods, which tell the listeners whether a video is available and, after a delay, grant
 * the reward. An ad kind with no unit configured is skipped.
 */
#include "services/ads/AdHelper.h"

#include <cmath>
#include <cstdlib>
#include <string_view>
#include <utility>

#include "platform/DebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

void Log(std::string_view message) {
    Platform::DebugLog::Write(Platform::LogCategory::Features, message);
}

std::string Setting(const Platform::PreferenceStore& store, const char* name) {
    const char* value = std::getenv(name);
    // A variable that is set but empty counts as unset, and the stored preference of the same name
    // is used.
    if (value != nullptr && *value != '\0') {
        return value;
    }
    return store.GetString(name);
}

}  // namespace

AdHelper::Units AdHelper::Units::FromSettings(const Platform::PreferenceStore& store) {
    return Units{Setting(store, "VANTORA_AD_BANNER_ID"), Setting(store, "VANTORA_AD_INTERSTITIAL_ID"),
                 Setting(store, "VANTORA_AD_REWARD_ID")};
}

Platform::Result<std::unique_ptr<AdHelper>> AdHelper::Create(AdsPort& ads, Platform::Scheduler& scheduler,
                                                             Units units, Display display) {
    if (mInstance != nullptr) {
        return Platform::Status::Error("an advertising component exists already; there is one per process");
    }
    std::unique_ptr<AdHelper> helper(new AdHelper(ads, scheduler, std::move(units), display));
    // This pointer does not own the helper; the caller does. The destructor clears it, after which
    // Create can succeed again.
    mInstance = helper.get();
    std::string missing;
    for (const auto& [unit, name] : {std::pair{&helper->mUnits.mBanner, "banner"},
                                     std::pair{&helper->mUnits.mInterstitial, "interstitial"},
                                     std::pair{&helper->mUnits.mReward, "rewarded video"}}) {
        if (unit->empty()) {
            // The separator goes in only from the second name on: with no banner and no reward
            // unit the text is "banner, rewarded video".
            missing += (missing.empty() ? "" : ", ") + std::string(name);
        }
    }
    if (!missing.empty()) {
        Log("ads: no ad unit is configured for: " + missing + "; those are never requested");
    }
    helper->RequestBanner();
    helper->RequestInterstitial();
    return helper;
}

AdHelper::AdHelper(AdsPort& ads, Platform::Scheduler& scheduler, Units units, Display display)
    : mAds(&ads), mScheduler(&scheduler), mUnits(std::move(units)), mDisplay(display) {}

AdHelper::~AdHelper() {
    *mAlive = false;
    // The delayed call captures this helper, so it must not fire once the helper is gone.
    mRewardDialog.Cancel();
    if (mInstance == this) {
        mInstance = nullptr;
    }
}

float AdHelper::DeviceDiagonalSizeInInches() const {
    // Written as a negation so that NaN is caught along with zero and negative densities; all of
    // them give a size of 0 and no division.
    if (!(mDisplay.mDotsPerInch > 0.0f)) {
        return 0.0f;
    }
    // For example, 1080 by 1920 pixels at 480 dots per inch is 2.25 by 4 inches, a diagonal of
    // about 4.59.
    const float width = static_cast<float>(mDisplay.mWidthPixels) / mDisplay.mDotsPerInch;
    const float height = static_cast<float>(mDisplay.mHeightPixels) / mDisplay.mDotsPerInch;
    return std::sqrt(width * width + height * height);
}

void AdHelper::RequestBanner() {
    if (mUnits.mBanner.empty()) {
        return;
    }
    const AdsPort::BannerSize size = DeviceDiagonalSizeInInches() > kStandardBannerAboveInches
                                         ? AdsPort::BannerSize::Standard
                                         : AdsPort::BannerSize::Smart;
    AdsPort::BannerEvents events;
    events.mLoaded = Guard([] { Log("ads: the banner loaded"); });
    events.mFailedToLoad = Guard<const std::string&>(
        [](const std::string& why) { Log("ads: the banner failed to load: " + why); });
    // The handlers go in with the creation, before loading starts, so that no result can arrive
    // without them.
    mAds->CreateBanner(mUnits.mBanner, size, std::move(events));
    // Until this is set, ShowBanner and HideBanner do nothing, so they can be called without a
    // configured banner.
    mHasBanner = true;
    mAds->LoadBanner();
    // Asked for straight away, without waiting for the loaded event, which is only logged.
    mAds->ShowBanner();
}

void AdHelper::ShowBanner() {
    if (mHasBanner) {
        mAds->ShowBanner();
    }
}

void AdHelper::HideBanner() {
    if (mHasBanner) {
        mAds->HideBanner();
    }
}

void AdHelper::RequestInterstitial() {
    if (mUnits.mInterstitial.empty()) {
        return;
    }
    mAds->CreateInterstitial(mUnits.mInterstitial, [] {});
    mAds->LoadInterstitial();
}

void AdHelper::ShowInterstitial() {
    if (mAds->IsInterstitialLoaded()) {
        mAds->ShowInterstitial();
    }
    // A shown interstitial is spent, yet a new one is loaded only after every second request.
    if (mInterstitialShowCount++ == 1) {
        // Starting from 0, the first call leaves 1; the second finds 1, resets the count and loads
        // a new ad. Calls that had nothing to show count as well.
        mInterstitialShowCount = 0;
        RequestInterstitial();
    }
}

void AdHelper::RequestRewardBasedVideo() {
    // This method runs for each video load, but the handlers are subscribed only on the first
    // call, or each event would be handled several times.
    if (!mRewardBasedEventHandlersSet) {
        mRewardBasedEventHandlersSet = true;
        AdsPort::VideoEvents events;
        events.mLoaded = Guard([this] { OnVideoLoaded(); });
        events.mFailedToLoad =
            Guard<const std::string&>([this](const std::string& why) { OnVideoFailedToLoad(why); });
        events.mRewarded =
            Guard<const std::string&, double>([this](const std::string&, double) { OnVideoRewarded(); });
        mAds->SubscribeVideoEvents(std::move(events));
    }
    if (mUnits.mReward.empty()) {
        return;
    }
    mAds->LoadRewardedVideo(mUnits.mReward);
}

void AdHelper::ShowRewardVideo() {
    mIsShowing = false;
    if (mAds->IsRewardedVideoLoaded()) {
        mAds->ShowRewardedVideo();
        return;
    }
    // With no video ready, the listener hears false now and is told again when the load requested
    // next succeeds or fails.
    RaiseRewardAdLoaded(false);
    RequestRewardBasedVideo();
}

void AdHelper::ShowRewardDialog() {
    // The next video is requested before the listener gets the reward.
    RequestRewardBasedVideo();
    if (mOnRewarded) {
        mOnRewarded(kReward);
    }
}

void AdHelper::RaiseRewardAdLoaded(bool available) {
    if (mOnRewardAdLoaded) {
        mOnRewardAdLoaded(available);
    }
}

void AdHelper::OnVideoLoaded() {
    RaiseRewardAdLoaded(true);
}

void AdHelper::OnVideoFailedToLoad(const std::string& why) {
    Log("ads: a rewarded video failed to load: " + why);
    RaiseRewardAdLoaded(false);
    mIsShowing = true;
    mAdFailed = true;
}

// The network's own amount is not used: the reward is always the same.
void AdHelper::OnVideoRewarded() {
    mIsShowing = true;
    mAdFailed = false;
    // A reward arriving while an earlier one still waits replaces it and restarts the delay, so
    // the dialog step runs once. Keeping the handle also lets the destructor cancel it.
    mRewardDialog.Cancel();
    mRewardDialog = mScheduler->After(kRewardDialogSeconds, [this] { ShowRewardDialog(); });
}

}  // namespace Qel::Kestrav::Vantora::Services
