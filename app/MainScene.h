#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "ReplayViewer.h"
#include "ShownGame.h"
#include "platform/Resources.h"
#include "platform/Scheduler.h"
#include "presentation/screens/UIManager.h"
#include "scene/GameScene.h"
#include "scene/MatchHistory.h"
#include "scene/SavedMatch.h"
#include "ui/Stage.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Services {
class BackendManager;
class OnlineFlow;
class RemotePictures;
class RoomClient;
}  // namespace Qel::Kestrav::Vantora::Services

namespace Qel::Kestrav::Vantora::App {

// How the scene's online matches reach their room server. The lengths of their turns and bids come from
// their rooms; those of the rooms this device creates, from its preferences.
struct OnlineSettings {
    // Empty: the preference or the environment names the server.
    std::string mServerUrl;
    // Where a desync report is written; empty writes none.
    std::filesystem::path mReportFolder;
    bool mHashEveryCall = false;
    // Game seconds per real second, where a test plays its match faster.
    double mGameSecondsPerRealSecond = 1.0;
    // How long the rooms this device creates keep the seat of a member whose connection dropped during the
    // match; 0 departs it at once.
    double mGraceSeconds = 60.0;
    // Where computer seats take their names from: the backend's neighbours of this player; null keeps
    // random guests.
    const Services::BackendManager* mBackend = nullptr;
    // Where the other seats' social-network pictures are downloaded and kept; null leaves them the
    // default avatar.
    Services::RemotePictures* mPictures = nullptr;
};

// The title and game screens on one stage: the screen controller, and the match once one is launched. A
// new match is always played in a new main scene. Online, the scene also holds the room client (pumped
// once per frame) and the room flow that starts the match when every device has its seat.
class MainScene {
public:
    MainScene(const Platform::Resources& resources, Platform::Scheduler& scheduler,
              const Ui::TextMetrics& metrics, int windowWidth, int windowHeight,
              Presentation::ScreenServices services, Presentation::ScreenHooks hooks, std::uint64_t seed,
              OnlineSettings online = {});
    ~MainScene();
    MainScene(const MainScene&) = delete;
    MainScene& operator=(const MainScene&) = delete;

    void Start() { mScreens->Start(); }
    Ui::Stage& Screen() { return mStage; }
    Presentation::UIManager& Screens() { return *mScreens; }
    // The running match, if one was launched.
    ShownGame* Match() { return mMatch.get(); }
    // A match started from the command line or by a tool, as the participant-count screen would.
    Platform::Status Launch(Game::GameMode mode, int seats, bool computerPlaysEverySeat = false);
    const Platform::Status& LaunchStatus() const { return mLaunchStatus; }
    // Rebuilds the saved offline match and shows it where it stood. A save that does not replay exactly is
    // moved aside and the title says why.
    Platform::Status Resume();
    // Where this scene's offline matches are saved: beside the preferences.
    std::filesystem::path SavedMatchFile() const;
    // The save of the running offline match, if one is kept.
    MatchSaver* Saver() { return mSaver.get(); }
    // Shows a replay file (its JSON) on the board with the replay's controls; `name` is what an export is
    // called after. A file that cannot be replayed is refused, saying why.
    Platform::Status OpenReplay(nlohmann::json file, const std::string& name);
    ReplayViewer* Viewer() { return mViewer.get(); }
    // The finished matches kept beside the preferences.
    MatchHistory History() const;
    // The room flow, once online play was chosen in this scene.
    Services::OnlineFlow* Online() { return mFlow.get(); }
    Services::RoomClient* Client() { return mClient.get(); }
    // The app went to the background or came back, at these clock times.
    // Between frames, outside the scheduler: while the match catches up with its room after a dropped
    // connection, runs its calls on virtual time for up to `budget` of real time, silently.
    void CatchUp(std::chrono::steady_clock::duration budget);
    void OnPause(double now);
    void OnResume(double now);

private:
    Services::OnlineFlow& Flow();
    // Saves the match after every call from now on.
    void KeepSaved(std::unique_ptr<MatchSaver> saver);
    ShownGame& BuildOnlineMatch(int seats);
    // The running match is over: it goes into the history, with the decks as `dealt` records them.
    void KeepInHistory(const ReplayRecording& dealt);

    const Platform::Resources* mResources;
    Platform::Scheduler* mScheduler;
    // Where the matches of this scene are heard; null keeps them silent.
    AudioPort* mAudio;
    std::uint64_t mSeed;
    OnlineSettings mOnlineSettings;
    Platform::PreferenceStore* mPreferences;
    std::function<bool()> mIsOnline;
    std::filesystem::path mExportFolder;
    Ui::Stage mStage;
    std::unique_ptr<Presentation::UIManager> mScreens;
    std::unique_ptr<Services::RoomClient> mClient;
    std::unique_ptr<Services::OnlineFlow> mFlow;
    Platform::CallHandle mPump;
    std::unique_ptr<ShownGame> mMatch;
    std::unique_ptr<MatchSaver> mSaver;
    // An online match's decks as dealt, taken until its first call has run.
    ReplayRecording mOnlineDeal;
    bool mOnlineMatchKept = false;
    std::unique_ptr<ReplayViewer> mViewer;
    Platform::Status mLaunchStatus = Platform::Status::Ok();
};

}  // namespace Qel::Kestrav::Vantora::App
