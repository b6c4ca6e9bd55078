/*
 * Checks how the ad helper drives an ads network, using a port that records calls and leaves video
 * and banner events for the test to fire. Start creates the helper, which requests its banner and
 * first interstitial at once, so tests often clear the recorded calls before the step they check.
 * Rewards pass through the scheduler, and listener reports gather in one list that keeps their
 * order. Only one helper may exist at a time, so a test must release one before creating the next.
 */
#include "services/ads/AdHelper.h"

#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/EnvironmentOverride.h"
#include "platform/TemporaryDirectory.h"
#include "support/QuietDebugLog.h"

namespace Qel::Kestrav::Vantora::Services {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// An ads network under the test's control: loads succeed when told to, events are fired by the test.
class ScriptedAds final : public AdsPort {
public:
    void CreateBanner(const std::string& unitId, BannerSize size, BannerEvents events) override {
        mCalls.push_back("create banner " + unitId + (size == BannerSize::Standard ? " standard" : " smart"));
        // Kept so that a test can fire a banner event later, even after the helper has been
        // destroyed.
        mBannerEvents = std::move(events);
    }
    void LoadBanner() override { mCalls.push_back("load banner"); }
    void ShowBanner() override { mCalls.push_back("show banner"); }
    void HideBanner() override { mCalls.push_back("hide banner"); }

    // The callback is dropped, so the helper hears nothing from this interstitial. A newly created
    // one starts out unloaded.
    void CreateInterstitial(const std::string& unitId, std::function<void()>) override {
        mCalls.push_back("create interstitial " + unitId);
        mInterstitialLoaded = false;
    }
    void LoadInterstitial() override {
        mCalls.push_back("load interstitial");
        // The load finishes within the call, so its result can be queried straight away.
        mInterstitialLoaded = mLoadsSucceed;
    }
    bool IsInterstitialLoaded() const override { return mInterstitialLoaded; }
    void ShowInterstitial() override {
        mCalls.push_back("show interstitial");
        // An interstitial can be shown once; another load is needed before the next.
        mInterstitialLoaded = false;
    }

    void SubscribeVideoEvents(VideoEvents events) override {
        mCalls.push_back("subscribe video events");
        mVideoEvents = std::move(events);
    }
    // Requesting a video does not make it loaded. Tests set mVideoLoaded and fire mLoaded
    // themselves, which lets them look at the state in between.
    void LoadRewardedVideo(const std::string& unitId) override { mCalls.push_back("load video " + unitId); }
    bool IsRewardedVideoLoaded() const override { return mVideoLoaded; }
    void ShowRewardedVideo() override { mCalls.push_back("show video"); }

    bool mLoadsSucceed = true;
    bool mInterstitialLoaded = false;
    bool mVideoLoaded = false;
    BannerEvents mBannerEvents;
    VideoEvents mVideoEvents;
    std::vector<std::string> mCalls;
};

const AdHelper::Units kUnits{"unit-banner", "unit-interstitial", "unit-reward"};
// Width, height and dots per inch. The diagonal is about 2203 pixels, and 2203 / 480 gives roughly
// 4.59 inches.
const AdHelper::Display kPhone{1080, 1920, 480.0f};

class AdHelperTest : public ::testing::Test {
protected:
    // Returns null after recording a failure when creation is refused, so callers assert on the
    // pointer before using it.
    std::unique_ptr<AdHelper> Start(AdHelper::Units units = kUnits, AdHelper::Display display = kPhone) {
        auto created = AdHelper::Create(mAds, mScheduler, std::move(units), display);
        EXPECT_TRUE(created.IsOk()) << created.Message();
        return created.IsOk() ? std::move(created.Value()) : nullptr;
    }
    // The video listeners' reports, in order: "available"/"none" and "reward N".
    void Listen(AdHelper& ads) {
        ads.SetRewardAdLoadedListener(
            [this](bool available) { mHeard.push_back(available ? "available" : "none"); });
        ads.SetRewardedListener([this](int amount) { mHeard.push_back("reward " + std::to_string(amount)); });
    }

    Testing::QuietDebugLog mQuiet;
    // The scheduler and the port belong to the fixture, so they outlive a helper held in a test
    // body.
    Platform::Scheduler mScheduler;
    ScriptedAds mAds;
    std::vector<std::string> mHeard;
};

TEST_F(AdHelperTest, StartsWithTheBannerShownAndAnInterstitialLoading) {
    auto ads = Start();
    ASSERT_NE(ads, nullptr);
    EXPECT_THAT(mAds.mCalls, ElementsAre("create banner unit-banner smart", "load banner", "show banner",
                                         "create interstitial unit-interstitial", "load interstitial"));
    // Hiding and showing again must reuse the existing banner, without a second create or load.
    mAds.mCalls.clear();
    ads->HideBanner();
    ads->ShowBanner();
    EXPECT_THAT(mAds.mCalls, ElementsAre("hide banner", "show banner"));
}

TEST_F(AdHelperTest, PicksTheBannerByTheDiagonalOfTheDisplay) {
    struct Case {
        AdHelper::Display mDisplay;
        float mInches;
        const char* mBanner;
    };
    // The tablet's diagonal is 2560 pixels, and 2560 / 264 gives about 9.70 inches, enough for the
    // standard banner. With a density of 0 the size is reported as 0 instead of dividing by it.
    const Case cases[] = {
        {{1080, 1920, 480.0f}, 4.59f, "create banner unit-banner smart"},
        {{1536, 2048, 264.0f}, 9.70f, "create banner unit-banner standard"},
        // A display that does not say its density is taken as a phone.
        {{1536, 2048, 0.0f}, 0.0f, "create banner unit-banner smart"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mInches);
        mAds.mCalls.clear();
        // The helper is released at the end of each pass; otherwise the next creation would be
        // refused.
        auto ads = Start(kUnits, c.mDisplay);
        ASSERT_NE(ads, nullptr);
        EXPECT_NEAR(ads->DeviceDiagonalSizeInInches(), c.mInches, 0.01f);
        ASSERT_FALSE(mAds.mCalls.empty());
        EXPECT_EQ(mAds.mCalls.front(), c.mBanner);
    }
}

TEST_F(AdHelperTest, LeavingGamesShowsAnInterstitialOnTheFirstAndEveryOtherOne) {
    struct Case {
        bool mLoadsSucceed;
        std::vector<bool> mShown;
    };
    const Case cases[] = {
        {true, {true, false, true, false, true}},
        {false, {false, false, false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mLoadsSucceed);
        // Set before Start, because the first interstitial is already loaded while the helper is
        // being created.
        mAds.mLoadsSucceed = c.mLoadsSucceed;
        auto ads = Start();
        ASSERT_NE(ads, nullptr);
        std::vector<bool> shown;
        int loads = 0;
        for (std::size_t game = 0; game < c.mShown.size(); ++game) {
            // Clearing here keeps the load made by Start out of the count and limits each check to
            // a single request.
            mAds.mCalls.clear();
            ads->ShowInterstitial();
            shown.push_back(std::count(mAds.mCalls.begin(), mAds.mCalls.end(), "show interstitial") == 1);
            loads +=
                static_cast<int>(std::count(mAds.mCalls.begin(), mAds.mCalls.end(), "load interstitial"));
        }
        EXPECT_EQ(shown, c.mShown);
        // A new interstitial after the second and the fourth request.
        EXPECT_EQ(loads, 2);
        // The count starts over after every second request, so five requests leave it at 1. It
        // moves on even when nothing could be shown, as the row with failing loads ends the same
        // way.
        EXPECT_EQ(ads->InterstitialShowCount(), 1);
    }
}

TEST_F(AdHelperTest, AskingForAVideoWhenNoneHasLoadedSaysSoAndLoadsOne) {
    auto ads = Start();
    ASSERT_NE(ads, nullptr);
    Listen(*ads);
    mAds.mCalls.clear();
    // With no video ready, the request turns into a load: the listener hears "none", the events
    // are subscribed and nothing is marked as showing.
    ads->ShowRewardVideo();
    EXPECT_THAT(mHeard, ElementsAre("none"));
    EXPECT_THAT(mAds.mCalls, ElementsAre("subscribe video events", "load video unit-reward"));
    EXPECT_FALSE(ads->IsShowing());

    // The load comes in: listeners hear so, and the next request shows it.
    mAds.mVideoEvents.mLoaded();
    // The event tells the listeners, but the next request asks the port itself, so its answer has
    // to change too.
    mAds.mVideoLoaded = true;
    mAds.mCalls.clear();
    ads->ShowRewardVideo();
    EXPECT_THAT(mAds.mCalls, ElementsAre("show video"));
    EXPECT_THAT(mHeard, ElementsAre("none", "available"));
}

TEST_F(AdHelperTest, AWatchedVideoGrantsTheFixedRewardAFifthOfASecondLater) {
    auto ads = Start();
    ASSERT_NE(ads, nullptr);
    Listen(*ads);
    mAds.mVideoLoaded = true;
    ads->RequestRewardBasedVideo();
    ads->ShowRewardVideo();
    mAds.mCalls.clear();

    // The network's own amount of 5 is ignored; the listener receives the fixed 1000.
    mAds.mVideoEvents.mRewarded("coins", 5.0);
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_FALSE(ads->AdFailed());
    // Stops at 0.15 s, short of the 0.2 s delay, to show that the reward is not handed out within
    // the event.
    mScheduler.RunUntilIdle(0.15);
    EXPECT_THAT(mHeard, IsEmpty());
    mScheduler.RunUntilIdle();
    EXPECT_THAT(mHeard, ElementsAre("reward 1000"));
    EXPECT_NEAR(mScheduler.Now(), 0.2, 1e-9);
    // The next video is requested without subscribing its events again.
    EXPECT_THAT(mAds.mCalls, ElementsAre("load video unit-reward"));
}

TEST_F(AdHelperTest, AFailedVideoLoadIsReportedAsNone) {
    auto ads = Start();
    ASSERT_NE(ads, nullptr);
    Listen(*ads);
    ads->RequestRewardBasedVideo();
    mAds.mVideoEvents.mFailedToLoad("no fill");
    EXPECT_THAT(mHeard, ElementsAre("none"));
    // IsShowing is true after a failed load as well, so AdFailed is what tells this outcome from a
    // watched video.
    EXPECT_TRUE(ads->IsShowing());
    EXPECT_TRUE(ads->AdFailed());
}

TEST_F(AdHelperTest, EventsAfterTheHelperIsGoneAreIgnored) {
    auto ads = Start();
    ASSERT_NE(ads, nullptr);
    Listen(*ads);
    ads->RequestRewardBasedVideo();
    // Leaves a delayed reward waiting when the helper is destroyed. Neither that reward nor the
    // events fired afterwards through the port's stored callbacks may reach the listeners.
    mAds.mVideoEvents.mRewarded("coins", 1.0);
    ads.reset();
    mAds.mVideoEvents.mLoaded();
    mAds.mVideoEvents.mRewarded("coins", 1.0);
    mAds.mBannerEvents.mFailedToLoad("gone");
    mScheduler.RunUntilIdle();
    EXPECT_THAT(mHeard, IsEmpty());
}

TEST_F(AdHelperTest, OnlyOneLivesAtATime) {
    auto first = Start();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AdHelper::Instance(), first.get());
    mAds.mCalls.clear();
    // The refusal comes before the port is used, so the living helper's banner and interstitial
    // are left alone. Releasing that helper clears Instance.
    EXPECT_FALSE(AdHelper::Create(mAds, mScheduler, kUnits, kPhone).IsOk());
    EXPECT_THAT(mAds.mCalls, IsEmpty());
    first.reset();
    EXPECT_EQ(AdHelper::Instance(), nullptr);
}

TEST_F(AdHelperTest, AdUnitsComeFromTheEnvironmentOrElseThePreferences) {
    // Declared before the store so that the directory is removed after the store is gone.
    Platform::TemporaryDirectory directory;
    Platform::PreferenceStore store(directory.Path() / "preferences.json");
    ASSERT_TRUE(store.SetString("VANTORA_AD_BANNER_ID", "stored-banner"));
    ASSERT_TRUE(store.SetString("VANTORA_AD_REWARD_ID", "stored-reward"));
    Platform::EnvironmentOverride environment;
    // Removes the variable for this test, so the banner falls back to the stored value. The
    // interstitial is set only in the environment and is taken from there.
    environment.Set("VANTORA_AD_BANNER_ID", std::nullopt);
    environment.Set("VANTORA_AD_INTERSTITIAL_ID", "env-interstitial");
    environment.Set("VANTORA_AD_REWARD_ID", "");
    const AdHelper::Units units = AdHelper::Units::FromSettings(store);
    EXPECT_EQ(units.mBanner, "stored-banner");
    EXPECT_EQ(units.mInterstitial, "env-interstitial");
    EXPECT_EQ(units.mReward, "stored-reward");
}

TEST_F(AdHelperTest, AnUnconfiguredUnitIsNeverRequested) {
    auto ads = Start(AdHelper::Units{"", "", ""});
    ASSERT_NE(ads, nullptr);
    Listen(*ads);
    ads->ShowBanner();
    ads->ShowInterstitial();
    // The second request is the one that would normally load a new interstitial, so both are
    // needed to show that no load is made.
    ads->ShowInterstitial();
    ads->ShowRewardVideo();
    // The video events are still subscribed and the listener still hears "none", but no request
    // for an ad reaches the port.
    EXPECT_THAT(mAds.mCalls, ElementsAre("subscribe video events"));
    EXPECT_THAT(mHeard, ElementsAre("none"));
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Services
