/*
 * Holds the stage and screens of one main scene and starts what is played in it: a new match on
 * this device, a saved one, a replay or an online match. The constructor turns the screens' hooks
 * into calls on this object, and a match that is made is handed back to the screens with
 * StartGame. Launch, Resume and OpenReplay refuse while mMatch is set. The online client and flow
 * are made by Flow when first needed, and the flow gets its match through a callback. Finished
 * matches reach the history through KeepInHistory, called by the saver for device matches and
 * after a network call for online ones.
 */
#include "MainScene.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "online/CallQueue.h"
#include "platform/DebugLog.h"
#include "rules/GameManager.h"
#include "scene/GameScene.h"
#include "services/backend/BackendManager.h"
#include "services/config/GameSpeedSetting.h"
#include "services/config/TimerSettings.h"
#include "services/net/OnlineFlow.h"
#include "services/net/RoomClient.h"
#include "services/social/RemotePictures.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora::App {

// The resources and the scheduler are kept by address and must outlive the scene. The members
// taken from the services are copied here, before the body moves the services on to the screens.
MainScene::MainScene(const Platform::Resources& resources, Platform::Scheduler& scheduler,
                     const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
                     Presentation::ScreenServices services, Presentation::ScreenHooks hooks,
                     std::uint64_t seed, OnlineSettings online)
    : mResources(&resources),
      mScheduler(&scheduler),
      mAudio(services.mAudio),
      mSeed(seed),
      mOnlineSettings(std::move(online)),
      mPreferences(services.mPreferences),
      mIsOnline(services.mIsOnline),
      mExportFolder(services.mExportFolder),
      mStage(scheduler, metrics) {
    // Comes before the screens are made, as they are laid out for the size the stage has then.
    mStage.SetWindowSize(windowWidth, windowHeight);
    // The hooks hold this object's address and are moved into the screens further down, so all of
    // them have to be set before that.
    hooks.mLaunchGame = [this](Game::GameMode mode, int seats) { mLaunchStatus = Launch(mode, seats); };
    hooks.mHasSavedMatch = [this] {
        // A lookup that fails counts as no saved match and throws nothing.
        std::error_code error;
        return std::filesystem::exists(SavedMatchFile(), error);
    };
    hooks.mResumeMatch = [this] { mLaunchStatus = Resume(); };
    hooks.mListHistory = [this] { return History().List(); };
    hooks.mOpenReplay = [this](const MatchHistory::Entry& entry) {
        // The replay is named after its file without the extension: "final.json" becomes "final".
        mLaunchStatus = OpenReplay(entry.mMatch.ToJson(), entry.mFile.stem().string());
        if (!mLaunchStatus) {
            mScreens->OnReplayRefused(mLaunchStatus.Message());
        }
    };
    hooks.mCloseReplay = [this] { mViewer.reset(); };
    Presentation::OnlineHooks& onlineHooks = hooks.mOnline;
    onlineHooks.mFindMatch = [this](int count) { Flow().FindOnlineMatch(count); };
    // The room code is read only after the room was made; otherwise the screens get an empty
    // optional.
    onlineHooks.mCreateRoomCode = [this]() -> std::optional<int> {
        Services::OnlineFlow& flow = Flow();
        return flow.OnCreateRoom() ? std::optional<int>(flow.RoomCode()) : std::nullopt;
    };
    onlineHooks.mCreatePrivateRoom = [this](int count) { Flow().OnCreatPrivateRoom(count); };
    onlineHooks.mCreatorJoinRoom = [this] { Flow().OnCreatorJoinRoom(); };
    onlineHooks.mJoinPrivateRoom = [this](int code) { Flow().OnJoinPrivateRoom(code); };
    // Leaving and asking for the matchmaker use mFlow directly: through Flow() they would make a
    // client just to find that nothing online is going on.
    onlineHooks.mLeave = [this] {
        if (mFlow != nullptr) {
            mFlow->Disconnect();
        }
    };
    onlineHooks.mMatchmaker = [this]() -> const Matchmaker* {
        return mFlow != nullptr ? &mFlow->GetMatchmaker() : nullptr;
    };
    mScreens = std::make_unique<Presentation::UIManager>(mStage, VantoraConstants::Skin, std::move(services),
                                                         std::move(hooks));
    // The pictures kept from earlier scenes and every one downloaded while this scene lasts are drawn here.
    if (mOnlineSettings.mPictures != nullptr) {
        mOnlineSettings.mPictures->SetOnDownloaded(
            [this](const std::string& picture, const std::vector<std::uint8_t>& bytes) {
                mStage.SupplyPicture(picture, bytes);
            });
    }
}

// The room stops delivering first; then the match goes before the flow and the client it plays over, and
// all of them before the screens that they call back, and those before the stage they stand on.
MainScene::~MainScene() {
    // The picture store serves later scenes too, so its callback is emptied before the stage it
    // draws on is gone.
    if (mOnlineSettings.mPictures != nullptr) {
        mOnlineSettings.mPictures->SetOnDownloaded({});
    }
    // The frame call uses mClient without a null check, so it has to end before the client does.
    mPump.Cancel();
    if (mClient != nullptr) {
        mClient->SetNetwork(nullptr);
    }
    // The saver was built on the match's scene and therefore goes before the match.
    mViewer.reset();
    mSaver.reset();
    mMatch.reset();
    mFlow.reset();
    mClient.reset();
    mScreens.reset();
}

// Makes the client, the flow and the frame call that pumps them on the first call; later calls
// only hand over the current profile and settings. Each online action that needs the flow comes
// through here, so an edit made between two of them is taken up.
Services::OnlineFlow& MainScene::Flow() {
    if (mFlow == nullptr) {
        Services::RoomClient::Settings settings;
        // An address given with the online settings wins over the one in the preferences. It is
        // read once, when the client is made, so a later change counts from the next scene on.
        settings.mServerUrl = mOnlineSettings.mServerUrl.empty()
                                  ? Services::RoomClient::ServerUrlSetting(mPreferences)
                                  : mOnlineSettings.mServerUrl;
        settings.mGameSecondsPerServerSecond = mOnlineSettings.mGameSecondsPerRealSecond;
        mClient = std::make_unique<Services::RoomClient>(settings);
        mFlow = std::make_unique<Services::OnlineFlow>(*mClient, *mScheduler, *mScreens, mSeed);
        mFlow->SetReachability(mIsOnline);
        mFlow->SetPictures(mOnlineSettings.mPictures);
        if (mOnlineSettings.mBackend != nullptr) {
            std::array<Services::FakePlayerData, Services::OnlineFlow::kFakePlayerEntries> identities;
            const auto& known = mOnlineSettings.mBackend->FakePlayersData();
            // Stops at the shorter of the two lists: with three known identities, the entries from
            // index 3 on stay as they were made.
            for (std::size_t k = 0; k < identities.size() && k < known.size(); ++k) {
                identities[k] = {known[k].name, known[k].mode, known[k].id};
                // The backend downloaded their pictures at a seat's size already.
                if (mOnlineSettings.mPictures != nullptr && known[k].mode == "Facebook") {
                    mOnlineSettings.mPictures->Keep(known[k].id, PictureFetch::kSeatPixels,
                                                    known[k].photoBytes);
                }
            }
            mFlow->SetFakePlayersData(identities);
        }
        if (!mOnlineSettings.mReportFolder.empty()) {
            mFlow->SetReportFolder(mOnlineSettings.mReportFolder);
        }
        // The pointers returned belong to mMatch and hold only until that match is replaced or
        // dropped.
        mFlow->SetBuildMatch([this](int seats) {
            ShownGame& match = BuildOnlineMatch(seats);
            return Services::OnlineMatchGame{&match.Game(), &match.Scene().Network()};
        });
        mPump = mScheduler->EveryFrame([this](double) {
            mClient->Pump();
            // The decks are dealt before the first call; once a call has run, they are no longer as dealt.
            if (mMatch != nullptr && mMatch->Scene().Network().ExecutedCalls().empty()) {
                // Taken anew each frame while no call has run, so it ends as the last setup seen
                // before play began. KeepInHistory needs that starting point when the match is
                // over.
                mOnlineDeal = SavedMatch::SetupOf(mMatch->Scene());
            }
        });
    }
    // The profile and the settings may have been edited since the flow was made.
    mFlow->SetProfile(mScreens->Profile());
    mFlow->SetTimerLengths(Services::TimerSettings::Read(mPreferences));
    mFlow->SetGameSpeed(Services::GameSpeedSetting::Read(mPreferences));
    mFlow->SetGraceSeconds(mOnlineSettings.mGraceSeconds);
    return *mFlow;
}

// Builds the match over the client and shows it, but does not launch it: the flow that asked for
// it goes on from there.
ShownGame& MainScene::BuildOnlineMatch(int seats) {
    // The lengths and the speed are the room's, set by the flow before the match starts.
    GameSettings settings;
    settings.mHashEveryCall = mOnlineSettings.mHashEveryCall;
    mMatch = std::make_unique<ShownGame>(mStage, *mResources, *mScheduler, mSeed, PlayMode::Online, seats,
                                         mAudio, mClient.get(), settings);
    mMatch->Game().mPlayerProfile = mScreens->Profile();
    mScreens->StartGame(mMatch->Game(), mMatch->Presenter());
    // The game stays in its post-game state, so each further call would file the same match again.
    // The flag lets the first one through and is cleared for each new match.
    mOnlineMatchKept = false;
    mMatch->Scene().Network().SetOnCallFinished([this] {
        if (!mOnlineMatchKept && mMatch->Game().IsPostGame()) {
            mOnlineMatchKept = true;
            KeepInHistory(mOnlineDeal);
        }
    });
    return *mMatch;
}

void MainScene::OnPause(double now) {
    if (mFlow != nullptr) {
        mFlow->OnPause(now);
    }
}

// Runs scheduled events one after another without waiting for their time while the online flow is
// behind. It ends when the flow is level, the budget of real time is spent or RunNext returns
// false. The clock is read between events, so the last one may overrun: with a budget of 8 ms, an
// event begun at 7 ms that takes 3 ms ends the loop at 10 ms.
void MainScene::CatchUp(std::chrono::steady_clock::duration budget) {
    if (mFlow == nullptr || mMatch == nullptr) {
        return;
    }
    if (!mFlow->IsCatchingUp()) {
        return;
    }
    const auto end = std::chrono::steady_clock::now() + budget;
    mMatch->SetHeard(false);
    while (mFlow->IsCatchingUp() && std::chrono::steady_clock::now() < end && mScheduler->RunNext()) {
    }
    // If the budget ran out first, the match stays unheard between calls, so that the hurried play
    // does not sound in snatches.
    mMatch->SetHeard(!mFlow->IsCatchingUp());
}

void MainScene::OnResume(double now) {
    if (mFlow != nullptr) {
        mFlow->OnResume(now);
    }
    // An auction window left faded out to show the board comes back.
    if (mMatch != nullptr) {
        AuctionWindow& auction = mMatch->Scene().GetAuctionWindow();
        // An opacity under 1 counts as well as the flag, so a window caught halfway through its
        // fade, at 0.4 say, is brought back too.
        if (auction.onHideWindow || auction.Opacity() < 1.0f) {
            auction.OnHideBoard();
        }
    }
}

Platform::Status MainScene::Launch(Game::GameMode mode, int seats, bool computerPlaysEverySeat) {
    if (mMatch != nullptr) {
        return Platform::Status::Error("a match is already running in this scene");
    }
    // The computer's play goes before the mode: LocalMultiplayer with every seat played by the
    // computer is Watch, not Local.
    const PlayMode playMode = computerPlaysEverySeat                     ? PlayMode::Watch
                              : mode == Game::GameMode::LocalMultiplayer ? PlayMode::Local
                                                                         : PlayMode::Single;
    // A timed game on this device alone keeps to this device's own lengths.
    const TimerLengths lengths = Services::TimerSettings::Read(mPreferences);
    GameSettings settings;
    settings.mTimeEachRound = static_cast<float>(lengths.mTurnSeconds);
    settings.mTimeEachBidSession = static_cast<float>(lengths.mBidSeconds);
    settings.mGameSpeed = Services::GameSpeedSetting::Read(mPreferences);
    mMatch = std::make_unique<ShownGame>(mStage, *mResources, *mScheduler, mSeed, playMode, seats, mAudio,
                                         nullptr, settings);
    mMatch->Game().mPlayerProfile = mScreens->Profile();
    // Only a game passed around one device has these seats, and they have to be known before the
    // launch below.
    if (playMode == PlayMode::Local) {
        mMatch->Game().mLocalSeats = mScreens->PassDeviceSeats();
    }
    mScreens->StartGame(mMatch->Game(), mMatch->Presenter());
    Platform::Status launched = mMatch->Launch();
    // Saving starts only once the launch went well, so a match that did not start leaves no save
    // of its own.
    if (launched) {
        KeepSaved(std::make_unique<MatchSaver>(mMatch->Scene(), SavedMatchFile(), mSeed));
    }
    return launched;
}

// The save lies in the folder of the preferences file: preferences in "data/settings.json" put it
// into "data".
std::filesystem::path MainScene::SavedMatchFile() const {
    return SavedMatch::FileIn(mPreferences->Path().parent_path());
}

void MainScene::KeepSaved(std::unique_ptr<MatchSaver> saver) {
    mSaver = std::move(saver);
    // Set before Start, so that no finish can come before somebody listens for it.
    mSaver->SetOnFinished([this](const ReplayRecording& setup) { KeepInHistory(setup); });
    mSaver->Start();
}

MatchHistory MainScene::History() const {
    return MatchHistory(MatchHistory::FolderIn(mPreferences->Path().parent_path()));
}

// Needs mMatch to be set still. `dealt` is the setup before the first call, as the scene's own
// decks have changed by the end. A match that cannot be kept is only logged and does not disturb
// the screens.
void MainScene::KeepInHistory(const ReplayRecording& dealt) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    const Platform::Result<std::filesystem::path> kept =
        History().Keep(FinishedMatch::Of(mMatch->Scene(), dealt, seconds));
    Platform::DebugLog::Write(Platform::LogCategory::Features,
                              kept ? "the finished match is kept in " + kept.Value().string()
                                   : "the finished match is not kept in the history: " + kept.Message());
}

Platform::Status MainScene::OpenReplay(nlohmann::json file, const std::string& name) {
    if (mMatch != nullptr) {
        return Platform::Status::Error("a match is already running in this scene");
    }
    mViewer = std::make_unique<ReplayViewer>(mStage, *mResources, *mScheduler, mAudio, std::move(file), name,
                                             mExportFolder);
    // Set before Open, so that a rebuild during the opening reaches the screens as well.
    mViewer->SetOnRebuilt([this] { mScreens->ShowReplay(*mViewer); });
    Platform::Status opened = mViewer->Open();
    if (!opened) {
        // A replay that did not open leaves no viewer behind, and the reason goes back to the
        // caller.
        mViewer.reset();
    }
    return opened;
}

// Works in two stages that treat the save differently. If it cannot be read or fails its trial
// run, the save itself is at fault and is put aside; if the trial went well but the rebuild on
// this stage fails, the file is left where it is. The last argument of OnResumeRefused tells the
// two apart: false when put aside, true when kept.
Platform::Status MainScene::Resume() {
    if (mMatch != nullptr) {
        return Platform::Status::Error("a match is already running in this scene");
    }
    const std::filesystem::path file = SavedMatchFile();
    Platform::Result<SavedMatch> read = SavedMatch::Read(file);
    // Tried first in a scene of its own, so that a save that fails is never half shown.
    Platform::Status checked = read ? CheckSavedMatch(*mResources, read.Value()) : read.ToStatus();
    if (!checked) {
        // Putting the file aside can fail too; the status returned then carries that reason in
        // place of the new path.
        const Platform::Result<std::filesystem::path> aside = SetSavedMatchAside(file);
        mScreens->OnResumeRefused("The saved game cannot be played back as it was, so it was put aside (" +
                                      checked.Message() + ").",
                                  false);
        return Platform::Status::Error("the saved match cannot be resumed: " + checked.Message() + "; " +
                                       (aside ? "kept as " + aside.Value().string() : aside.Message()));
    }
    // A failed read was turned into a failed check above, so there is a value here.
    const SavedMatch& saved = read.Value();
    const PlayMode playMode = saved.mComputerPlaysEverySeat                     ? PlayMode::Watch
                              : saved.mMode == Game::GameMode::LocalMultiplayer ? PlayMode::Local
                                                                                : PlayMode::Single;
    // Only the tiles per row come from the save here. The preferences for timers and speed, which
    // Launch reads, are not applied.
    GameSettings settings;
    settings.mTilesPerRow = saved.mRecording.mTilesPerRow;
    mMatch = std::make_unique<ShownGame>(mStage, *mResources, *mScheduler, saved.ContinuationSeed(), playMode,
                                         saved.mRecording.mSeats, mAudio, nullptr, settings);
    mMatch->Game().mPlayerProfile = mScreens->Profile();
    // The whole past of the match is run through at once, so it is kept unheard until it stands
    // where it was left.
    mMatch->SetHeard(false);
    const Platform::Status rebuilt = ReplaySavedMatch(mMatch->Scene(), *mScheduler, saved);
    mMatch->SetHeard(true);
    if (!rebuilt) {
        // The save itself replays (it was just checked): it stays for the next try.
        mMatch.reset();
        mScreens->OnResumeRefused(
            "The saved game could not be opened now (" + rebuilt.Message() + "); it is kept for another try.",
            true);
        return rebuilt;
    }
    // The screens get the match only now, after the rebuild, so they never hold one that was
    // dropped by the failure above.
    mScreens->StartGame(mMatch->Game(), mMatch->Presenter());
    // The saver is given the save it goes on from, where Launch gives it only a seed.
    KeepSaved(std::make_unique<MatchSaver>(mMatch->Scene(), file, saved));
    return Platform::Status::Ok();
}

}  // namespace Qel::Kestrav::Vantora::App
