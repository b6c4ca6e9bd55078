/*
 * Runs the whole application in one process and checks which screen, match and save file result
 * from taps, typed text and the back key. The fixture builds an application over a temporary
 * preference file. The tests then tap controls by name and step the scheduler frame by frame, so
 * timed waits pass without real delay. Most tests write a profile before starting the application,
 * because otherwise it opens on profile creation. Leaving a match replaces the main scene after a
 * loading stretch, so anything fetched from the old scene has to be fetched again once loading
 * ends.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string_view>

#include <filesystem>
#include <fstream>
#include <map>

#include "Application.h"
#include "ScriptedPerson.h"
#include "ShownGame.h"
#include "StoredSoundSwitches.h"
#include "online/CallQueue.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "rules/GameManager.h"
#include "scene/GameState.h"
#include "scene/SavedMatch.h"
#include "services/profile/LocalPlayerProfile.h"
#include "services/profile/SavedProfile.h"
#include "support/CountingAds.h"
#include "support/GameFixture.h"
#include "support/QuietDebugLog.h"
#include "ui/InputField.h"
#include "ui/Slider.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::ScreenID;

// The whole application on virtual time, driven by taps on named controls of its screens.
class ScreenFlowTest : public ::testing::Test {
protected:
    // The local profile is static state that outlives a test, so it is forgotten both here and in
    // the destructor; a profile left by another test would change the first screen. The service
    // pointers are filled in before mServices is handed to the application.
    ScreenFlowTest() {
        Services::LocalPlayerProfile::Forget();
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        mServices.mPreferences = &mStore;
        mServices.mSound = &mSound;
        mServices.mAds = &mAds;
        mApp = std::make_unique<App::Application>(mResources, mScheduler, mMetrics, 540, 960, mServices,
                                                  Presentation::ScreenHooks{}, 11);
    }
    ~ScreenFlowTest() override { Services::LocalPlayerProfile::Forget(); }

    // Goes through the current main scene on every call, so it follows a rebuilt scene. It must
    // not be called while the application is loading, since Main() is null then.
    Presentation::UIManager& Screens() { return mApp->Main()->Screens(); }
    // Returns false when the screen has no such control or when the control cannot be reached, for
    // example because another view covers it. The checks short-circuit, so no tap is sent in
    // either case, and a test can assert on the result.
    bool Tap(ScreenID screen, std::string_view control) {
        const Ui::View* view = Screens().ScreenView(screen)->Find(control);
        return view != nullptr && Ui::IsTapReachable(mApp->Screen(), *view) &&
               Ui::TapView(mApp->Screen(), *view);
    }
    // Taps the seat-count slider where the count lies: its ends are two and six seats.
    void ChooseSeats(int seats) {
        // The cast to a reference throws if the named control is missing its slider type, so a
        // changed layout ends the test instead of tapping somewhere arbitrary.
        auto& slider =
            dynamic_cast<Ui::Slider&>(*Screens().ScreenView(ScreenID::VersusPlayer)->Find("playerSlider"));
        const auto corners = slider.WorldCorners();
        // Five seat counts span four equal steps: 2 seats gives 0, 3 gives 0.25 and 6 gives 1, the
        // far end of the slider.
        const float share = static_cast<float>(seats - 2) / 4.0f;
        // Corner 0 to corner 1 runs along the slider and corner 0 to corner 3 across it, so the
        // point lies at the wanted share of the length and halfway up. It is in canvas coordinates
        // and is converted before the tap, which takes window coordinates.
        const Ui::Vec2 at = {corners[0].x + (corners[1].x - corners[0].x) * share,
                             (corners[0].y + corners[3].y) / 2};
        mApp->Screen().Tap(mApp->Screen().CanvasToWindow(at));
    }
    // Advances in whole frames until the time has passed, so the clock may end slightly beyond it.
    // A wait of zero advances nothing.
    void Frames(double seconds) {
        const double until = mScheduler.Now() + seconds;
        while (mScheduler.Now() < until) {
            mScheduler.AdvanceFrame(1.0 / 60.0);
        }
    }

    // The order of these members matters. The store opens a path inside the folder and the sound
    // switches use the store, so each comes after what it needs. The application is last and is
    // therefore destroyed first, while the scheduler, resources and services it was given still
    // exist.
    QuietDebugLog mQuiet;
    Platform::TemporaryDirectory mFolder;
    Platform::PreferenceStore mStore{mFolder.Path() / "preferences.json"};
    App::StoredSoundSwitches mSound{mStore};
    CountingAds mAds;
    Platform::Scheduler mScheduler;
    const Platform::Resources mResources{ShippedDataDir()};
    const Ui::ApproximateMetrics mMetrics;
    Presentation::ScreenServices mServices;
    std::unique_ptr<App::Application> mApp;
};

// A person walks the screens by tapping named controls, from the first start to a match and back to the
// title, several times over: each match is played in a main scene built for it.
TEST_F(ScreenFlowTest, FirstStartToAMatchAndBackToTheTitle) {
    mApp->Start();
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::ProfileCreate);
    ASSERT_TRUE(Tap(ScreenID::ProfileCreate, "createProfile"));
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::ProfileEdit);
    ASSERT_TRUE(Tap(ScreenID::ProfileEdit, "guestPicture3"));
    // The tap gives the field the focus, so the text typed next goes into it.
    Ui::TapView(mApp->Screen(), Screens().Profiles().NameField());
    mApp->Screen().TextInput("Rae");
    ASSERT_TRUE(Tap(ScreenID::ProfileEdit, "done"));
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);

    // The second round passes the device and the other two play the computer, so a change of mode
    // in both directions is covered within one run of the application.
    for (int match = 0; match < 3; ++match) {
        SCOPED_TRACE(match);
        const bool passDevice = match == 1;
        ASSERT_TRUE(Tap(ScreenID::Title, passDevice ? "passDevice" : "versusComputer"));
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::VersusPlayer);
        ChooseSeats(3);
        ASSERT_EQ(Screens().SelectedSeats(), 3);
        ASSERT_TRUE(Tap(ScreenID::VersusPlayer, "play"));
        ASSERT_NE(mApp->Main()->Match(), nullptr);
        GameManager& game = mApp->Main()->Match()->Game();
        EXPECT_EQ(game.mPlayerCount, 3);
        EXPECT_EQ(game.IsLocalMultiplayer(), passDevice);
        EXPECT_EQ(game.PlayerAt(0).mName, "Rae");
        EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Game);
        // Six virtual seconds take the match past its opening, after which it must count as in
        // play.
        Frames(6);
        EXPECT_TRUE(game.IsInGame());

        mApp->Screen().Back();
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Pause);
        ASSERT_TRUE(Tap(ScreenID::Pause, "help"));
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Help2);
        mApp->Screen().Back();
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Pause);
        // Leaving asks first; the back key, like STAY, keeps the match.
        ASSERT_TRUE(Tap(ScreenID::Pause, "leave"));
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::LeaveGame);
        mApp->Screen().Back();
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Pause);
        ASSERT_TRUE(Tap(ScreenID::Pause, "leave"));
        ASSERT_TRUE(Tap(ScreenID::LeaveGame, "stay"));
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Pause);
        EXPECT_FALSE(mApp->IsLoading());
        ASSERT_TRUE(Tap(ScreenID::Pause, "leave"));
        ASSERT_TRUE(Tap(ScreenID::LeaveGame, "leave"));
        // The scene change takes effect on a following frame, not inside the tap. From here until
        // loading ends there is no main scene, so the checks below go through the application
        // itself and not through Screens().
        Frames(1.0 / 60.0);
        EXPECT_TRUE(mApp->IsLoading());
        EXPECT_EQ(mApp->Main(), nullptr);
        const float turned = mApp->Loading()->Spinner().Rotation();
        mScheduler.AdvanceFrame(1.0 / 60.0);
        mScheduler.AdvanceFrame(1.0 / 60.0);
        ASSERT_TRUE(mApp->IsLoading());
        // Two frames turn the spinner by 8, which is 4 a frame. The tolerance allows for float
        // rounding.
        EXPECT_NEAR(mApp->Loading()->Spinner().Rotation() - turned, 8.0f, 0.01f);
        Frames(App::Application::kLoadingSeconds + 0.1);
        ASSERT_FALSE(mApp->IsLoading());
        ASSERT_NE(mApp->Main(), nullptr);
        EXPECT_EQ(mApp->Main()->Match(), nullptr);
        EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Title);
        EXPECT_EQ(Screens().Title().ProfileName().Text(), "Rae");
        // The three seats chosen above belonged to the old scene; the new one starts again at two.
        EXPECT_EQ(Screens().SelectedSeats(), 2);
        EXPECT_EQ(mAds.mShown, match + 1);
    }
    // One scene was built at the start and one after each of the three matches.
    EXPECT_EQ(mApp->ScenesBuilt(), 4);
}

// The lost card lists the person's own seat at its placing, also when the seat out after it is the winner.
TEST_F(ScreenFlowTest, TheLostCardShowsThePlaceOfThePersonsSeat) {
    // mOutBeforeThePerson holds the seats that go bankrupt first. The expected placing is the
    // number of seats still in when the person goes out: with three seats and seat 2 already out,
    // two remain, hence "2nd".
    struct Case {
        const char* mName;
        int mSeats;
        std::vector<int> mOutBeforeThePerson;
        std::string mPlacing;
    };
    const std::vector<Case> cases = {
        {"two seats", 2, {}, "2nd"},
        {"the last of three before the winner", 3, {2}, "2nd"},
        {"the first of three", 3, {}, "3rd"},
    };
    // Stored before Start, the profile makes the application open on the title instead of on
    // profile creation.
    ASSERT_TRUE((Services::SavedProfile{"Guest", "3", "Rae"}.Write(mStore).IsOk()));
    mApp->Start();
    // The cases share one application, so each has to leave its match and wait out the loading for
    // the next to find the title.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);
        ASSERT_TRUE(Tap(ScreenID::Title, "versusComputer"));
        ChooseSeats(c.mSeats);
        ASSERT_EQ(Screens().SelectedSeats(), c.mSeats);
        ASSERT_TRUE(Tap(ScreenID::VersusPlayer, "play"));
        Frames(6);
        GameManager& game = mApp->Main()->Match()->Game();
        CallQueue& queue = mApp->Main()->Match()->Scene().Network();
        ASSERT_TRUE(game.IsInGame());
        // Calls are put in as text, in the form the queue takes them: the call's name, the seat
        // and a flag. "False" here stands for a real bankruptcy; the next test passes "True" for a
        // seat removed for another reason.
        for (const int seat : c.mOutBeforeThePerson) {
            queue.OnNetworkCallQueue("OnDeclareBankruptcy," + std::to_string(seat) + ",False");
        }
        queue.OnNetworkCallQueue("OnDeclareBankruptcy," + std::to_string(game.GetLocalID()) + ",False");
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::PostGame);
        const Ui::View& standings = Screens().PostGame().Standings();
        // The card has a single entry even in the two-seat case, where the other seat has just
        // won.
        ASSERT_EQ(standings.Children().size(), 1u);
        const Ui::View& entry = *standings.Children().front();
        EXPECT_EQ(static_cast<const Ui::Label*>(entry.Find("placing"))->Text(), c.mPlacing);
        EXPECT_EQ(static_cast<const Ui::Label*>(entry.Find("name"))->Text(), "Rae");
        EXPECT_FALSE(Screens().PostGame().Description().IsShown());
        ASSERT_TRUE(Tap(ScreenID::PostGame, "leave"));
        Frames(App::Application::kLoadingSeconds + 0.2);
    }
}

// The result card says why the match ended when a seat went out other than by bankruptcy.
TEST_F(ScreenFlowTest, TheResultCardNamesWhyTheMatchEnded) {
    // The person sits in seat 0 and the opponent in seat 1. mKicked tells a removal for timed-out
    // turns from a departure, which the call itself does not carry.
    struct Case {
        const char* mName;
        int mSeatOut;
        bool mKicked;
        std::string mReason;
    };
    const std::vector<Case> cases = {
        {"the person kicked for three timed-out turns", 0, true,
         "You were removed from the match after three turns ran out."},
        {"the opponent kicked", 1, true, "Your last opponent was removed after three turns ran out."},
        {"the opponent gone", 1, false, "Your last opponent left the match."},
    };
    ASSERT_TRUE((Services::SavedProfile{"Guest", "3", "Rae"}.Write(mStore).IsOk()));
    mApp->Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ASSERT_TRUE(Tap(ScreenID::Title, "versusComputer"));
        // The slider is left at its starting two seats, so removing either seat ends the match at
        // once.
        ASSERT_TRUE(Tap(ScreenID::VersusPlayer, "play"));
        Frames(6);
        GameManager& game = mApp->Main()->Match()->Game();
        ASSERT_TRUE(game.IsInGame());
        // As the end of a third timed-out turn, or the room's report of a departed device, removes a seat.
        game.mIsKickedOut = c.mKicked;
        mApp->Main()->Match()->Scene().Network().OnNetworkCallQueue("OnDeclareBankruptcy," +
                                                                    std::to_string(c.mSeatOut) + ",True");
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::PostGame);
        EXPECT_TRUE(Screens().PostGame().Description().IsShown());
        EXPECT_EQ(Screens().PostGame().Description().Text(), c.mReason);
        ASSERT_TRUE(Tap(ScreenID::PostGame, "leave"));
        Frames(App::Application::kLoadingSeconds + 0.2);
    }
}

// Pass the device from the title: the participant screen names each seat (the profile's first), gives it a
// picture and a person or the computer; the match takes them, and asks for the device to be passed to the
// next person behind a card that hides the board until it is tapped away.
TEST_F(ScreenFlowTest, PassTheDeviceNamesEverySeatAndHidesTheBoardWhileTheDeviceChangesHands) {
    ASSERT_TRUE((Services::SavedProfile{"Guest", "3", "Rae"}.Write(mStore).IsOk()));
    mApp->Start();
    ASSERT_TRUE(Tap(ScreenID::Title, "passDevice"));
    ChooseSeats(3);
    Ui::View& screen = *Screens().ScreenView(ScreenID::VersusPlayer);
    // Rows for all six seats exist whatever the count; those beyond the chosen three are merely
    // hidden.
    for (int seat = 0; seat < 6; ++seat) {
        EXPECT_EQ(screen.Find("seat" + std::to_string(seat))->IsShownInTree(), seat < 3) << seat;
    }
    EXPECT_EQ(dynamic_cast<Ui::Label&>(*screen.Find("seat0")->Find("name")).Text(), "Rae");
    // Ben is typed over the default name; the third seat's picture changes and the computer plays it.
    auto& name = dynamic_cast<Ui::InputField&>(*screen.Find("seat1")->Find("name"));
    EXPECT_FALSE(name.Text().empty());
    // Searching backwards from position 0 can match only at the very start, so this checks that
    // the default name does not begin with "Player".
    EXPECT_NE(name.Text().rfind("Player", 0), 0U);
    Ui::TapView(mApp->Screen(), name);
    // Typing adds to what the field holds, so the default name is erased first to leave exactly
    // "Ben".
    while (!name.Text().empty()) {
        mApp->Screen().Backspace();
    }
    mApp->Screen().TextInput("Ben");
    const std::string firstPicture = Screens().PassDeviceSeats()[2].mPicture;
    ASSERT_TRUE(Ui::TapView(mApp->Screen(), *screen.Find("seat2")->Find("picture")));
    ASSERT_TRUE(Ui::TapView(mApp->Screen(), *screen.Find("seat2")->Find("kind")));
    // Taken before the match starts, so that the seats in the match can be compared with what the
    // screen offered.
    const std::vector<LocalSeat> seats = Screens().PassDeviceSeats();
    EXPECT_NE(seats[2].mPicture, firstPicture);
    EXPECT_TRUE(seats[2].mIsComputer);
    ASSERT_TRUE(Tap(ScreenID::VersusPlayer, "play"));

    App::ShownGame& match = *mApp->Main()->Match();
    GameManager& game = match.Game();
    EXPECT_EQ(game.PlayerAt(0).mName, "Rae");
    EXPECT_EQ(game.PlayerAt(0).mPicture, "guest3");
    EXPECT_EQ(game.PlayerAt(1).mName, "Ben");
    EXPECT_EQ(game.PlayerAt(2).mPicture, seats[2].mPicture);
    EXPECT_TRUE(game.PlayerAt(1).IsPlayer());
    EXPECT_TRUE(game.PlayerAt(2).IsAI());
    // The first person already holds the device, so the match opens without a card and the roll
    // button can be reached.
    Frames(8);
    const Presentation::PassDeviceCard& card = match.Presenter().PassCard();
    const Ui::View& roll = *mApp->Screen().Root().Find("roll");
    EXPECT_FALSE(card.IsShown());
    ASSERT_TRUE(Ui::IsTapReachable(mApp->Screen(), roll));

    // Given dice keep the turn's course the same on each run. The waits leave time for the move to
    // play out before the turn is ended and for the card to appear after it.
    game.PlayRoll(4, 6);
    Frames(6);
    game.EndTurn(false);
    Frames(1);
    ASSERT_EQ(game.GetActiveID(), 1);
    ASSERT_TRUE(card.IsShown());
    EXPECT_EQ(card.Text(), "Pass the device to Ben");
    // Nothing of Ben's turn can be reached, nor seen: the card is opaque.
    EXPECT_FALSE(Ui::IsTapReachable(mApp->Screen(), roll));
    ASSERT_TRUE(card.Root().Fill().has_value());
    EXPECT_EQ(card.Root().Fill()->a, 255);
    ASSERT_TRUE(Ui::TapView(mApp->Screen(), card.Root()));
    EXPECT_FALSE(card.IsShown());
    EXPECT_TRUE(Ui::IsTapReachable(mApp->Screen(), roll));

    // Ben's turn, then the computer's, which runs on by itself; the card asks for Rae once it is her turn.
    game.PlayRoll(4, 6);
    Frames(6);
    game.EndTurn(false);
    // Looks once a virtual second and gives up after 120, so a computer turn that never ends fails
    // the assertion below instead of hanging the test.
    for (int second = 0; second < 120 && game.GetActiveID() != 0; ++second) {
        Frames(1);
    }
    ASSERT_EQ(game.GetActiveID(), 0);
    ASSERT_TRUE(card.IsShown());
    EXPECT_EQ(card.Text(), "Pass the device to Rae");
    // The pause menu still comes over the card.
    mApp->Screen().Back();
    EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Pause);
    EXPECT_TRUE(Tap(ScreenID::Pause, "resume"));
}

// A match left with confirmation comes back from the title's RESUME exactly as it stood after its last call
// (the state every device would agree on and the event log), in its mode, and plays on from there.
TEST_F(ScreenFlowTest, ALeftMatchResumesFromTheTitleWhereItStood) {
    // mEntry is the title control that starts the match, and mCalls is the least number of calls
    // that must be saved before the match is left.
    struct Case {
        const char* mName;
        const char* mEntry;
        int mSeats;
        std::size_t mCalls;
    };
    const std::vector<Case> cases = {
        {"against the computer", "versusComputer", 3, 60},
        {"passing the device", "passDevice", 2, 25},
        {"against the computer, deep into the match", "versusComputer", 4, 300},
    };
    ASSERT_TRUE((Services::SavedProfile{"Guest", "3", "Rae"}.Write(mStore).IsOk()));
    mApp->Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);
        // Holds for the later cases because each one deletes its save and rebuilds the main scene
        // at its end.
        EXPECT_FALSE(Screens().Title().IsResumeShown());
        ASSERT_TRUE(Tap(ScreenID::Title, c.mEntry));
        ChooseSeats(c.mSeats);
        ASSERT_TRUE(Tap(ScreenID::VersusPlayer, "play"));
        App::MainScene& played = *mApp->Main();
        GameManager& game = played.Match()->Game();
        // What the match was after each of its calls, as it went on uninterrupted.
        std::map<std::size_t, std::pair<std::uint64_t, std::uint64_t>> after;
        // The callback refers to the game and to the map, so both must last as long as the saver
        // reports. The map lives to the end of the case, beyond the scene that is left.
        played.Saver()->SetOnSaved([&](std::size_t calls) {
            after[calls] = {GameStateHash(game), LogHash(game.mEventLog.OldestFirst())};
        });
        App::ScriptedPerson person(*played.Match());
        // The person acts four times a virtual second until enough calls are saved. The limit of
        // 3600 seconds is on the scheduler's clock, which runs on across the cases and is not
        // reset for each.
        while ((after.empty() || after.rbegin()->first < c.mCalls) && mScheduler.Now() < 3600) {
            person.Act();
            Frames(0.25);
        }
        ASSERT_GE(after.rbegin()->first, c.mCalls);
        ASSERT_TRUE(game.IsInGame());
        Screens().OpenPauseMenu();
        ASSERT_TRUE(Tap(ScreenID::Pause, "leave"));
        ASSERT_TRUE(Tap(ScreenID::LeaveGame, "leave"));
        // The played scene is gone after this wait, so played and game must not be used below; the
        // hashes in the map are what remains of the match.
        Frames(App::Application::kLoadingSeconds + 0.1);

        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);
        ASSERT_TRUE(Screens().Title().IsResumeShown());
        ASSERT_TRUE(Tap(ScreenID::Title, "resume"));
        ASSERT_TRUE(mApp->Main()->LaunchStatus()) << mApp->Main()->LaunchStatus().Message();
        ASSERT_NE(mApp->Main()->Match(), nullptr);
        GameManager& resumed = mApp->Main()->Match()->Game();
        const std::size_t calls = resumed.RecordedCalls().size();
        // The resumed call count has to be one at which a save was reported; otherwise there would
        // be no hashes to compare with.
        ASSERT_EQ(after.count(calls), 1u) << calls << " calls resumed, " << after.rbegin()->first << " saved";
        EXPECT_EQ(GameStateHash(resumed), after[calls].first);
        EXPECT_EQ(LogHash(resumed.mEventLog.OldestFirst()), after[calls].second);
        EXPECT_EQ(resumed.IsLocalMultiplayer(), std::string_view(c.mEntry) == "passDevice");
        EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Game);

        App::ScriptedPerson again(*mApp->Main()->Match());
        // Allows 240 steps of a quarter second, one virtual minute, for ten further calls.
        for (int step = 0; step < 240 && resumed.RecordedCalls().size() < calls + 10; ++step) {
            again.Act();
            Frames(0.25);
        }
        EXPECT_GE(resumed.RecordedCalls().size(), calls + 10) << "the resumed match did not play on";
        EXPECT_TRUE(mApp->Main()->Match()->Scene().Network().DroppedCalls().empty());
        Screens().OpenPauseMenu();
        ASSERT_TRUE(Tap(ScreenID::Pause, "leave"));
        ASSERT_TRUE(Tap(ScreenID::LeaveGame, "leave"));
        Frames(App::Application::kLoadingSeconds + 0.1);
        // Leaving keeps the save, so it is deleted by hand. The title on screen was built while
        // the file existed, hence the reload before the next case expects no resume button.
        std::filesystem::remove(mApp->Main()->SavedMatchFile());
        mApp->ReloadMainScene();
        Frames(App::Application::kLoadingSeconds + 0.1);
    }
}

// A save that no longer replays exactly is refused with the reason, moved aside whole, never shown half
// built, and the title goes on working without it.
TEST_F(ScreenFlowTest, ASaveThatNoLongerReplaysIsPutAsideAndTheTitleWorksOn) {
    // mDamage edits the save's text in place, and mReason is a part of the message the refusal
    // must contain.
    struct Case {
        const char* mName;
        std::function<void(std::string&)> mDamage;
        std::string mReason;
    };
    // Replaces the first occurrence. A failed assertion leaves just this lambda, but it still
    // marks the test as failed if the save's format no longer has the text.
    const auto replace = [](std::string& text, const std::string& from, const std::string& to) {
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    };
    // The last case puts 6,6,True in front of the roll's own arguments, which stay behind it. The
    // text is still JSON, so the refusal has to come from replaying the call and not from reading
    // the file.
    const std::vector<Case> cases = {
        {"cut short", [](std::string& text) { text.resize(text.size() / 2); }, "not JSON"},
        {"another state recorded",
         [](std::string& text) {
             // The searched text is 13 characters long, so this is the first character of the hash
             // itself. Swapping it for 0, or for 1 if it is 0 already, is certain to change it.
             const std::size_t at = text.find("\"stateHash\":\"") + 13;
             text[at] = text[at] == '0' ? '1' : '0';
         },
         "the state differs"},
        {"a roll changed",
         [&](std::string& text) { replace(text, "\"OnRollDice,", "\"OnRollDice,6,6,True,"); }, "refused"},
    };
    ASSERT_TRUE((Services::SavedProfile{"Guest", "3", "Rae"}.Write(mStore).IsOk()));
    mApp->Start();
    ASSERT_TRUE(mApp->Main()->Launch(Game::GameMode::Singleplayer, 2, true));
    // By now the save must hold at least one roll, since one of the cases edits it.
    Frames(40);
    const std::filesystem::path file = mApp->Main()->SavedMatchFile();
    // Gone before the save is damaged, so that it saves no more.
    mApp->ReloadMainScene();
    Frames(App::Application::kLoadingSeconds + 0.1);
    std::ifstream in(file);
    const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(saved.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        std::string damaged = saved;
        c.mDamage(damaged);
        // The temporary stream closes at the end of the statement, so the damaged text is on disk
        // before the reload builds a title that looks for it.
        std::ofstream(file, std::ios::trunc) << damaged;
        mApp->ReloadMainScene();
        Frames(App::Application::kLoadingSeconds + 0.1);
        ASSERT_TRUE(Screens().Title().IsResumeShown());
        ASSERT_TRUE(Tap(ScreenID::Title, "resume"));
        EXPECT_EQ(mApp->Main()->Match(), nullptr);
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::ResumeRefused);
        EXPECT_NE(mApp->Main()->LaunchStatus().Message().find(c.mReason), std::string::npos)
            << mApp->Main()->LaunchStatus().Message();
        EXPECT_FALSE(std::filesystem::exists(file));
        // Counts the files put aside whose content equals the damaged text byte for byte; the
        // comparison adds one or nothing. Each is deleted once read, so the next case counts just
        // its own.
        int asideWhole = 0;
        for (const auto& entry : std::filesystem::directory_iterator(file.parent_path())) {
            if (entry.path().filename().string().starts_with("saved-match.json.refused-")) {
                std::ifstream kept(entry.path());
                asideWhole += std::string((std::istreambuf_iterator<char>(kept)),
                                          std::istreambuf_iterator<char>()) == damaged;
                std::filesystem::remove(entry.path());
            }
        }
        EXPECT_EQ(asideWhole, 1);
        mApp->Screen().Back();
        ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);
        EXPECT_FALSE(Screens().Title().IsResumeShown());
        ASSERT_TRUE(Tap(ScreenID::Title, "versusComputer"));
        EXPECT_EQ(Screens().CurrentScreen(), ScreenID::VersusPlayer);
        mApp->Screen().Back();
    }

    // A sound save that cannot be rebuilt at this moment (asked while the clock runs a step, where the
    // match cannot be played forward) stays, and resumes at the next tap.
    std::ofstream(file, std::ios::trunc) << saved;
    mApp->ReloadMainScene();
    Frames(App::Application::kLoadingSeconds + 0.1);
    // A delay of zero makes the tap run inside the next frame's step, which is the moment when the
    // match cannot be rebuilt.
    mScheduler.After(0.0, [this] { ASSERT_TRUE(Tap(ScreenID::Title, "resume")); });
    mScheduler.AdvanceFrame(1.0 / 60.0);
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::ResumeRefused);
    EXPECT_EQ(mApp->Main()->Match(), nullptr);
    // The damaged saves were moved away at this point; this one has to stay where it is for the
    // second attempt.
    EXPECT_TRUE(std::filesystem::exists(file));
    mApp->Screen().Back();
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);
    ASSERT_TRUE(Screens().Title().IsResumeShown());
    // The same save and the same tap, now made between frames, so this time the match is rebuilt.
    ASSERT_TRUE(Tap(ScreenID::Title, "resume"));
    EXPECT_TRUE(mApp->Main()->LaunchStatus()) << mApp->Main()->LaunchStatus().Message();
    EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Game);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
