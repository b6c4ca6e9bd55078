/*
 * Checks that finished matches are kept, listed, watched again and exported without their course
 * changing. Most tests drive a whole application on a virtual clock, with its preferences, history
 * and exports in one temporary folder. The yardstick is the game state as JSON: the state in the
 * viewer is set against what the replay tool reaches from the same calls, and once against the
 * match as it was played. Seeking and stepping queue calls that run over later frames, so the
 * queue must be idle before states are compared. The last test starts the game as a separate
 * process and judges it by exit status and screenshot.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Application.h"
#include "ReplayViewer.h"
#include "StoredSoundSwitches.h"
#include "commands/Replay.h"
#include "commands/Simulate.h"
#include "online/CallQueue.h"
#include "platform/PreferenceStore.h"
#include "platform/TemporaryDirectory.h"
#include "rules/GameManager.h"
#include "scene/GameState.h"
#include "scene/MatchHistory.h"
#include "services/profile/LocalPlayerProfile.h"
#include "services/profile/SavedProfile.h"
#include "support/GameFixture.h"
#include "support/GameProcess.h"
#include "support/QuietDebugLog.h"
#include "ui/Label.h"
#include "ui/Slider.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

using Presentation::ScreenID;

// A game won by one seat is left by the others in different ways offline and online, so that the turn is
// left out of the comparison once every seat is in the knock-out order.
nlohmann::json Comparable(nlohmann::json state) {
    // With three players, three entries in koOrder drop the turn while two keep it, so unfinished
    // games are still compared in full. The state arrives by value, so the caller's copy stays
    // whole.
    if (state["koOrder"].size() == state["players"].size()) {
        state.erase("turn");
    }
    return state;
}

// A missing view, or one that is not a label, yields a text naming what was sought, so a
// comparison fails with a readable message and no null pointer is followed.
std::string LabelText(const Ui::View& scope, std::string_view name) {
    const auto* label = dynamic_cast<const Ui::Label*>(scope.Find(name));
    return label != nullptr ? label->Text() : "<no label " + std::string(name) + ">";
}

// The whole application on virtual time, with a profile, a history beside its preferences and a folder to
// export replays to.
class HistoryTest : public ::testing::Test {
protected:
    // The order matters: the old profile is forgotten and a new one written to the store before
    // the application is built, and the services are filled in before they are handed over. The
    // profile is dropped through a static call, so it would otherwise carry over from one test to
    // the next.
    HistoryTest() {
        Services::LocalPlayerProfile::Forget();
        (void)Services::SavedProfile{"Guest", "5", "Avery"}.Write(mStore);
        std::filesystem::create_directories(mExports);
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        mServices.mPreferences = &mStore;
        mServices.mSound = &mSound;
        mServices.mExportFolder = mExports;
        mApp = std::make_unique<App::Application>(mResources, mScheduler, mMetrics, 540, 960, mServices,
                                                  Presentation::ScreenHooks{}, 21);
        mApp->Start();
    }
    ~HistoryTest() override {
        // The application goes first, while the store, sound switches and scheduler it was built
        // with still exist. The skin and the profile are shared by the whole process and are reset
        // afterwards for the tests that follow.
        mApp.reset();
        VantoraConstants::Start(VantoraConstants::Skins::Corvinel);
        Services::LocalPlayerProfile::Forget();
    }

    Presentation::UIManager& Screens() { return mApp->Main()->Screens(); }
    // Finds a control by name on the given screen and taps it if a finger could reach it. The
    // result is false for a missing, covered or otherwise unreachable control, so callers assert
    // on it to learn that the tap took place.
    bool Tap(ScreenID screen, std::string_view control) {
        const Ui::View* view = Screens().ScreenView(screen)->Find(control);
        return view != nullptr && Ui::IsTapReachable(mApp->Screen(), *view) &&
               Ui::TapView(mApp->Screen(), *view);
    }
    // Steps whole frames until the given virtual time has passed; 0.2 seconds is about twelve of
    // them.
    void Frames(double seconds) {
        const double until = mScheduler.Now() + seconds;
        while (mScheduler.Now() < until) {
            mScheduler.AdvanceFrame(1.0 / 60.0);
        }
    }
    // Real frames until the replay has run every call handed to it, at most a minute of them.
    void UntilIdle(App::ReplayViewer& viewer) {
        // Reaching the limit of 3600 frames is not reported here; callers find out from the state
        // they check next.
        for (int frame = 0; frame < 3600 && !viewer.Match().Replay()->IsIdle(); ++frame) {
            mScheduler.AdvanceFrame(1.0 / 60.0);
        }
    }
    std::filesystem::path HistoryFolder() const { return MatchHistory::FolderIn(mFolder.Path()); }

    QuietDebugLog mQuiet;
    // The folder precedes the paths and the store below because their initialisers read its path,
    // and it outlives them when the fixture is destroyed.
    Platform::TemporaryDirectory mFolder;
    const std::filesystem::path mExports = mFolder.Path() / "Downloads";
    Platform::PreferenceStore mStore{mFolder.Path() / "preferences.json"};
    App::StoredSoundSwitches mSound{mStore};
    Platform::Scheduler mScheduler;
    const Platform::Resources mResources{ShippedDataDir()};
    const Ui::ApproximateMetrics mMetrics;
    Presentation::ScreenServices mServices;
    std::unique_ptr<App::Application> mApp;
};

// A match watched to its end is listed with its winner; its replay can be looked at but not played, and
// exported to a file that the replay tool plays to the state the viewer ends on, which is the match's own.
TEST_F(HistoryTest, AFinishedMatchIsListedWithItsWinnerAndItsExportReplaysToTheSameState) {
    ASSERT_TRUE(mApp->Main()->Launch(Game::GameMode::Singleplayer, 3, true).IsOk());
    // The limit is two hours of virtual time, room for the whole match to play out.
    mScheduler.RunUntilIdle(7200);
    GameManager& game = mApp->Main()->Match()->Game();
    ASSERT_TRUE(game.IsPostGame());
    // The knock-out order ends with the winner, so its last entry is the seat left standing.
    const std::string winner = game.PlayerAt(game.mKOOrder.back()).mName;
    // The state, the winner's name and the pictures are copied now, because game refers into the
    // match that the Back below leaves.
    const nlohmann::json played = GameStateJson(game);
    std::vector<std::string> pictures;
    for (int seat = 0; seat < game.mPlayerCount; ++seat) {
        pictures.push_back(game.PlayerAt(seat).mPicture);
    }
    mApp->Screen().Back();
    Frames(0.2);
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Title);

    ASSERT_TRUE(Tap(ScreenID::Title, "history"));
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::History);
    const Ui::View* row = Screens().History().Row(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(Screens().History().Row(1), nullptr);
    EXPECT_EQ(LabelText(*row, "mode"), "WATCHED");
    EXPECT_EQ(LabelText(*row, "winner"), "Winner: " + winner);
    ASSERT_TRUE(Ui::TapView(mApp->Screen(), *row));
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Replay);
    App::ReplayViewer* viewer = mApp->Main()->Viewer();
    ASSERT_NE(viewer, nullptr);
    for (int seat = 0; seat < viewer->Match().Game().mPlayerCount; ++seat) {
        EXPECT_EQ(viewer->Match().Game().PlayerAt(seat).mPicture, pictures[static_cast<std::size_t>(seat)]);
    }
    // The board's menu button is still drawn in the viewer, but a tap must not get to it; this is
    // what keeps a replay from being played.
    const Ui::View* menu = mApp->Screen().Root().Find("optionMenu");
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsShownInTree());
    EXPECT_FALSE(Ui::IsTapReachable(mApp->Screen(), *menu));

    ASSERT_TRUE(Tap(ScreenID::Replay, "export"));
    // The folder started out empty, so listing it both finds the export and shows that exactly one
    // file was written.
    std::vector<std::filesystem::path> exported;
    for (const auto& entry : std::filesystem::directory_iterator(mExports)) {
        exported.push_back(entry.path());
    }
    ASSERT_EQ(exported.size(), 1u);
    EXPECT_NE(Screens().Replay().Status().Text().find(exported.front().string()), std::string::npos);
    const Platform::Result<nlohmann::json> file = ReadReplayFile(exported.front());
    ASSERT_TRUE(file.IsOk()) << file.Message();
    const Platform::Result<ReplayOutcome> replayed = ReplayGame(mResources, file.Value());
    ASSERT_TRUE(replayed.IsOk()) << replayed.Message();
    // A dropped call would mean that the tool did not run the recording in full, even if the final
    // states happened to agree.
    EXPECT_TRUE(replayed.Value().mDroppedCalls.empty());

    // Seeking to the call count asks for the entire match; the calls then run over the following
    // frames.
    viewer->Seek(viewer->CallCount());
    UntilIdle(*viewer);
    // Two replays of the same calls must agree in every field, while the live match is compared
    // without the turn if all seats are in the knock-out order.
    EXPECT_EQ(GameStateJson(viewer->Match().Game()), replayed.Value().mState);
    EXPECT_EQ(Comparable(replayed.Value().mState), Comparable(played));
    mApp->Screen().Back();
    EXPECT_EQ(Screens().CurrentScreen(), ScreenID::History);
    // Leaving the replay screen does away with the viewer, so the pointer taken above is not used
    // from here on.
    EXPECT_EQ(mApp->Main()->Viewer(), nullptr);
    mApp->Screen().Back();
    EXPECT_EQ(Screens().CurrentScreen(), ScreenID::Title);
}

// Whatever the controls do, the board shows the state that a replay cut to the calls shown reaches, and the
// device has run exactly those calls.
TEST_F(HistoryTest, SteppingPlayingAndTheSliderLandWhereAReplayCutToThatManyCallsStands) {
    SimulationOptions options;
    options.mSeats = 4;
    const Platform::Result<RecordedGame> recorded = RecordGame(mResources, options, 31);
    ASSERT_TRUE(recorded.IsOk()) << recorded.Message();
    const nlohmann::json& replay = recorded.Value().mReplay;
    const std::vector<std::string> calls = replay["calls"];
    // A long game keeps the slider positions well apart and leaves calls for the timed play to run
    // through.
    ASSERT_GT(calls.size(), 200u);
    ASSERT_TRUE(mApp->Main()->OpenReplay(replay, "recorded").IsOk());
    App::ReplayViewer& viewer = *mApp->Main()->Viewer();
    ASSERT_EQ(Screens().CurrentScreen(), ScreenID::Replay);
    // Taps the track at a fraction of its width, at half its height. With a left edge at 40 and a
    // right edge at 440, a fraction of 0.5 taps at 240.
    const auto slideTo = [this](float fraction) {
        const auto& slider =
            dynamic_cast<const Ui::Slider&>(*Screens().ScreenView(ScreenID::Replay)->Find("callSlider"));
        const auto corners = slider.WorldCorners();
        mApp->Screen().Tap(mApp->Screen().CanvasToWindow(
            {corners[0].x + (corners[1].x - corners[0].x) * fraction, (corners[0].y + corners[3].y) / 2}));
    };
    struct Case {
        const char* mName;
        std::function<void()> mDo;
    };
    // The cases run in this order on one viewer, each starting where the one before stopped. A
    // failed ASSERT inside a lambda leaves just that lambda, and the checks in the loop still
    // follow.
    const Case cases[] = {
        {"three steps",
         [&] {
             for (int k = 0; k < 3; ++k) {
                 ASSERT_TRUE(Tap(ScreenID::Replay, "step"));
                 UntilIdle(viewer);
             }
         }},
        {"the slider forward", [&] { slideTo(0.5f); }},
        {"a step after it", [&] { ASSERT_TRUE(Tap(ScreenID::Replay, "step")); }},
        {"the slider back", [&] { slideTo(0.1f); }},
        {"playing faster, then a pause",
         [&] {
             // The play control is a toggle: the first tap starts the replay, six seconds of
             // frames pass, and the second tap pauses it.
             ASSERT_TRUE(Tap(ScreenID::Replay, "faster"));
             ASSERT_TRUE(Tap(ScreenID::Replay, "play"));
             Frames(6);
             ASSERT_TRUE(Tap(ScreenID::Replay, "play"));
         }},
        {"the slider near the end", [&] { slideTo(0.95f); }},
    };
    std::size_t before = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        c.mDo();
        UntilIdle(viewer);
        const std::size_t shown = viewer.CallsShown();
        // Each case has to end on a different count from the last, so a control that does nothing
        // cannot pass by matching an unchanged state.
        EXPECT_NE(shown, before);
        before = shown;
        EXPECT_FALSE(viewer.IsPlaying());
        // The expected state comes from a fresh replay of a copy that holds just the first calls,
        // as many as the viewer says it shows.
        nlohmann::json cut = replay;
        cut["calls"] =
            std::vector<std::string>(calls.begin(), calls.begin() + static_cast<std::ptrdiff_t>(shown));
        const Platform::Result<ReplayOutcome> expected = ReplayGame(mResources, cut);
        ASSERT_TRUE(expected.IsOk()) << expected.Message();
        EXPECT_EQ(GameStateJson(viewer.Match().Game()), expected.Value().mState)
            << "after " << shown << " calls";
        // Equal states could hide a call run twice or one left over. After the slide back this
        // list must have shrunk to the new position as well.
        EXPECT_EQ(viewer.Match().Scene().Network().ExecutedCalls(),
                  cut["calls"].get<std::vector<std::string>>());
        // With 3 calls shown out of 250 the text starts with "Move 3 of 250" and ends with the
        // pace.
        EXPECT_EQ(LabelText(*Screens().ScreenView(ScreenID::Replay), "position"),
                  "Move " + std::to_string(shown) + " of " + std::to_string(calls.size()) + "   \xC2\xB7   " +
                      std::to_string(viewer.Pace()) + "x");
    }
}

// Only the newest fifty matches are kept, the oldest going first; files that cannot be read are left out
// of the list and named under it.
TEST_F(HistoryTest, TheHistoryKeepsTheNewestFiftyAndNamesTheFilesItCannotRead) {
    const Platform::Result<RecordedGame> recorded = RecordGame(mResources, SimulationOptions{}, 5);
    ASSERT_TRUE(recorded.IsOk());
    FinishedMatch match;
    match.mRecording = ReadReplayRecording(recorded.Value().mReplay).Value();
    match.mMode = "single";
    // One picture for each seat, as many as the recording has.
    match.mPictures.assign(static_cast<std::size_t>(match.mRecording.mSeats), "guest2");
    match.mWinner = 1;
    const std::int64_t start = 1'800'000'000;
    const MatchHistory history(HistoryFolder());
    // The bound is inclusive, so this keeps one match more than the limit, with times from start
    // to start + 50, and the first must drop out.
    for (std::size_t k = 0; k <= MatchHistory::kKept; ++k) {
        match.mFinishedAt = start + static_cast<std::int64_t>(k);
        ASSERT_TRUE(history.Keep(match).IsOk());
    }
    // Two matches that end in the same second are both kept.
    ASSERT_TRUE(history.Keep(match).IsOk());
    // Both files are written after the last Keep, straight into the folder. The first is not JSON
    // at all; the second is a valid replay without the history part that a kept match carries.
    std::ofstream(HistoryFolder() / "20200101-000000-00.json") << "{ not json";
    std::ofstream(HistoryFolder() / "20200101-000000-01.json") << recorded.Value().mReplay.dump();

    const MatchHistory::Listing listing = history.List();
    ASSERT_EQ(listing.mMatches.size(), MatchHistory::kKept);
    EXPECT_EQ(listing.mMatches.front().mMatch.mFinishedAt,
              start + static_cast<std::int64_t>(MatchHistory::kKept));
    EXPECT_EQ(listing.mMatches[1].mMatch.mFinishedAt, start + static_cast<std::int64_t>(MatchHistory::kKept));
    // 52 matches were kept in all. The newest fifty are the two at start + 50 and then 49 down to
    // 2, so start + 0 and start + 1 are gone.
    EXPECT_EQ(listing.mMatches.back().mMatch.mFinishedAt, start + 2);
    EXPECT_EQ(listing.mMatches.back().mMatch.mRecording.mCalls, match.mRecording.mCalls);
    // The unreadable files take no place among the fifty, and are reported with the later file
    // name first.
    ASSERT_EQ(listing.mSkipped.size(), 2u);
    EXPECT_EQ(listing.mSkipped[0], "20200101-000000-01.json: history: missing or not an object");
    EXPECT_EQ(listing.mSkipped[1], "20200101-000000-00.json: not JSON");

    ASSERT_TRUE(Tap(ScreenID::Title, "history"));
    ASSERT_NE(Screens().History().Row(MatchHistory::kKept - 1), nullptr);
    EXPECT_EQ(Screens().History().Row(MatchHistory::kKept), nullptr);
    // The winner is stored as a seat number, so 1 picks the second name of the recording.
    EXPECT_EQ(LabelText(*Screens().History().Row(0), "winner"), "Winner: " + match.mRecording.mNames[1]);
    const std::string remark = Screens().History().Remark().Text();
    EXPECT_NE(remark.find("20200101-000000-00.json"), std::string::npos) << remark;
    EXPECT_NE(remark.find("20200101-000000-01.json"), std::string::npos) << remark;
    EXPECT_TRUE(Screens().History().Remark().IsShownInTree());
}

// The game opens a replay file given on its command line at once; one it cannot replay ends it with status
// 2 before any window opens.
TEST_F(HistoryTest, TheGameOpensAReplayFileFromTheCommandLineAndRefusesOneItCannotRead) {
    const Platform::Result<RecordedGame> recorded = RecordGame(mResources, SimulationOptions{}, 7);
    ASSERT_TRUE(recorded.IsOk());
    nlohmann::json noSeats = recorded.Value().mReplay;
    // Still well-formed JSON, so this case gets past the parsing and has to be refused for its
    // content.
    noSeats["seats"] = 9;
    const struct {
        const char* mName;
        std::string mText;
        int mStatus;
    } cases[] = {
        {"good.json", recorded.Value().mReplay.dump(), 0},
        {"broken.json", "{ not json", 2},
        {"seats.json", noSeats.dump(), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mName);
        const std::filesystem::path file = mFolder.Path() / c.mName;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the process starts.
        std::ofstream(file) << c.mText;
        const std::filesystem::path picture = mFolder.Path() / "replay.png";
        GameProcess run(GameProcess::AsGiven{}, {"--headless", "--replay", file.string(), "--seconds", "3",
                                                 "--screenshot", picture.string()});
        EXPECT_EQ(run.WaitForExit(60), c.mStatus);
        // The picture is written on success alone, which shows that a refused file ended the game
        // before it drew anything to save.
        EXPECT_EQ(std::filesystem::exists(picture), c.mStatus == 0);
        // Without this a picture from the good file would still be there when the next case looks
        // for one.
        std::filesystem::remove(picture);
    }
    // A path with no file behind it ends with the same status as an unreadable file.
    GameProcess missing(GameProcess::AsGiven{},
                        {"--headless", "--replay", (mFolder.Path() / "absent.json").string()});
    EXPECT_EQ(missing.WaitForExit(60), 2);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
