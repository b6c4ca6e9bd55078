#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "online/Matchmaker.h"
#include "platform/PreferenceStore.h"
#include "ports/Advertising.h"
#include "ports/AudioPort.h"
#include "ports/BackendLogin.h"
#include "ports/OnlineScreens.h"
#include "ports/PictureFetch.h"
#include "ports/RemoteConfig.h"
#include "ports/SocialLogin.h"
#include "ports/SoundSwitches.h"
#include "presentation/Palette.h"
#include "presentation/screens/HistoryScreen.h"
#include "presentation/screens/PostGameScreen.h"
#include "presentation/screens/ProfileScreen.h"
#include "presentation/screens/ReplayScreen.h"
#include "presentation/screens/ScreenCard.h"
#include "presentation/screens/ScreenID.h"
#include "presentation/screens/SoundToggles.h"
#include "presentation/screens/TitleScreen.h"
#include "rules/Game.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"
#include "ui/InputField.h"
#include "ui/Slider.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {

class BoardPresenter;

// What the screens use from outside; every pointer may be null except the preferences.
struct ScreenServices {
    Platform::PreferenceStore* mPreferences = nullptr;
    SoundSwitches* mSound = nullptr;
    Advertising* mAds = nullptr;
    SocialLogin* mSocial = nullptr;
    BackendLogin* mBackend = nullptr;
    PictureFetch* mPictures = nullptr;
    RemoteConfig* mRemote = nullptr;
    AudioPort* mAudio = nullptr;
    // Whether online play can reach its server; without one configured it cannot.
    std::function<bool()> mIsOnline;
    std::string mVersionText = "1.0";
    std::string mStoreLink;
    // Where a replay is exported to; none: replays are not exported.
    std::filesystem::path mExportFolder;
};

// What the online screens ask of the room flow; an empty hook does nothing.
struct OnlineHooks {
    std::function<void(int count)> mFindMatch;
    // Draws the private room's code; nothing (and the no-internet screen) without a network.
    std::function<std::optional<int>()> mCreateRoomCode;
    std::function<void(int count)> mCreatePrivateRoom;
    std::function<void()> mCreatorJoinRoom;
    std::function<void(int roomCode)> mJoinPrivateRoom;
    // Leaves the room service: matchmaking or a private-room screen was left, or the match.
    std::function<void()> mLeave;
    // The search's clock and slots, read while the matchmaking screen is up.
    std::function<const Matchmaker*()> mMatchmaker;
};

// What the screens ask of the application.
struct ScreenHooks {
    // Builds the match with the chosen way to play and seat count; the screens then show it.
    std::function<void(Game::GameMode mode, int seats)> mLaunchGame;
    // Whether an offline match is saved, and rebuilding it; the screens then show it.
    std::function<bool()> mHasSavedMatch;
    std::function<void()> mResumeMatch;
    // Loads the main scene afresh: the match and every screen controller go, new ones come.
    std::function<void()> mReloadMainScene;
    std::function<void()> mQuit;
    // Hands the invitation on (share facility or clipboard); true when it went somewhere.
    std::function<bool(const std::string& text, const std::string& subject)> mShare;
    std::function<void(const std::string& address)> mOpenAddress;
    // The finished matches kept on this device; opening one's replay, which the screens then show, and
    // closing it.
    std::function<MatchHistory::Listing()> mListHistory;
    std::function<void(const MatchHistory::Entry& entry)> mOpenReplay;
    std::function<void()> mCloseReplay;
    OnlineHooks mOnline;
};

// The controller of the application's screens: it keeps the current one, switches on taps and on events of
// the game, walks the device's back key for every screen, and sets the game screen up when a match starts.
class UIManager final : public OnlineScreens {
public:
    static constexpr int kMinSeats = 2;
    static constexpr int kMaxSeats = 6;
    // Between the centres of two rings of the matchmaking screen.
    static constexpr float kMatchSlotSpacing = 160.0f;
    // A matchmaking slot's reel: its pictures, their size and the distance from one to the next.
    static constexpr int kReelPictures = 5;
    static constexpr float kReelPictureSize = 96.0f;
    static constexpr float kReelPitch = 110.0f;

    UIManager(Ui::Stage& stage, VantoraConstants::Skins skin, ScreenServices services, ScreenHooks hooks);
    ~UIManager() override;
    UIManager(const UIManager&) = delete;
    UIManager& operator=(const UIManager&) = delete;

    // The start of the main scene: the title, the profile start-up, then the version check.
    void Start();

    ScreenID CurrentScreen() const { return mCurrentScreen; }
    ScreenID PreviousScreen() const { return mPreviousScreen; }
    // Shows a screen as its event would (tools draw every screen this way).
    void ShowForPicture(ScreenID screen);
    // The view of a screen, if it has its own.
    Ui::View* ScreenView(ScreenID screen) const;

    // Title and menus.
    void StartSingleplayer();
    void StartLocalMultiplayer();
    void StartOnlineMultiplayer();
    void StartPrivateOnlineMultiplayer();
    void OnOpenSelectPlayer();
    void OnSettingsMenu();
    void OpenHelpWindow();
    void CloseHelpWindow();
    void OpenHelp2Window();
    void CloseHelp2Window();
    void OnQuitGame();
    void OnHideQuitDialog();
    void OnEditProfile();
    void UpdateGame();
    void HideLatestBuildMessage();
    void ShareCode();
    // The pause menu's leave: asks first, saying what leaving costs.
    void AskLeaveGame();
    void StayInGame();
    void OnLeaveGame();
    // The title's resume entry.
    void ResumeMatch();
    // The saved match could not be rebuilt: the title says so, and offers it no more unless it was kept.
    void OnResumeRefused(const std::string& message, bool saveKept);
    // The title's history entry: the kept matches, listed afresh; a row opens its replay.
    void OpenHistory();
    void OpenHistoryEntry(std::size_t row);
    // A replay shown on the board: its controls drive `driver`, until it is closed (back to the history).
    void ShowReplay(ReplayDriver& driver);
    void CloseReplay();
    // The chosen replay could not be shown: the history stays, and says why.
    void OnReplayRefused(const std::string& why);
    // Disconnects and loads the main scene again, without the leaving's sound and advertisement.
    void OnRestart();
    void LeaveMMQueue();
    void OnPlay();
    void UpdateSlider(float value);
    int SelectedSeats() const { return mSliderValue; }
    // Pass the device: the chosen number of seats as the participant screen set them, every name filled in.
    std::vector<LocalSeat> PassDeviceSeats() const;

    // Screens of the room and matchmaking logic.
    void FindOnlineMatch();
    void OnCreateOrJoinRoom();
    void OnCreateRoom();
    void OnCreatorJoinedRoom(int roomCode);
    void OnJoinPrivateRoom();
    // The join button: the code typed into the field goes to the room flow.
    void OnJoin();
    // Back to the code entry with the code that failed still typed, to be corrected.
    void OnTryJoinAgain();
    void OnJoiningPrivateRoom() override;
    void OnJoinRoomFailed(int roomCode) override;
    void OnNoInternet() override;
    void OnLostConnection() override;
    void OnReconnecting(bool reconnecting) override;
    bool IsLeaveMatchmakingDialogShown() const;
    int RoomCode() const { return mRoomCode; }
    // The invitation text of the room code, as handed to the share facility.
    std::string ShareText() const;

    // The screens the room flow switches between.
    void ShowMatchmaking(int remoteSlots) override;
    void StopMatchmaking() override;
    void SetMatchReady(bool ready) override;
    void FoundPlayer(const std::string& name, const std::string& loginMode, const std::string& id, int seat,
                     int localSeat) override;
    void FindPlayerAgain(int seat, int localSeat) override;
    void OnCreatingPrivateRoom() override;
    void OnPrivateRoomCreated(int roomCode) override;
    void OnPrivateRoomCreationFailed() override;
    void OnCreatorJoinedRoom(int roomCode, int joined, int wanted) override;
    void SetPlayersJoined(int joined, int wanted) override;
    // The matchmaking screen shows the search's clock and slots as they are now.
    void RefreshMatchmaking();
    // The waiting room lists who is in the room, in seat order.
    void RefreshRoomNames();

    // The game screen: the match built by the launch hook, which outlives nothing of this controller.
    void StartGame(GameManager& game, BoardPresenter& board);
    void OnGameEnded(bool isAWin, bool causeOfDC);
    void OpenPauseMenu();
    void ClosePauseMenu();

    // The device's back key.
    void Back();

    // The profile.
    void ProfileSetupActivity();
    void OnProfileSetupComplete(const EditedProfile& profile);
    void SetPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& id,
                          const std::string& photo);
    const PlayerProfile& Profile() const { return mPlayerProfile; }
    void OpenLatestBuildMessage();
    bool IsLatestVersion() const;

    const TitleScreen& Title() const { return *mTitle; }
    ProfileScreen& Profiles() { return *mProfile; }
    const PostGameScreen& PostGame() const { return *mPostGame; }
    const HistoryScreen& History() const { return *mHistory; }
    const ReplayScreen& Replay() const { return *mReplay; }
    const Ui::Label* Notice() const { return mNotice; }

private:
    void BuildScreens();
    void BuildTitle();
    void BuildSelectPlayer();
    void BuildSeatRow(int seat);
    // The seat rows of a pass-the-device game, one per chosen seat; none in the other modes.
    void RefreshSeatRows();
    void BuildPause();
    void BuildSettings();
    void BuildHelp(ScreenID screen, const std::string& name, Ui::TapHandler close);
    void BuildMessages();
    void BuildRooms();
    ScreenCard& Card(ScreenID screen, const std::string& name, float contentHeight,
                     ScreenCard::Backing backing = ScreenCard::Backing::SkinBackground);
    void Show(ScreenID screen);
    void BackTo(ScreenID screen) { Show(screen); }
    void Tap();
    void Disconnect();
    void RefreshSound(bool musicOn, bool effectsOn);
    // The sound switches of the settings, title and pause screens.
    void ToggleMusic();
    void ToggleEffects();
    // The settings' turn and bid lengths: shown as saved, and the next choice saved on a tap.
    void RefreshTimerLengths();
    void NextTimerLength(bool turn);
    void ShowNotice(const std::string& text);
    bool IsOnline() const { return mServices.mIsOnline && mServices.mIsOnline(); }
    bool MayPlayOnline();
    void SetTitleProfile(const std::string& name, const std::string& photo);

    Ui::Stage* mStage;
    VantoraConstants::Skins mSkin;
    Palette mPalette;
    ScreenServices mServices;
    ScreenHooks mHooks;
    Ui::View* mLayer;
    ScreenID mCurrentScreen = ScreenID::Title;
    ScreenID mPreviousScreen = ScreenID::Title;
    // The screen under an overlay (the game under its pause menu, the title under the quit dialog).
    ScreenID mBase = ScreenID::Title;
    std::array<Ui::View*, kScreenCount> mViews{};
    std::array<std::unique_ptr<ScreenCard>, kScreenCount> mCards;
    std::unique_ptr<TitleScreen> mTitle;
    std::unique_ptr<ProfileScreen> mProfile;
    std::unique_ptr<PostGameScreen> mPostGame;
    std::unique_ptr<HistoryScreen> mHistory;
    std::unique_ptr<ReplayScreen> mReplay;
    // The listing the history screen shows, whose rows open these entries.
    MatchHistory::Listing mListing;
    ScreenCard* mSelectCard = nullptr;
    Ui::View* mCountBlock = nullptr;
    Ui::View* mSeatList = nullptr;
    Ui::Label* mSeatHint = nullptr;
    struct SeatRow {
        Ui::View* mRoot = nullptr;
        Ui::Image* mPicture = nullptr;
        Ui::Label* mFixedName = nullptr;
        Ui::InputField* mName = nullptr;
        Ui::Button* mKind = nullptr;
    };
    std::array<SeatRow, kMaxSeats> mSeatRows;
    // Kept while the scene lasts, so that going back to change the count keeps what was typed.
    std::vector<LocalSeat> mLocalSeats;
    Ui::Slider* mSlider = nullptr;
    Ui::Label* mSeatCount = nullptr;
    Ui::Button* mPlayButton = nullptr;
    Ui::Button* mMusicSwitch = nullptr;
    Ui::Button* mEffectsSwitch = nullptr;
    Ui::Button* mTurnLength = nullptr;
    Ui::Button* mBidLength = nullptr;
    std::unique_ptr<SoundToggles> mPauseSound;
    Ui::Label* mCreatedCode = nullptr;
    Ui::Label* mWaitingCode = nullptr;
    Ui::Label* mWaitingJoined = nullptr;
    Ui::Label* mWaitingNames = nullptr;
    // The names of the room's members by seat, as each member's details arrive.
    std::map<int, std::string> mRoomNames;
    Ui::Label* mMatchClock = nullptr;
    std::array<Ui::View*, Matchmaker::kRemoteSlots> mMatchSlots{};
    Platform::CallHandle mMatchFrames;
    Ui::Label* mInvalidCode = nullptr;
    Ui::InputField* mCodeField = nullptr;
    Ui::View* mLeaveMMDialog = nullptr;
    Ui::Label* mNotice = nullptr;
    Ui::Label* mLeaveText = nullptr;
    Ui::Label* mRefusedText = nullptr;
    Platform::CallHandle mNoticeHide;
    int mSliderValue = kMinSeats;
    bool mIsPrivateRoom = false;
    bool mMatchReady = false;
    int mRoomCode = 0;
    Game::GameMode mMode = Game::GameMode::Singleplayer;
    RemoteConfig::Values mRemoteValues;
    PlayerProfile mPlayerProfile;
    GameManager* mGame = nullptr;
    BoardPresenter* mBoard = nullptr;
    std::shared_ptr<bool> mAlive = std::make_shared<bool>(true);
};

}  // namespace Qel::Kestrav::Vantora::Presentation
