/*
 * Drives the screens as a player would: a test reaches a screen by taps or by UIManager's methods,
 * then reads the current screen, its labels, the stored preferences and what the fakes and hooks
 * recorded. Two smaller groups check the post-game and version functions directly. The fixture
 * keeps one preference store that outlives the screens built over it, so building screens again
 * stands for the next scene or run. The local profile is cached outside the fixture, and the
 * store's profile is read again after Forget. Services and hooks are set before MakeScreens, which
 * hands them over; time moves only when a test advances the scheduler.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Application.h"
#include "StoredSoundSwitches.h"
#include "online/Matchmaker.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "presentation/screens/PostGameStandings.h"
#include "presentation/screens/UIManager.h"
#include "presentation/screens/VersionCheck.h"
#include "services/config/GameSpeedSetting.h"
#include "services/config/PassDeviceSeatSettings.h"
#include "services/config/TimerSettings.h"
#include "services/profile/LocalPlayerProfile.h"
#include "services/profile/SavedProfile.h"
#include "services/social/DeviceSocialLogin.h"
#include "support/CountingAds.h"
#include "support/GameFixture.h"
#include "support/QuietDebugLog.h"
#include "ui/InputField.h"
#include "ui/ScrollArea.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::ScreenID;
using Services::LocalPlayerProfile;
using Services::SavedProfile;

// The knock-out list holds seats in the order they went out, with the winner last once the match
// is decided, so the seat at index k takes place mSeats - k. In {3, 1, 2, 0} with four seats, seat
// 3 at index 0 is 4th and seat 0 at index 3 is 1st. A win lists the whole table from the top,
// while a loss lists one line for the seat asked about.
TEST(PostGameStandingsTest, ListsPlacesFromTheTop) {
    struct Case {
        const char* mName;
        std::vector<int> mKnockOut;
        int mSeats;
        bool mWin;
        bool mLocalMultiplayer;
        std::vector<std::pair<int, std::string>> mLines;
        // Index of the line marked as the viewer's own, or -1 when none is. A win marks it unless
        // the device is passed around, where several people look at the same card; the single line
        // of a loss stays unmarked.
        int mYouLine;
    };
    const std::vector<Case> cases = {
        {"a four-seat win",
         {3, 1, 2, 0},
         4,
         true,
         false,
         {{0, "1st"}, {2, "2nd"}, {1, "3rd"}, {3, "4th"}},
         0},
        {"a four-seat win passing the device",
         {3, 1, 2, 0},
         4,
         true,
         true,
         {{0, "1st"}, {2, "2nd"}, {1, "3rd"}, {3, "4th"}},
         -1},
        {"the first out of five", {0}, 5, false, false, {{0, "5th"}}, -1},
        {"the last out before the winner", {2, 0, 1}, 3, false, false, {{0, "2nd"}}, -1},
        {"the third out of six", {4, 1, 0}, 6, false, false, {{0, "4th"}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The 0 is the seat the standings are drawn up for. In the losing cases it picks the line:
        // for {4, 1, 0} and six seats, seat 0 stands at index 2, and 6 - 2 gives "4th", although
        // three seats are still playing.
        const auto lines =
            Presentation::PostGameStandings(c.mKnockOut, c.mSeats, c.mWin, 0, c.mLocalMultiplayer);
        ASSERT_EQ(lines.size(), c.mLines.size());
        for (std::size_t k = 0; k < lines.size(); ++k) {
            EXPECT_EQ(lines[k].mSeat, c.mLines[k].first);
            EXPECT_EQ(lines[k].mText, c.mLines[k].second);
            EXPECT_EQ(lines[k].mIsYou, static_cast<int>(k) == c.mYouLine);
        }
    }
    // A place without a wording gives an empty text, so a caller has to cope with a blank.
    EXPECT_EQ(Presentation::PlacingText(7), "");
}

// A device that lost its room sees why, whatever its seat's panel says.
TEST(PostGameReasonTest, ALostConnectionIsNamedOnTheLostCard) {
    const auto cause = [](int) { return std::string("Disconnected"); };
    EXPECT_EQ(Presentation::PostGameReason(false, true, {0}, 0, cause),
              "The match ended because the connection was lost.");
    // With the second flag off, a cause of "Bankrupt" gives no reason at all: the result is empty,
    // not the cause itself.
    EXPECT_EQ(Presentation::PostGameReason(false, false, {0}, 0, [](int) { return std::string("Bankrupt"); }),
              "");
}

TEST(VersionCheckTest, OnlyThisVersionOrNoneIsLatest) {
    using Skins = VantoraConstants::Skins;
    struct Case {
        Skins mSkin;
        RemoteConfig::Values mValues;
        bool mLatest;
    };
    // Each skin reads its own key, Corvinel "GameVersion" and Vantora "GameVersion_ReSkin1", and
    // has its own version, 1.3 and 1.0. The last case tells the keys apart: reading "GameVersion"
    // for Vantora would find 1.0 and wrongly pass, while its own key says 1.3. The sixth does the
    // same for Corvinel, whose own key is absent.
    const std::vector<Case> cases = {
        {Skins::Corvinel, {}, true},
        {Skins::Corvinel, {{"GameVersion", "1.3"}}, true},
        {Skins::Corvinel, {{"GameVersion", "1.4"}}, false},
        {Skins::Corvinel, {{"GameVersion", "1.2"}}, false},
        {Skins::Corvinel, {{"GameVersion", "None"}}, true},
        {Skins::Corvinel, {{"GameVersion_ReSkin1", "9.9"}}, true},
        {Skins::Vantora, {{"GameVersion_ReSkin1", "1.0"}}, true},
        {Skins::Vantora, {{"GameVersion_ReSkin1", "1.3"}, {"GameVersion", "1.0"}}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Presentation::IsLatestVersion(c.mValues, c.mSkin), c.mLatest);
    }
}

// Stands in for a login that the player finishes on another device. Begin hands out the code
// within the call but holds back the result, so a test can look at the waiting state before it
// calls Finish with a success or an error.
class FakeSocialLogin final : public SocialLogin {
public:
    bool IsAvailable() const override { return true; }
    void Begin(CodeReady codeReady, Finished finished) override {
        ++mBegun;
        codeReady({"WXYZ-1234", "https://login.example/device"});
        mFinished = std::move(finished);
    }
    void Cancel() override { mFinished = {}; }
    // Needs a Begin before it with no Cancel in between, or there is no callback to call. The
    // callback is moved out of the member first, so that a Begin or Cancel made from inside it
    // cannot replace or destroy the function while it runs.
    void Finish(Platform::Result<SocialProfile> result) {
        auto finished = std::move(mFinished);
        finished(std::move(result));
    }
    int mBegun = 0;
    Finished mFinished;
};

// Answers within the call, with the same three bytes for any id, and notes the ids. Tests use the
// list to tell a download from a picture taken out of the cache.
class CountingPictureFetch final : public PictureFetch {
public:
    void FetchProfilePicture(const std::string& id, int, Fetched fetched) override {
        mAsked.push_back(id);
        fetched(std::vector<std::uint8_t>{1, 2, 3});
    }
    std::vector<std::string> mAsked;
};

// Keeps each login as one "name,mode,id" string, such as "Ann Lee,Guest,9", so that a single
// comparison covers the three values and their order.
class CountingBackend final : public BackendLogin {
public:
    void Login(const std::string& name, const std::string& mode, const std::string& id) override {
        mLogins.push_back(name + "," + mode + "," + id);
    }
    std::vector<std::string> mLogins;
};

// Gives each test a fresh store, stage and set of fakes. mServices points into the fixture and the
// hooks capture it, so screens must be destroyed before the fixture; tests hold them in local
// variables, which end first. Objects a test adds to mServices or mHooks need the same care and
// are declared before the screens.
class ScreensFixture : public ::testing::Test {
protected:
    ScreensFixture() {
        // The cached profile is shared by the whole process, so one left by an earlier test would
        // hide what this test's store holds. The destructor forgets it again for the tests that
        // follow.
        LocalPlayerProfile::Forget();
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        mServices.mPreferences = &mStore;
        mServices.mSound = &mSound;
        mServices.mSocial = &mSocial;
        mServices.mPictures = &mPictures;
        mServices.mBackend = &mBackend;
        // Reads the flag at each call, so a test can go online or offline after the screens are
        // built.
        mServices.mIsOnline = [this] { return mOnline; };
        // Notes the seat count without starting a match; the mode is dropped. The reload and quit
        // hooks likewise just count, so the same UIManager stays in place after a reload and can
        // still be examined.
        mHooks.mLaunchGame = [this](Game::GameMode, int seats) { mLaunched.push_back(seats); };
        mHooks.mReloadMainScene = [this] { ++mReloads; };
        mHooks.mQuit = [this] { ++mQuits; };
        mHooks.mShare = [this](const std::string& text, const std::string&) {
            mShared = text;
            // Reports the sharing as done, which is the outcome that lets the screens show their
            // notice.
            return true;
        };
    }
    ~ScreensFixture() override { LocalPlayerProfile::Forget(); }

    // Builds and starts screens over the fixture's stage. When the result is assigned to a pointer
    // that already holds screens, the new ones are built and started before the old ones are
    // destroyed; a test that wants the old ones gone first calls reset.
    std::unique_ptr<Presentation::UIManager> MakeScreens(
        VantoraConstants::Skins skin = VantoraConstants::Skins::Corvinel) {
        auto screens = std::make_unique<Presentation::UIManager>(mStage, skin, mServices, mHooks);
        screens->Start();
        return screens;
    }
    // Returns false for a control that is missing or cannot be reached by a tap, so one assertion
    // covers its presence, its visibility to the player and the tap itself. The screen must have a
    // view, as its pointer is used unchecked. The checks run left to right: nothing is tapped
    // unless the first two pass.
    bool Tap(Presentation::UIManager& screens, ScreenID screen, std::string_view control) {
        const Ui::View* view = screens.ScreenView(screen)->Find(control);
        return view != nullptr && Ui::IsTapReachable(mStage, *view) && Ui::TapView(mStage, *view);
    }
    // With a saved profile the screens start at the title; without one they start at profile
    // creation. The number 4 picks the picture "guest4". The assertion leaves just this helper
    // when it fails, not the test that called it.
    void SaveGuest() { ASSERT_TRUE((SavedProfile{"Guest", "4", "Ann"}.Write(mStore).IsOk())); }

    QuietDebugLog mQuiet;
    // Members are built from here down and destroyed in reverse: the store needs the folder, the
    // sound switches need the store, and the stage at the end needs the scheduler and the metrics.
    // Keep that order when adding members.
    Platform::TemporaryDirectory mFolder;
    Platform::PreferenceStore mStore{mFolder.Path() / "preferences.json"};
    App::StoredSoundSwitches mSound{mStore};
    FakeSocialLogin mSocial;
    CountingPictureFetch mPictures;
    CountingBackend mBackend;
    bool mOnline = false;
    Presentation::ScreenServices mServices;
    Presentation::ScreenHooks mHooks;
    std::vector<int> mLaunched;
    int mReloads = 0;
    int mQuits = 0;
    std::string mShared;
    Platform::Scheduler mScheduler;
    Ui::ApproximateMetrics mMetrics;
    Ui::Stage mStage{mScheduler, mMetrics};
};

TEST_F(ScreensFixture, BackKeyLeadsWhereEachScreenSays) {
    SaveGuest();
    // mReach leads from the start screen to mFrom, and a single press of the back key must then
    // lead to mAfterBack.
    struct Case {
        const char* mName;
        std::function<void(Presentation::UIManager&)> mReach;
        ScreenID mFrom;
        ScreenID mAfterBack;
    };
    using UI = Presentation::UIManager;
    // Most targets are fixed by the screen, but some depend on the way there. The seat count goes
    // back to the title in a single-player game and to the create-or-join screen for a private
    // room, and the no-internet screen goes back to whatever it was opened over, here the seat
    // count.
    const std::vector<Case> cases = {
        {"title", [](UI&) {}, ScreenID::Title, ScreenID::Exit},
        {"quit dialog", [](UI& ui) { ui.Back(); }, ScreenID::Exit, ScreenID::Title},
        {"seat count", [](UI& ui) { ui.StartSingleplayer(); }, ScreenID::VersusPlayer, ScreenID::Title},
        {"seat count of a private room",
         [this](UI& ui) {
             mOnline = true;
             ui.StartPrivateOnlineMultiplayer();
             ui.OnCreateRoom();
         },
         ScreenID::VersusPlayer, ScreenID::CreateOrJoinPrivateRoom},
        {"create or join",
         [this](UI& ui) {
             mOnline = true;
             ui.StartPrivateOnlineMultiplayer();
         },
         ScreenID::CreateOrJoinPrivateRoom, ScreenID::Title},
        {"creating", [](UI& ui) { ui.OnCreatingPrivateRoom(); }, ScreenID::CreatingRoom,
         ScreenID::CreateOrJoinPrivateRoom},
        {"created", [](UI& ui) { ui.OnPrivateRoomCreated(1234); }, ScreenID::PrivateRoomCreated,
         ScreenID::CreateOrJoinPrivateRoom},
        {"waiting", [](UI& ui) { ui.OnCreatorJoinedRoom(1234); }, ScreenID::WaitingForOthers,
         ScreenID::CreateOrJoinPrivateRoom},
        {"join",
         [this](UI& ui) {
             mOnline = true;
             ui.OnJoinPrivateRoom();
         },
         ScreenID::JoinPrivateRoom, ScreenID::CreateOrJoinPrivateRoom},
        {"join without a network",
         [](UI& ui) {
             ui.StartSingleplayer();
             ui.OnJoinPrivateRoom();
         },
         ScreenID::NoInternet, ScreenID::VersusPlayer},
        {"joining", [](UI& ui) { ui.OnJoiningPrivateRoom(); }, ScreenID::JoiningRoom,
         ScreenID::CreateOrJoinPrivateRoom},
        {"invalid code", [](UI& ui) { ui.OnJoinRoomFailed(9876); }, ScreenID::InvalidRoomCode,
         ScreenID::CreateOrJoinPrivateRoom},
        {"creation failed", [](UI& ui) { ui.OnPrivateRoomCreationFailed(); }, ScreenID::RoomCreationFailed,
         ScreenID::CreateOrJoinPrivateRoom},
        {"no internet from the seat count",
         [](UI& ui) {
             ui.StartSingleplayer();
             ui.OnNoInternet();
         },
         ScreenID::NoInternet, ScreenID::VersusPlayer},
        {"update from the title", [](UI& ui) { ui.OpenLatestBuildMessage(); }, ScreenID::UpdateGame,
         ScreenID::Title},
        {"settings", [](UI& ui) { ui.OnSettingsMenu(); }, ScreenID::Settings, ScreenID::Title},
        {"history", [](UI& ui) { ui.OpenHistory(); }, ScreenID::History, ScreenID::Title},
        {"help",
         [](UI& ui) {
             ui.OnSettingsMenu();
             ui.OpenHelpWindow();
         },
         ScreenID::Help, ScreenID::Settings},
        {"profile with a saved profile", [](UI& ui) { ui.OnEditProfile(); }, ScreenID::ProfileEdit,
         ScreenID::Title},
        {"lost connection", [](UI& ui) { ui.OnLostConnection(); }, ScreenID::LostConnection, ScreenID::Title},
        {"a saved match refused", [](UI& ui) { ui.OnResumeRefused("It was put aside (not JSON).", false); },
         ScreenID::ResumeRefused, ScreenID::Title},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // Some cases switch the network on while reaching their screen, so it is switched off
        // again here; "join without a network" would otherwise reach the join screen instead of
        // the no-internet one.
        mOnline = false;
        // The reload count runs on through the loop, so each case compares against the count it
        // started with.
        const int reloads = mReloads;
        auto screens = MakeScreens();
        c.mReach(*screens);
        ASSERT_EQ(screens->CurrentScreen(), c.mFrom);
        mStage.Back();
        EXPECT_EQ(screens->CurrentScreen(), c.mAfterBack);
        // Some screens have no view of their own, so a null view passes; a view that exists must
        // really be shown, not just named as current.
        EXPECT_TRUE(screens->ScreenView(c.mAfterBack) == nullptr ||
                    screens->ScreenView(c.mAfterBack)->IsShown());
        // Leaving the lost-connection screen is the one case here that rebuilds the main scene.
        // Any other screen that reloads would throw away the state the player goes back to.
        EXPECT_EQ(mReloads - reloads, c.mFrom == ScreenID::LostConnection ? 1 : 0);
    }
}

// SaveGuest is left out on purpose: an empty store is what makes this a first start.
TEST_F(ScreensFixture, ProfileCreationIsTheOnlyWayOnFirstStartAndIsSaved) {
    auto screens = MakeScreens();
    ASSERT_EQ(screens->CurrentScreen(), ScreenID::ProfileCreate);
    // The back key has nowhere to lead before a profile exists, so it leaves the screen as it is.
    // For the same reason the edit screen hides its back control below.
    mStage.Back();
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::ProfileCreate);
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileCreate, "createProfile"));
    ASSERT_EQ(screens->CurrentScreen(), ScreenID::ProfileEdit);
    EXPECT_FALSE(screens->ScreenView(ScreenID::ProfileEdit)->Find("back")->IsShown());
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "guestPicture9"));
    Ui::TapView(mStage, screens->Profiles().NameField());
    // The blanks around the name are trimmed on saving, while the one inside stays: the store, the
    // title and the login all get "Ann Lee".
    mStage.TextInput("  Ann Lee  ");
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "done"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::Title);
    EXPECT_EQ(mStore.GetString("ProfileSetup"), "True");
    EXPECT_EQ(mStore.GetString("LocalPlayer_Mode"), "Guest");
    // For a guest the stored id is the number of the picture, so tapping picture 9 is saved as
    // "9". The title draws it as "avatar_09", while the profile names it "guest9".
    EXPECT_EQ(mStore.GetString("LocalPlayer_ID"), "9");
    EXPECT_EQ(mStore.GetString("LocalPlayer_Name"), "Ann Lee");
    EXPECT_EQ(screens->Title().ProfileName().Text(), "Ann Lee");
    EXPECT_EQ(screens->Title().ProfilePicture().Picture(), "avatar_09");
    EXPECT_EQ(mBackend.mLogins, std::vector<std::string>{"Ann Lee,Guest,9"});

    // A blank name is saved as "Guest"; the next scene takes the profile from the cache and logs in again.
    screens->OnEditProfile();
    Ui::TapView(mStage, screens->Profiles().NameField());
    // Twelve presses empty the field whether it holds the seven characters of "Ann Lee" or the
    // eleven typed with their blanks; the presses left over fall on an empty field.
    for (int k = 0; k < 12; ++k) {
        mStage.Backspace();
    }
    mStage.TextInput("   ");
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "done"));
    EXPECT_EQ(mStore.GetString("LocalPlayer_Name"), "Guest");
    // Destroys the old screens before the new ones are built, as when one scene ends and the next
    // begins. The cached profile is not forgotten here, so it carries over.
    screens.reset();
    screens = MakeScreens();
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::Title);
    EXPECT_EQ(screens->Profile().name, "Guest");
    EXPECT_EQ(screens->Profile().photo, "guest9");
    EXPECT_TRUE(screens->Title().EditButton().IsUsable());
    EXPECT_EQ(mBackend.mLogins.back(), "Guest,Guest,9");
}

// The profile keeps the first word of the trimmed name: "Maria Luisa Ortega" becomes "Maria" and "
// Bo " becomes "Bo". With picture bytes the photo is "profile_photo", without them "default". A
// cancelled login leaves the guest profile as it was, name and picture included.
TEST_F(ScreensFixture, FacebookLoginTakesTheFirstNameAndFallsBackOnFailures) {
    struct Case {
        const char* mName;
        Platform::Result<SocialProfile> mResult;
        bool mFacebook;
        std::string mSavedName;
        std::string mPhoto;
    };
    const std::vector<Case> cases = {
        {"success", SocialProfile{"77", "Maria Luisa Ortega", {9, 9}}, true, "Maria", "profile_photo"},
        {"no picture", SocialProfile{"78", " Bo ", {}}, true, "Bo", "default"},
        {"cancelled", Platform::Status::Error("cancelled"), false, "Ann", "guest4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        // The case before may have saved and cached a Facebook profile, so each turn forgets the
        // cache and writes the guest again. Writing alone would not do, since the cached profile
        // is taken first.
        LocalPlayerProfile::Forget();
        SaveGuest();
        auto screens = MakeScreens();
        mOnline = true;
        screens->OnEditProfile();
        ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "facebookLogin"));
        // The fake gives its code inside Begin, so the status shows it right after the tap. The
        // result comes with Finish, which is why this check has to stand before it.
        EXPECT_NE(screens->Profiles().LoginStatus().Text().find("WXYZ-1234"), std::string::npos);
        mSocial.Finish(c.mResult);
        EXPECT_EQ(screens->Profiles().IsFacebookLogin(), c.mFacebook);
        ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "done"));
        EXPECT_EQ(mStore.GetString("LocalPlayer_Name"), c.mSavedName);
        EXPECT_EQ(mStore.GetString("LocalPlayer_Mode"), c.mFacebook ? "Facebook" : "Guest");
        EXPECT_EQ(screens->Profile().photo, c.mPhoto);
    }
    // A reload after the match keeps the downloaded picture; a fresh process downloads it once.
    mPictures.mAsked.clear();
    auto screens = MakeScreens();
    // The last case was cancelled, so the cached profile is the guest's and no picture is asked
    // for.
    EXPECT_EQ(screens->Profile().loginMode, "Guest");
    ASSERT_TRUE((SavedProfile{"Facebook", "77", "Maria"}.Write(mStore).IsOk()));
    // Drops the cached guest, so the next screens read the Facebook profile just written to the
    // store. The first of the two builds downloads the picture for id "77" and the second finds it
    // in the cache, which leaves exactly one entry in the list.
    LocalPlayerProfile::Forget();
    screens = MakeScreens();
    screens = MakeScreens();
    EXPECT_EQ(mPictures.mAsked, std::vector<std::string>{"77"});
    EXPECT_EQ(screens->Profile().photo, "profile_photo");
}

// A machine without the social login's settings: the profile screen says so and offers no login, online
// or not, instead of a network error.
TEST_F(ScreensFixture, AnUnconfiguredSocialLoginIsSaidToBeUnavailableAndOffersNoButton) {
    SaveGuest();
    Services::HttpClient http;
    Services::DeviceSocialLogin unconfigured(http, mScheduler, Services::SocialLoginSettings{});
    // Must be set before the screens are built. The client and the login are declared ahead of the
    // screens and so outlive them.
    mServices.mSocial = &unconfigured;
    for (const bool online : {false, true}) {
        SCOPED_TRACE(online);
        mOnline = online;
        auto screens = MakeScreens();
        screens->OnEditProfile();
        EXPECT_FALSE(Tap(*screens, ScreenID::ProfileEdit, "facebookLogin"));
        EXPECT_EQ(screens->Profiles().LoginStatus().Text(),
                  "Facebook login is not available on this device.");
        // The button cannot be tapped, so its handler is called directly to check that it refuses
        // on its own as well. The second of simulated time lets any work it may have scheduled
        // show up before the screen and the text are read again.
        screens->Profiles().OnFacebookLogin();
        mScheduler.RunUntilIdle(1.0);
        EXPECT_EQ(screens->CurrentScreen(), ScreenID::ProfileEdit);
        EXPECT_EQ(screens->Profiles().LoginStatus().Text(),
                  "Facebook login is not available on this device.");
    }
    // A configured login keeps its button and says nothing until it is tapped.
    mServices.mSocial = &mSocial;
    auto screens = MakeScreens();
    screens->OnEditProfile();
    EXPECT_EQ(screens->Profiles().LoginStatus().Text(), "");
    mOnline = true;
    EXPECT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "facebookLogin"));
}

TEST_F(ScreensFixture, LoggingOutPicksARandomGuestPicture) {
    SaveGuest();
    auto screens = MakeScreens();
    mOnline = true;
    screens->OnEditProfile();
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "facebookLogin"));
    mSocial.Finish(SocialProfile{"5", "Kim", {}});
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "facebookLogout"));
    EXPECT_FALSE(screens->Profiles().IsFacebookLogin());
    ASSERT_TRUE(Tap(*screens, ScreenID::ProfileEdit, "done"));
    EXPECT_EQ(mStore.GetString("LocalPlayer_Mode"), "Guest");
    // The picture is random, so the test holds it to the valid range from 0 up to, but not
    // including, the picture count. The conversion throws if the saved id is not a number, which
    // fails the test too.
    const int id = std::stoi(mStore.GetString("LocalPlayer_ID"));
    EXPECT_GE(id, 0);
    EXPECT_LT(id, LocalPlayerProfile::kGuestPictureCount);
}

TEST_F(ScreensFixture, OnlinePlayWithoutAServerShowsNoInternetAndKeepsTheScreen) {
    SaveGuest();
    auto screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "online"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::NoInternet);
    // The no-internet screen lies over the title instead of replacing it, so the title is still
    // shown and "ok" only has to uncover it. The network flag is off by default in the fixture.
    EXPECT_TRUE(screens->ScreenView(ScreenID::Title)->IsShown());
    ASSERT_TRUE(Tap(*screens, ScreenID::NoInternet, "ok"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::Title);
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "withFriends"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::NoInternet);
}

// The hooks just note what they are asked, so the server's answers are given by hand:
// OnPrivateRoomCreated and OnCreatorJoinedRoom are called where a real room would report back. The
// list of requests is compared once at the end of the room flow, which also proves that no step
// asked twice or out of turn.
TEST_F(ScreensFixture, OnlineControlsReachTheRoomFlowAndTheSearchIsShownAsTheMatchmakerHasIt) {
    SaveGuest();
    mOnline = true;
    std::vector<std::string> asked;
    Matchmaker matchmaker;
    mHooks.mOnline.mFindMatch = [&](int count) { asked.push_back("find " + std::to_string(count)); };
    mHooks.mOnline.mCreateRoomCode = [&]() -> std::optional<int> { return 4821; };
    mHooks.mOnline.mCreatePrivateRoom = [&](int count) {
        asked.push_back("create " + std::to_string(count));
    };
    mHooks.mOnline.mCreatorJoinRoom = [&] { asked.push_back("wait"); };
    mHooks.mOnline.mJoinPrivateRoom = [&](int code) { asked.push_back("join " + std::to_string(code)); };
    mHooks.mOnline.mLeave = [&] { asked.push_back("leave"); };
    mHooks.mOnline.mMatchmaker = [&] { return &matchmaker; };
    auto screens = MakeScreens();

    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "online"));
    // The same "play" control serves two paths. Reached from "online" it searches for a match,
    // "find 2"; reached from "createRoom" below it asks for a private room, "create 2". The 2 is
    // the seat count as it stands when nobody moves the slider.
    ASSERT_TRUE(Tap(*screens, ScreenID::VersusPlayer, "play"));
    ASSERT_TRUE(Tap(*screens, ScreenID::VersusPlayer, "back"));
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "withFriends"));
    ASSERT_TRUE(Tap(*screens, ScreenID::CreateOrJoinPrivateRoom, "createRoom"));
    EXPECT_EQ(screens->RoomCode(), 4821);
    ASSERT_TRUE(Tap(*screens, ScreenID::VersusPlayer, "play"));
    screens->OnPrivateRoomCreated(4821);
    ASSERT_TRUE(Tap(*screens, ScreenID::PrivateRoomCreated, "continue"));
    screens->OnCreatorJoinedRoom(4821, 1, 3);
    EXPECT_EQ(
        static_cast<const Ui::Label*>(screens->ScreenView(ScreenID::WaitingForOthers)->Find("playersJoined"))
            ->Text(),
        "Players joined: 1/3");
    // Going back from the waiting room gives up the room, which is the first "leave" in the list.
    // The earlier step back from the seat count asks for nothing.
    mStage.Back();
    screens->OnJoinPrivateRoom();
    // An empty field joins nothing; four typed digits join that room.
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "join"));
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "codeField"));
    mStage.TextInput("4821");
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "join"));
    EXPECT_EQ(asked, (std::vector<std::string>{"find 2", "create 2", "wait", "leave", "join 4821"}));

    matchmaker.StartFindingMatch();
    matchmaker.LoadFindingMatchProfiles(2, "Ann", "guest4");
    screens->ShowMatchmaking(2);
    // Sixty-five seconds of searching is one minute and five seconds, read below as "01:05".
    matchmaker.TimeHandler(65.0);
    // The last argument is the seat. Seat 0 is this device's player, so seat 1 appears in slot0
    // and seat 2 in slot1.
    matchmaker.FoundPlayer(0, "Bartholomew", "guest2", 1);
    matchmaker.FoundPlayer(0, "Cy", "guest3", 2);
    // Frees seat 2 again: slot1 loses "Cy" and its picture and goes back to "?", while slot0 keeps
    // its player.
    matchmaker.FindPlayerAgain(0, 2);
    // The screen copies the matchmaker's state when the scheduler runs, so without this step the
    // labels would still show what stood there before the changes.
    mScheduler.RunNext();
    const Ui::View& screen = *screens->ScreenView(ScreenID::MatchMaker);
    // Splits a path such as "slot0/name" at the slash and looks for the second part inside the
    // first. Every slot uses the same inner names, so a search from the screen could find another
    // slot's label.
    const auto text = [&](const std::string& path) {
        const Ui::View* slot = screen.Find(path.substr(0, path.find('/')));
        return static_cast<const Ui::Label*>(slot->Find(path.substr(path.find('/') + 1)))->Text();
    };
    EXPECT_EQ(static_cast<const Ui::Label*>(screen.Find("timerLabel"))->Text(), "01:05");
    // A long name is cut to its first seven letters and two dots to fit the slot.
    EXPECT_EQ(text("slot0/name"), "Barthol..");
    EXPECT_TRUE(screen.Find("slot0")->Find("picture")->IsShown());
    EXPECT_EQ(text("slot1/name"), "?");
    EXPECT_FALSE(screen.Find("slot1")->Find("picture")->IsShown());
    EXPECT_FALSE(screen.Find("slot2")->IsShown());
    // The leave dialog: opened by the back key, confirmed by its own control, closed for good once the
    // start is scheduled.
    mStage.Back();
    ASSERT_TRUE(screens->IsLeaveMatchmakingDialogShown());
    // Once the match is ready the open dialog closes and the back key no longer opens it, so the
    // player cannot leave a match that is about to start. Setting the flag back to false makes
    // leaving possible again.
    screens->SetMatchReady(true);
    EXPECT_FALSE(screens->IsLeaveMatchmakingDialogShown());
    mStage.Back();
    EXPECT_FALSE(screens->IsLeaveMatchmakingDialogShown());
    screens->SetMatchReady(false);
    mStage.Back();
    ASSERT_TRUE(Tap(*screens, ScreenID::MatchMaker, "leave"));
    EXPECT_EQ(asked.back(), "leave");
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::VersusPlayer);
}

// A searching slot's reel of pictures turns a step a frame and comes round; a found slot's reel stops and
// gives way to the picture. No text of the screen marks the seats still free as anything.
TEST_F(ScreensFixture, TheMatchmakingReelsTurnWhileTheirSlotsSearch) {
    SaveGuest();
    mOnline = true;
    Matchmaker matchmaker;
    mHooks.mOnline.mMatchmaker = [&] { return &matchmaker; };
    auto screens = MakeScreens();
    matchmaker.StartFindingMatch();
    matchmaker.LoadFindingMatchProfiles(3, "Ann", "guest4");
    screens->ShowMatchmaking(3);
    const Ui::View& screen = *screens->ScreenView(ScreenID::MatchMaker);
    const auto strip = [&](int slot) -> const Ui::View& {
        return *screen.Find("slot" + std::to_string(slot))->Find("reelStrip");
    };
    // One step of the game loop: the matchmaker's clock moves first, so that the screen's update
    // in the same frame sees the new time.
    const auto frame = [&] {
        matchmaker.TimeHandler(1.0 / 60.0);
        mScheduler.AdvanceFrame(1.0 / 60.0);
    };
    frame();
    // The distance after which the reel shows the same pictures again. The expectations below are
    // fractions of it, so they hold if the number of pictures or their pitch changes.
    const float lap =
        static_cast<float>(Presentation::UIManager::kReelPictures) * Presentation::UIManager::kReelPitch;
    const float first = strip(0).Position().y;
    const float second = strip(1).Position().y;
    // The second slot's reel starts a fifth of a lap further on.
    EXPECT_NEAR(first - second, 0.2f * lap, 0.5f);
    for (int k = 0; k < 10; ++k) {
        frame();
    }
    // A reel moves up, towards smaller y, by a hundredth of a lap each frame: ten frames make 0.1
    // of a lap, and the thirty further down make 0.3. The half-unit tolerance takes up rounding.
    EXPECT_NEAR(first - strip(0).Position().y, 0.1f * lap, 0.5f);
    EXPECT_TRUE(screen.Find("slot0")->Find("reel")->IsShown());

    matchmaker.FoundPlayer(0, "Bo", "guest2", 1);
    frame();
    const float stopped = strip(0).Position().y;
    const float turning = strip(1).Position().y;
    for (int k = 0; k < 30; ++k) {
        frame();
    }
    EXPECT_FALSE(screen.Find("slot0")->Find("reel")->IsShown());
    EXPECT_TRUE(screen.Find("slot0")->Find("picture")->IsShown());
    // Compared exactly, without a tolerance, because a stopped reel must not move at all.
    EXPECT_EQ(strip(0).Position().y, stopped);
    EXPECT_NEAR(turning - strip(1).Position().y, 0.3f * lap, 0.5f);
    // Past the end of its lap the reel comes round to its start instead of running off its pictures.
    const float start = -screen.Find("slot1")->Find("reel")->Size().y / 2 + strip(1).Size().y / 2;
    // The second reel began 0.2 of a lap on and has turned for 41 frames since, so it stands near
    // 0.61. Seventy more would bring it to 1.31, and coming round leaves it near 0.31, below the
    // 0.6 asked for after the loop. The checks inside hold it within one lap at each frame.
    for (int k = 0; k < 70; ++k) {
        frame();
        ASSERT_GE(start - strip(1).Position().y, -0.5f);
        ASSERT_LE(start - strip(1).Position().y, lap + 0.5f);
    }
    EXPECT_LT(start - strip(1).Position().y, 0.6f * lap);

    // Held in a std::function because a lambda cannot call itself by an auto name. It walks down
    // through all children, hidden ones included, so a label that shows up later is covered as
    // well.
    const std::function<void(const Ui::View&)> noMark = [&](const Ui::View& view) {
        if (const auto* label = dynamic_cast<const Ui::Label*>(&view)) {
            EXPECT_EQ(label->Text().find("filled"), std::string::npos) << label->Text();
        }
        for (const auto& child : view.Children()) {
            noMark(*child);
        }
    };
    noMark(screen);
}

// Scrolled to its end, either help window shows the last line of its text above the scroll's bottom edge.
TEST_F(ScreensFixture, TheWholeHelpTextCanBeScrolledIntoView) {
    SaveGuest();
    auto screens = MakeScreens();
    for (const ScreenID screen : {ScreenID::Help, ScreenID::Help2}) {
        SCOPED_TRACE(static_cast<int>(screen));
        Ui::View& window = *screens->ScreenView(screen);
        auto& scroll = dynamic_cast<Ui::ScrollArea&>(*window.Find("helpScroll"));
        const auto& text = dynamic_cast<const Ui::Label&>(*window.Find("helpText"));
        scroll.SetScrollFraction(1.0f);
        // The scroll position takes effect in the layout, so this has to come before any place is
        // read.
        mStage.UpdateLayout();
        const Ui::TextLayout& layout = text.Layout(mStage.Metrics());
        ASSERT_FALSE(layout.lines.empty());
        const Ui::TextLine& last = layout.lines.back();
        // The label's top in the scroll area's frame, from the label's and the content's centred places.
        const float labelTop = scroll.Content().Position().y + text.Position().y - text.Size().y / 2;
        EXPECT_LE(labelTop + last.y + last.height, scroll.Size().y / 2 + 0.5f);
        // Makes sure the line measured is the true end of the help text, not the last line of a
        // text cut short.
        EXPECT_NE(last.runs.back().text.find("the game."), std::string::npos) << last.runs.back().text;
    }
}

// Each skin invites to itself, in the text and in its subject.
TEST_F(ScreensFixture, ShareCodeHandsOnTheInvitationAndSaysSo) {
    SaveGuest();
    mServices.mStoreLink = "https://store.example/app";
    std::string subject;
    // Replaces the fixture's hook, which drops the subject, and has to be in place before the
    // screens are built in the loop.
    mHooks.mShare = [&](const std::string& text, const std::string& shareSubject) {
        mShared = text;
        subject = shareSubject;
        return true;
    };
    for (const auto& [skin, game] : {std::pair{VantoraConstants::Skins::Corvinel, "Corvinel"},
                                     std::pair{VantoraConstants::Skins::Vantora, "Vantora"}}) {
        SCOPED_TRACE(game);
        auto screens = MakeScreens(skin);
        screens->OnPrivateRoomCreated(4821);
        ASSERT_TRUE(Tap(*screens, ScreenID::PrivateRoomCreated, "share"));
        // Compared as a whole, blanks and line breaks included, because the text is handed to
        // other apps exactly as it stands. The room code comes from OnPrivateRoomCreated and the
        // link from the services.
        EXPECT_EQ(mShared, std::string("I want to play ") + game +
                               " with you!\n\nPlease install\n\nAndroid App: https://store.example/app \n\n "
                               "After installing the game, tap on \"Play With Friends\" and select \"Join "
                               "Room\" and enter this Room Code 4821.\n\n Thanks!");
        EXPECT_EQ(subject, std::string("Invitation to play ") + game);
        EXPECT_TRUE(screens->Notice()->Parent()->IsShown());
    }
}

TEST_F(ScreensFixture, SettingsSwitchesPersistAcrossRuns) {
    SaveGuest();
    {
        auto screens = MakeScreens();
        ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
        ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "musicSwitch"));
        EXPECT_FALSE(mSound.IsMusicOn());
        EXPECT_TRUE(mSound.AreEffectsOn());
    }
    // Opens the same file a second time while mStore is still alive, so the switch must have been
    // written when it was tapped, not when the store closes. Effects were never touched and must
    // still read as on.
    Platform::PreferenceStore again(mFolder.Path() / "preferences.json");
    App::StoredSoundSwitches sound(again);
    EXPECT_FALSE(sound.IsMusicOn());
    EXPECT_TRUE(sound.AreEffectsOn());
    EXPECT_EQ(again.GetString("BGMusic"), "False");
    auto screens = MakeScreens();
    EXPECT_EQ(
        dynamic_cast<const Ui::Label*>(screens->ScreenView(ScreenID::Title)->Find("musicStatus"))->Text(),
        "OFF");
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "musicSwitch"));
    EXPECT_EQ(mStore.GetString("BGMusic"), "True");
}

// The title's and the pause menu's sound controls switch the sound they show, and every switch shows its
// state by its fill, not only by its word.
TEST_F(ScreensFixture, SoundSwitchesOnEveryScreenSwitchAndShowTheirStateByTheirFill) {
    SaveGuest();
    auto screens = MakeScreens();
    // Returns a copy of the colour, so a fill read before a tap can be compared with the one after
    // it. The named control must exist and have a fill.
    const auto fill = [&](ScreenID screen, std::string_view name) {
        return *screens->ScreenView(screen)->Find(name)->Fill();
    };
    struct Case {
        ScreenID mScreen;
        const char* mSwitch;
        bool mMusic;
    };
    for (const Case& c :
         {Case{ScreenID::Title, "musicSwitch", true}, Case{ScreenID::Title, "effectsSwitch", false},
          Case{ScreenID::Pause, "musicSwitch", true}, Case{ScreenID::Pause, "effectsSwitch", false},
          Case{ScreenID::Settings, "musicSwitch", true}, Case{ScreenID::Settings, "effectsSwitch", false}}) {
        SCOPED_TRACE(c.mSwitch);
        // Brings up the screen directly, which matters for the pause menu: no match is running
        // that could be paused.
        screens->ShowForPicture(c.mScreen);
        const bool before = c.mMusic ? mSound.IsMusicOn() : mSound.AreEffectsOn();
        const Ui::Color onFill = fill(c.mScreen, c.mSwitch);
        ASSERT_TRUE(Tap(*screens, c.mScreen, c.mSwitch));
        EXPECT_NE(c.mMusic ? mSound.IsMusicOn() : mSound.AreEffectsOn(), before);
        EXPECT_NE(fill(c.mScreen, c.mSwitch), onFill);
        // The second tap returns the switch to where it was. That proves the fill follows the
        // state, and it leaves the sound unchanged for the next case, which may show the same
        // setting on another screen.
        ASSERT_TRUE(Tap(*screens, c.mScreen, c.mSwitch));
        EXPECT_EQ(fill(c.mScreen, c.mSwitch), onFill);
    }
}

TEST_F(ScreensFixture, ALongNameEndsInAnEllipsisBeforeTheEditPill) {
    ASSERT_TRUE((SavedProfile{"Guest", "4", "Maximilian Thorn"}.Write(mStore).IsOk()));
    auto screens = MakeScreens();
    const Ui::View& title = *screens->ScreenView(ScreenID::Title);
    const auto& name = dynamic_cast<const Ui::Label&>(*title.Find("profileName"));
    const Ui::View& edit = *title.Find("editProfile");
    const Ui::TextLayout& layout = name.Layout(mStage.Metrics());
    ASSERT_EQ(layout.lines.size(), 1u);
    const std::string& shown = layout.lines[0].runs.back().text;
    // The ellipsis is a single character but takes three bytes in UTF-8, hence the last three
    // bytes of the text.
    EXPECT_EQ(shown.substr(shown.size() - 3), "\u2026");
    // The text's right end, on the canvas, against the pill's left edge.
    const float textRight = name.WorldCorners()[0].x + layout.lines[0].runs[0].x + layout.lines[0].width;
    EXPECT_LT(textRight, edit.WorldCorners()[0].x);
}

// Every card's title, however long, is drawn clear of its back control, which stands at the top left.
TEST_F(ScreensFixture, TitlesKeepClearOfTheBackControlAtTheTopLeft) {
    SaveGuest();
    auto screens = MakeScreens();
    int checked = 0;
    for (int k = 0; k < Presentation::kScreenCount; ++k) {
        const Ui::View* screen = screens->ScreenView(static_cast<ScreenID>(k));
        const Ui::View* card = screen != nullptr ? screen->Find("card") : nullptr;
        const auto* title = card != nullptr ? dynamic_cast<const Ui::Label*>(card->Find("title")) : nullptr;
        const Ui::View* back = card != nullptr ? card->Find("back") : nullptr;
        // The back control must sit directly in the card, because positions are relative to the
        // parent and could not be compared otherwise.
        if (title == nullptr || back == nullptr || back->Parent() != card) {
            continue;
        }
        SCOPED_TRACE(Presentation::kScreenNames[static_cast<std::size_t>(k)]);
        ++checked;
        EXPECT_LT(back->Position().x, 0);
        // The longest title seen on a card, in the title's own style.
        Ui::Label longest("longest", "Play With Friends Online Now");
        longest.SetSize(title->Size());
        longest.SetFontSize(title->FontSize());
        longest.SetBold(title->IsBold());
        longest.SetOverflow(title->OverflowMode());
        const Ui::TextLayout& layout = longest.Layout(mStage.Metrics());
        ASSERT_EQ(layout.lines.size(), 1u);
        // The label may be wider than its text, so the run's offset inside it is added to its left
        // edge. For a title 600 wide at 0 whose text starts 60 in, the text begins at -240; a back
        // control 50 wide at -290 ends at -265, which leaves a gap of 25 and meets the 24 asked
        // for.
        const float textLeft = title->Position().x - title->Size().x / 2 + layout.lines[0].runs[0].x;
        const float backRight = back->Position().x + back->Size().x / 2;
        EXPECT_GE(textLeft - backRight, 24);
    }
    // Without this the test would pass while checking nothing, for example after a control was
    // renamed.
    EXPECT_GT(checked, 0);
}

TEST_F(ScreensFixture, TryAgainAfterAWrongCodeKeepsTheTypedCode) {
    SaveGuest();
    mOnline = true;
    std::vector<int> joined;
    mHooks.mOnline.mJoinPrivateRoom = [&](int code) { joined.push_back(code); };
    auto screens = MakeScreens();
    screens->OnJoinPrivateRoom();
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "codeField"));
    mStage.TextInput("4812");
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "join"));
    // The room's refusal is given by hand, since the hook only notes the code. The code is sent
    // twice in all, the second time without any typing.
    screens->OnJoinRoomFailed(4812);
    ASSERT_TRUE(Tap(*screens, ScreenID::InvalidRoomCode, "ok"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::JoinPrivateRoom);
    const auto& field = dynamic_cast<const Ui::InputField&>(
        *screens->ScreenView(ScreenID::JoinPrivateRoom)->Find("codeField"));
    EXPECT_EQ(field.Text(), "4812");
    ASSERT_TRUE(Tap(*screens, ScreenID::JoinPrivateRoom, "join"));
    EXPECT_EQ(joined, (std::vector<int>{4812, 4812}));
}

TEST_F(ScreensFixture, TheWaitingRoomNamesTheMembersAsTheyArriveAndLeave) {
    SaveGuest();
    auto screens = MakeScreens();
    const auto names = [&] {
        return dynamic_cast<const Ui::Label&>(
                   *screens->ScreenView(ScreenID::WaitingForOthers)->Find("joinedNames"))
            .Text();
    };
    screens->OnCreatorJoinedRoom(4821, 1, 4);
    EXPECT_EQ(names(), "Ann");
    screens->FoundPlayer("Bea", "Guest", "2", 1, 0);
    // A member who sends no name is listed as "Guest".
    screens->FoundPlayer("", "Guest", "3", 2, 0);
    screens->FoundPlayer("Cy", "Guest", "5", 3, 0);
    EXPECT_EQ(names(), "Ann, Bea, Guest, Cy");
    // Those after a member who left move down a seat.
    screens->FindPlayerAgain(1, 0);
    EXPECT_EQ(names(), "Ann, Guest, Cy");
    screens->FoundPlayer("Dee", "Guest", "6", 3, 0);
    EXPECT_EQ(names(), "Ann, Guest, Cy, Dee");
}

// The lengths the device hosts with are chosen on the settings screen, kept across runs, and counted by the
// timed games it plays alone.
TEST_F(ScreensFixture, TheTurnAndBidLengthsAreChosenInTheSettingsAndKept) {
    SaveGuest();
    auto screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    // Captures the pointer by reference because the screens are built anew further down; the
    // caption is then read from the new ones.
    const auto caption = [&screens](std::string_view button) {
        return static_cast<const Ui::Label*>(
                   screens->ScreenView(ScreenID::Settings)->Find(button)->Find("caption"))
            ->Text();
    };
    EXPECT_EQ(caption("turnLength"), "TURN TIME: 60 s");
    EXPECT_EQ(caption("bidLength"), "BID TIME: 15 s");
    // Starting from the default of 60, each tap moves to the next length, and after 120 the row
    // begins again at 30. Every step is saved at once, as the number of seconds in text.
    const std::vector<std::string> turns = {"90", "120", "30", "45"};
    for (const std::string& turn : turns) {
        ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "turnLength"));
        EXPECT_EQ(mStore.GetString(Services::TimerSettings::kTurnKey), turn);
        EXPECT_EQ(caption("turnLength"), "TURN TIME: " + turn + " s");
    }
    ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "bidLength"));
    EXPECT_EQ(caption("bidLength"), "BID TIME: 20 s");
    // A value edited by hand out of range counts as the default, and the next tap goes on from there.
    ASSERT_TRUE(mStore.SetString(Services::TimerSettings::kBidKey, "7000").IsOk());
    screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    EXPECT_EQ(caption("turnLength"), "TURN TIME: 45 s");
    EXPECT_EQ(caption("bidLength"), "BID TIME: 15 s");
    // The turn length comes first and the bid length second: the 45 chosen above is kept, and the
    // bid falls back to 15 although the store still holds "7000".
    EXPECT_EQ(Services::TimerSettings::Read(&mStore), (TimerLengths{45, 15}));

    screens.reset();
    const Platform::Resources resources{ShippedDataDir()};
    // The application gets the same services and so the same store. A real match is launched to
    // show that the lengths reach the game itself, not just the captions.
    App::Application app(resources, mScheduler, mMetrics, 540, 960, mServices, {}, 3);
    app.Start();
    ASSERT_TRUE(app.Main()->Launch(Game::GameMode::Singleplayer, 2).IsOk());
    EXPECT_EQ(app.Main()->Match()->Game().TurnLength(), 45.0f);
    EXPECT_EQ(app.Main()->Match()->Game().BidLength(), 15.0f);
}

// The game speed is switched on the settings screen, kept across runs, and paces the games launched here.
TEST_F(ScreensFixture, TheGameSpeedIsSwitchedInTheSettingsAndPacesTheGamesPlayedHere) {
    SaveGuest();
    auto screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    const auto caption = [&screens] {
        return static_cast<const Ui::Label*>(
                   screens->ScreenView(ScreenID::Settings)->Find("gameSpeed")->Find("caption"))
            ->Text();
    };
    EXPECT_EQ(caption(), "GAME SPEED: NORMAL");
    ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "gameSpeed"));
    EXPECT_EQ(caption(), "GAME SPEED: FAST");
    EXPECT_EQ(mStore.GetString(Services::GameSpeedSetting::kKey), "fast");
    screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    EXPECT_EQ(caption(), "GAME SPEED: FAST");

    screens.reset();
    const Platform::Resources resources{ShippedDataDir()};
    // Both modes played on this device must take the speed, and each gets an application of its
    // own so that nothing carries over from the first.
    for (const Game::GameMode mode : {Game::GameMode::Singleplayer, Game::GameMode::LocalMultiplayer}) {
        App::Application app(resources, mScheduler, mMetrics, 540, 960, mServices, {}, 3);
        app.Start();
        ASSERT_TRUE(app.Main()->Launch(mode, 2).IsOk());
        EXPECT_EQ(app.Main()->Match()->Game().mGameSpeed, GameSpeed::Fast);
    }
    // A name edited by hand that is no speed counts as normal, and the next tap makes it fast.
    ASSERT_TRUE(mStore.SetString(Services::GameSpeedSetting::kKey, "quick").IsOk());
    screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "settings"));
    EXPECT_EQ(caption(), "GAME SPEED: NORMAL");
    ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "gameSpeed"));
    EXPECT_EQ(mStore.GetString(Services::GameSpeedSetting::kKey), "fast");
    ASSERT_TRUE(Tap(*screens, ScreenID::Settings, "gameSpeed"));
    EXPECT_EQ(mStore.GetString(Services::GameSpeedSetting::kKey), "normal");
}

// The people of the last pass-the-device game find their seats again: names, pictures and the seats the
// computer plays are kept; a kept entry of the wrong shape leaves its seat with the defaults.
TEST_F(ScreensFixture, PassTheDeviceSeatsAreKeptForTheNextGame) {
    SaveGuest();
    auto screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "passDevice"));
    screens->UpdateSlider(3);
    const Ui::View* rows = screens->ScreenView(ScreenID::VersusPlayer);
    // The seats as they are before anybody changes them, taken before the taps so that each change
    // can be compared with its starting value.
    const std::vector<LocalSeat> defaults = DefaultLocalSeats(screens->Profile(), 6);
    // Tapped through the row rather than with Tap, because "name", "kind" and "picture" occur in
    // every seat's row. Typing adds to the text already there, so the "2" ends up behind the
    // default name.
    ASSERT_TRUE(Ui::TapView(mStage, *rows->Find("seat1")->Find("name")));
    mStage.TextInput("2");
    ASSERT_TRUE(Ui::TapView(mStage, *rows->Find("seat2")->Find("kind")));
    ASSERT_TRUE(Ui::TapView(mStage, *rows->Find("seat2")->Find("picture")));
    const std::vector<LocalSeat> chosen = screens->PassDeviceSeats();
    EXPECT_EQ(chosen[1].mName, defaults[1].mName + "2");
    EXPECT_NE(chosen[2].mPicture, defaults[2].mPicture);
    // Starting the game is the step that keeps the seats; the slider at 3 is what the launch hook
    // receives.
    ASSERT_TRUE(Tap(*screens, ScreenID::VersusPlayer, "play"));
    ASSERT_EQ(mLaunched, std::vector<int>{3});

    screens = MakeScreens();
    ASSERT_TRUE(Tap(*screens, ScreenID::Title, "passDevice"));
    screens->UpdateSlider(3);
    const std::vector<LocalSeat> kept = screens->PassDeviceSeats();
    // Begins at seat 1, since seat 0 belongs to the profile of this device's player and is not
    // part of what is kept.
    for (std::size_t seat = 1; seat < 3; ++seat) {
        EXPECT_EQ(kept[seat].mName, chosen[seat].mName) << seat;
        EXPECT_EQ(kept[seat].mPicture, chosen[seat].mPicture) << seat;
        EXPECT_EQ(kept[seat].mIsComputer, chosen[seat].mIsComputer) << seat;
    }
    // The old pointer led into screens that have since been destroyed, so the rows have to be
    // looked up again.
    rows = screens->ScreenView(ScreenID::VersusPlayer);
    EXPECT_EQ(static_cast<const Ui::InputField*>(rows->Find("seat1")->Find("name"))->Text(), chosen[1].mName);
    EXPECT_EQ(static_cast<const Ui::Label*>(rows->Find("seat2")->Find("kind")->Find("caption"))->Text(),
              "COMPUTER");

    struct Broken {
        const char* mKept;
        std::string mName;
        std::string mPicture;
    };
    // The first entry of the kept list belongs to seat 1. A text that is no list, a name of the
    // wrong type or a missing field drops the entry as a whole, so even "computer": true beside a
    // bad name has no effect. An unknown picture such as "guest99" costs just the picture, and the
    // name "Zed" stays.
    const std::vector<Broken> broken = {
        {"not a list", defaults[1].mName, defaults[1].mPicture},
        {R"([{"name": 5, "computer": true}])", defaults[1].mName, defaults[1].mPicture},
        {R"([{"name": "Zed"}])", defaults[1].mName, defaults[1].mPicture},
        {R"([{"name": "Zed", "picture": "guest99", "computer": false}])", "Zed", defaults[1].mPicture},
        {R"([{"name": "Zed", "picture": "guest11", "computer": false}])", "Zed", "guest11"},
    };
    for (const Broken& entry : broken) {
        SCOPED_TRACE(entry.mKept);
        ASSERT_TRUE(mStore.SetString(Services::PassDeviceSeatSettings::kKey, entry.mKept).IsOk());
        screens = MakeScreens();
        ASSERT_TRUE(Tap(*screens, ScreenID::Title, "passDevice"));
        const std::vector<LocalSeat> read = screens->PassDeviceSeats();
        EXPECT_EQ(read[1].mName, entry.mName);
        EXPECT_EQ(read[1].mPicture, entry.mPicture);
        EXPECT_FALSE(read[1].mIsComputer);
    }
}

// The lost-connection screen leads back to a fresh title: the room is left and the main scene built anew,
// with no advertisement shown over a failure.
TEST_F(ScreensFixture, TheLostConnectionScreenRestartsTheMainScene) {
    SaveGuest();
    int left = 0;
    // Both this hook and the advertisements are set before the screens are built. The counter and
    // the ads are declared first, so they outlive the screens that use them.
    mHooks.mOnline.mLeave = [&left] { ++left; };
    CountingAds ads;
    mServices.mAds = &ads;
    auto screens = MakeScreens();
    screens->OnLostConnection();
    ASSERT_TRUE(Tap(*screens, ScreenID::LostConnection, "ok"));
    EXPECT_EQ(left, 1);
    EXPECT_EQ(mReloads, 1);
    EXPECT_EQ(ads.mShown, 0);
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::Title);
}

TEST_F(ScreensFixture, QuitDialogQuits) {
    SaveGuest();
    auto screens = MakeScreens();
    mStage.Back();
    ASSERT_TRUE(Tap(*screens, ScreenID::Exit, "stay"));
    EXPECT_EQ(screens->CurrentScreen(), ScreenID::Title);
    mStage.Back();
    ASSERT_TRUE(Tap(*screens, ScreenID::Exit, "quit"));
    EXPECT_EQ(mQuits, 1);
}

TEST_F(ScreensFixture, TitleHighlightsRepeatEveryTwoSeconds) {
    SaveGuest();
    auto screens = MakeScreens();
    const double start = mScheduler.Now();
    // First plays at 0.5, 1.0, 1.5 and 2.0 s, then every 2 s: the counts a quarter second after each step.
    const struct {
        double mSeconds;
        std::vector<int> mPlayed;
    } steps[] = {{0.25, {0, 0, 0, 0}}, {0.75, {1, 0, 0, 0}}, {1.25, {1, 1, 0, 0}}, {1.75, {1, 1, 1, 0}},
                 {2.25, {1, 1, 1, 1}}, {2.75, {2, 1, 1, 1}}, {3.25, {2, 2, 1, 1}}, {4.25, {2, 2, 2, 2}}};
    for (const auto& step : steps) {
        // Runs only the time still missing to the step, measured from the common start, so that
        // small overruns of single frames do not add up over the steps.
        mScheduler.RunUntilIdle(start + step.mSeconds - mScheduler.Now());
        for (std::size_t k = 0; k < step.mPlayed.size(); ++k) {
            EXPECT_EQ(screens->Title().HighlightsPlayed(k), step.mPlayed[k]) << step.mSeconds << " s, " << k;
        }
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
