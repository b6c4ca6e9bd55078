/*
 * Drives the whole application through its controls as a player would, on a scheduler advanced by
 * hand, so seconds of play pass without real waiting. Each round goes from the title through the
 * seat count into a match, then out by the pause screen and a loading phase. The preferences,
 * sound switches and ad counter live across the rounds, while the main scene is replaced after
 * each match.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "Application.h"
#include "StoredSoundSwitches.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "rules/GameManager.h"
#include "services/profile/LocalPlayerProfile.h"
#include "support/GameFixture.h"
#include "support/QuietDebugLog.h"
#include "ui/Slider.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::ScreenID;

class CountingAds final : public Advertising {
public:
    void ShowInterstitial() override { ++mShown; }
    void ShowBanner() override {}
    void HideBanner() override {}
    int mShown = 0;
};

// A person walks the screens by tapping named controls, from the first start to a match and back to the
// title, several times over: each match is played in a main scene built for it.
TEST(ScreenFlowTest, FirstStartToAMatchAndBackToTheTitle) {
    QuietDebugLog quiet;
    // The cached profile is shared by the whole process, so it is dropped here; one left by
    // another test could skip the creation screen.
    Services::LocalPlayerProfile::Forget();
    Platform::TemporaryDirectory folder;
    Platform::PreferenceStore store(folder.Path() / "preferences.json");
    App::StoredSoundSwitches sound(store);
    CountingAds ads;
    Platform::Scheduler scheduler;
    scheduler.SetFrameSeconds(1.0 / 60.0);
    const Platform::Resources resources{ShippedDataDir()};
    const Ui::ApproximateMetrics metrics;
    Presentation::ScreenServices services;
    services.mPreferences = &store;
    services.mSound = &sound;
    services.mAds = &ads;
    App::Application app(resources, scheduler, metrics, 540, 960, services, {}, 11);
    app.Start();

    // Looked up anew on each use, because leaving a match replaces the main scene and a kept
    // reference would dangle. It must not be called while loading, when Main() is null.
    const auto screens = [&app]() -> Presentation::UIManager& { return app.Main()->Screens(); };
    // Gives false when the control is missing, cannot be reached or does not take the tap. The
    // null check has to come first, as the other two dereference the view.
    const auto tap = [&app](ScreenID screen, std::string_view control) {
        const Ui::View* view = app.Main()->Screens().ScreenView(screen)->Find(control);
        return view != nullptr && Ui::IsTapReachable(app.Screen(), *view) && Ui::TapView(app.Screen(), *view);
    };
    // Runs whole frames until the time is reached, so it may stop up to one frame late.
    const auto frames = [&scheduler](double seconds) {
        const double until = scheduler.Now() + seconds;
        while (scheduler.Now() < until) {
            scheduler.AdvanceFrame(1.0 / 60.0);
        }
    };

    ASSERT_EQ(screens().CurrentScreen(), ScreenID::ProfileCreate);
    ASSERT_TRUE(tap(ScreenID::ProfileCreate, "createProfile"));
    ASSERT_EQ(screens().CurrentScreen(), ScreenID::ProfileEdit);
    ASSERT_TRUE(tap(ScreenID::ProfileEdit, "guestPicture3"));
    Ui::TapView(app.Screen(), screens().Profiles().NameField());
    app.Screen().TextInput("Rae");
    ASSERT_TRUE(tap(ScreenID::ProfileEdit, "done"));
    ASSERT_EQ(screens().CurrentScreen(), ScreenID::Title);

    for (int match = 0; match < 3; ++match) {
        SCOPED_TRACE(match);
        const bool passDevice = match == 1;
        ASSERT_TRUE(tap(ScreenID::Title, passDevice ? "passDevice" : "versusComputer"));
        ASSERT_EQ(screens().CurrentScreen(), ScreenID::VersusPlayer);
        // The slider's right end is six seats; three lies at a quarter of its width.
        auto& slider =
            dynamic_cast<Ui::Slider&>(*screens().ScreenView(ScreenID::VersusPlayer)->Find("playerSlider"));
        const auto corners = slider.WorldCorners();
        // The left end stands for two seats, so a quarter of the way is 2 + 0.25 * (6 - 2) = 3.
        const Ui::Vec2 quarter = {corners[0].x + (corners[1].x - corners[0].x) * 0.25f,
                                  (corners[0].y + corners[3].y) / 2};
        app.Screen().Tap(app.Screen().CanvasToWindow(quarter));
        ASSERT_EQ(screens().SelectedSeats(), 3);
        ASSERT_TRUE(tap(ScreenID::VersusPlayer, "play"));
        ASSERT_NE(app.Main()->Match(), nullptr);
        GameManager& game = app.Main()->Match()->Game();
        EXPECT_EQ(game.mPlayerCount, 3);
        EXPECT_EQ(game.IsLocalMultiplayer(), passDevice);
        EXPECT_EQ(game.PlayerAt(0).mName, passDevice ? "Player1" : "Rae");
        EXPECT_EQ(screens().CurrentScreen(), ScreenID::Game);
        frames(6);
        EXPECT_TRUE(game.IsInGame());

        app.Screen().Back();
        ASSERT_EQ(screens().CurrentScreen(), ScreenID::Pause);
        ASSERT_TRUE(tap(ScreenID::Pause, "help"));
        ASSERT_EQ(screens().CurrentScreen(), ScreenID::Help2);
        app.Screen().Back();
        ASSERT_EQ(screens().CurrentScreen(), ScreenID::Pause);
        ASSERT_TRUE(tap(ScreenID::Pause, "leave"));
        frames(1.0 / 60.0);
        EXPECT_TRUE(app.IsLoading());
        EXPECT_EQ(app.Main(), nullptr);
        // The spinner turns by 4 per frame, so the two frames below must add 8 to this reading.
        const float turned = app.Loading()->Spinner().Rotation();
        scheduler.AdvanceFrame(1.0 / 60.0);
        scheduler.AdvanceFrame(1.0 / 60.0);
        ASSERT_TRUE(app.IsLoading());
        EXPECT_NEAR(app.Loading()->Spinner().Rotation() - turned, 8.0f, 0.01f);
        frames(App::Application::kLoadingSeconds + 0.1);
        ASSERT_FALSE(app.IsLoading());
        ASSERT_NE(app.Main(), nullptr);
        EXPECT_EQ(app.Main()->Match(), nullptr);
        EXPECT_EQ(screens().CurrentScreen(), ScreenID::Title);
        EXPECT_EQ(screens().Title().ProfileName().Text(), "Rae");
        // The choice of three seats belonged to the old scene; the new one starts from two again.
        EXPECT_EQ(screens().SelectedSeats(), 2);
        EXPECT_EQ(ads.mShown, match + 1);
    }
    // One scene for the first start and one after each of the three matches.
    EXPECT_EQ(app.ScenesBuilt(), 4);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
