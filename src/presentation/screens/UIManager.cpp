/*
 * Runs the navigation between the screens and decides what the play, room, matchmaking, match,
 * replay and profile flows show next. Tap handlers and the reports of network and game mostly end
 * in Show, which sets what is visible and records mCurrentScreen and mBase; Back then chooses its
 * step from mCurrentScreen. Work outside the screens goes out through hooks and services, many of
 * them optional and tested before use. Start follows construction, and StartGame or ShowReplay
 * must follow the building of a board, so that the layer and the back key return here. The fetches
 * and the sound listener hold a weak pointer to mAlive and do nothing once it has expired.
 */
#include "presentation/screens/UIManager.h"

#include <cmath>
#include <cstdlib>

#include "presentation/BoardPresenter.h"
#include "presentation/PlayerTabs.h"
#include "presentation/screens/PostGameStandings.h"
#include "presentation/screens/VersionCheck.h"
#include "rules/Player.h"
#include "services/config/PassDeviceSeatSettings.h"
#include "services/config/TimerSettings.h"
#include "services/profile/LocalPlayerProfile.h"
#include "services/profile/SavedProfile.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Services::LocalPlayerProfile;
using Services::SavedProfile;

// Screens that stand over another one, which stays drawn below them.
bool IsOverlay(ScreenID screen) {
    // A screen listed here keeps its base visible when Show puts it up; one that is missing
    // replaces whatever was there. Help2 is deliberately handled apart: OpenHelp2Window draws it
    // over the game without Show.
    switch (screen) {
        case ScreenID::Exit:
        case ScreenID::Pause:
        case ScreenID::LeaveGame:
        case ScreenID::ResumeRefused:
        case ScreenID::PostGame:
        case ScreenID::NoInternet:
        case ScreenID::UpdateGame:
        case ScreenID::LostConnection:
        case ScreenID::Reconnecting:
            return true;
        default:
            return false;
    }
}

}  // namespace

UIManager::UIManager(Ui::Stage& stage, VantoraConstants::Skins skin, ScreenServices services,
                     ScreenHooks hooks)
    : mStage(&stage),
      mSkin(skin),
      mPalette(Palette::ForSkin(skin)),
      mServices(std::move(services)),
      mHooks(std::move(hooks)) {
    // One parent for the screens lets BringToFront lift them above a board in one step and lets
    // the destructor detach them together.
    mLayer = &stage.Root().Add<Ui::View>("screens");
    mLayer->SetSize(stage.CanvasSize());
    BuildScreens();
    mStage->SetOnBack([this] { Back(); });
    if (mServices.mSound != nullptr) {
        // The listener is kept by the sound service, which may outlive this object, so it checks
        // mAlive before it touches a widget. It is set after BuildScreens because RefreshSound
        // writes to the title, the settings switches and the pause toggles.
        std::weak_ptr<bool> alive = mAlive;
        mServices.mSound->SetStatusListener([this, alive](bool musicOn, bool effectsOn) {
            if (!alive.expired()) {
                RefreshSound(musicOn, effectsOn);
            }
        });
        // The present state is read directly, so the captions are right before the first change is
        // reported.
        RefreshSound(mServices.mSound->IsMusicOn(), mServices.mSound->AreEffectsOn());
    }
}

// Cuts the ways back into this object before its widgets go: the two timers, the sound listener
// and the back handler all capture this. The title and the profile screen are destroyed while the
// layer is still attached, and the layer is detached last.
UIManager::~UIManager() {
    mNoticeHide.Cancel();
    mMatchFrames.Cancel();
    if (mServices.mSound != nullptr) {
        mServices.mSound->SetStatusListener({});
    }
    mStage->SetOnBack({});
    mTitle.reset();
    mProfile.reset();
    mLayer->Detach();
}

// Brings the screens to a known state: all hidden, then the title, over which ProfileSetupActivity
// may put the profile creation when nothing is saved. The resume entry appears only if the hook is
// set and reports a saved match.
void UIManager::Start() {
    for (Ui::View* view : mViews) {
        if (view != nullptr) {
            view->SetShown(false);
        }
    }
    mCurrentScreen = ScreenID::Title;
    mBase = ScreenID::Title;
    Show(ScreenID::Title);
    mTitle->SetResumeShown(mHooks.mHasSavedMatch && mHooks.mHasSavedMatch());
    ProfileSetupActivity();
    if (mServices.mRemote != nullptr) {
        std::weak_ptr<bool> alive = mAlive;
        // The answer can come while any screen is up, so OpenLatestBuildMessage remembers that
        // screen and closing the message returns to it. A failed fetch leaves mRemoteValues as
        // they were and shows nothing.
        mServices.mRemote->Fetch([this, alive](Platform::Result<RemoteConfig::Values> values) {
            if (alive.expired() || !values) {
                return;
            }
            mRemoteValues = values.Value();
            if (!IsLatestVersion()) {
                OpenLatestBuildMessage();
            }
        });
    }
}

// The enum value is the index into mViews, so reordering ScreenID moves the slots with it. A slot
// may be null, which Start and Show skip.
Ui::View* UIManager::ScreenView(ScreenID screen) const {
    return mViews[static_cast<std::size_t>(screen)];
}

// Shows one screen, plus the base below it if it is an overlay, and hides the others. Example:
// Pause shown from Game takes Game as base. LeaveGame shown next finds an overlay current, so it
// keeps mBase, still Game: Pause disappears and LeaveGame stands over the game. Taking
// mCurrentScreen there would instead leave Pause visible underneath.
void UIManager::Show(ScreenID screen) {
    ScreenID base = screen;
    if (IsOverlay(screen)) {
        base = IsOverlay(mCurrentScreen) ? mBase : mCurrentScreen;
    }
    for (std::size_t k = 0; k < mViews.size(); ++k) {
        Ui::View* view = mViews[k];
        if (view == nullptr) {
            continue;
        }
        const auto id = static_cast<ScreenID>(k);
        const bool shown = id == screen || id == base;
        // The title is switched through its own Show rather than on its view, because its
        // highlights are counted from the moment it was last shown.
        if (id == ScreenID::Title) {
            mTitle->Show(shown);
        } else {
            view->SetShown(shown);
        }
    }
    // This dialog has no ScreenID, so the loop above does not reach it. Left open, it would still
    // be there the next time matchmaking is shown. The null test covers a Show before the dialog
    // exists.
    if (mLeaveMMDialog != nullptr && screen != ScreenID::MatchMaker) {
        mLeaveMMDialog->SetShown(false);
    }
    mBase = base;
    mCurrentScreen = screen;
}

// Brings up a screen with sample content. Screens whose texts are filled in by a flow go through
// that flow's own method, so they look as they do in play; the rest need only Show. The sample
// calls change real state too, such as mRoomCode and mRoomNames.
void UIManager::ShowForPicture(ScreenID screen) {
    switch (screen) {
        case ScreenID::PrivateRoomCreated:
            OnPrivateRoomCreated(4821);
            break;
        case ScreenID::WaitingForOthers:
            OnCreatorJoinedRoom(4821, 2, 4);
            FoundPlayer("Maximilian Thorn", "Guest", "3", 1, 0);
            break;
        case ScreenID::MatchMaker:
            ShowMatchmaking(3);
            break;
        case ScreenID::InvalidRoomCode:
            OnJoinRoomFailed(4821);
            break;
        case ScreenID::ProfileEdit:
            OnEditProfile();
            break;
        case ScreenID::UpdateGame:
            OpenLatestBuildMessage();
            break;
        case ScreenID::NoInternet:
            OnNoInternet();
            break;
        case ScreenID::VersusPlayer:
            OnOpenSelectPlayer();
            break;
        case ScreenID::History:
            OpenHistory();
            break;
        case ScreenID::ResumeRefused:
            OnResumeRefused(
                "The saved game cannot be played back as it was, so it was put aside (replay: "
                "calls: entry 12: expected a text).",
                false);
            break;
        default:
            Show(screen);
            break;
    }
}

void UIManager::Tap() {
    if (mServices.mAudio != nullptr) {
        mServices.mAudio->Play(Sound::ButtonTap);
    }
}

void UIManager::StartSingleplayer() {
    Tap();
    // The mode and the private flag outlive the screen that set them: OnPlay chooses its branch
    // from both, and Back uses the flag to decide where the seat choice returns to. Each way to
    // play therefore sets both.
    mIsPrivateRoom = false;
    mMode = Game::GameMode::Singleplayer;
    OnOpenSelectPlayer();
}

void UIManager::StartLocalMultiplayer() {
    Tap();
    mIsPrivateRoom = false;
    mMode = Game::GameMode::LocalMultiplayer;
    // The seats are built once, for kMaxSeats rather than for the slider's count, so raising the
    // slider later finds a seat already there. The saved settings are read over these defaults,
    // and later visits keep what is in memory.
    if (mLocalSeats.empty()) {
        mLocalSeats = DefaultLocalSeats(mPlayerProfile, kMaxSeats);
        Services::PassDeviceSeatSettings::Read(mServices.mPreferences, mLocalSeats);
    }
    // The profile may have changed since: the first seat is always its own.
    mLocalSeats.front().mName = mPlayerProfile.name;
    mLocalSeats.front().mPicture = mPlayerProfile.photo;
    OnOpenSelectPlayer();
}

// Online play needs the server and this version to be the published one; otherwise the screen that says so.
bool UIManager::MayPlayOnline() {
    // The connection is tested first, so a device that is offline and out of date is told about
    // the connection. Each failing test has already put up its own screen, so a caller only has to
    // return on false.
    if (!IsOnline()) {
        OnNoInternet();
        return false;
    }
    if (!IsLatestVersion()) {
        OpenLatestBuildMessage();
        return false;
    }
    return true;
}

void UIManager::StartOnlineMultiplayer() {
    Tap();
    if (!MayPlayOnline()) {
        return;
    }
    mIsPrivateRoom = false;
    mMode = Game::GameMode::OnlineMultiplayer;
    OnOpenSelectPlayer();
}

void UIManager::StartPrivateOnlineMultiplayer() {
    Tap();
    if (!MayPlayOnline()) {
        return;
    }
    // A private game asks first whether to create or join a room; the seat choice comes only after
    // choosing to create one.
    mIsPrivateRoom = true;
    mMode = Game::GameMode::OnlineMultiplayer;
    OnCreateOrJoinRoom();
}

void UIManager::OnOpenSelectPlayer() {
    RefreshSeatRows();
    Show(ScreenID::VersusPlayer);
    // OnCreateRoom sets the caption of this same button to "SET", so the ordinary way in has to
    // put "PLAY" back.
    ScreenCard::SetCaption(*mPlayButton, "PLAY");
}

void UIManager::UpdateSlider(float value) {
    // The slider moves freely but the count is whole: 2.6 becomes 3, and lround takes 2.5 to 3 as
    // well. Writing the rounded value back makes the handle snap to the count shown.
    mSliderValue = static_cast<int>(std::lround(value));
    mSlider->SetValue(static_cast<float>(mSliderValue));
    mSeatCount->SetText(std::to_string(mSliderValue));
    RefreshSeatRows();
}

// Works on a copy cut to the slider's count, so seats beyond it keep their names in mLocalSeats
// for when the count rises again. Example: with a count of 3 and a second name of two spaces,
// three seats come back and the second bears its default name.
std::vector<LocalSeat> UIManager::PassDeviceSeats() const {
    const std::vector<LocalSeat> defaults = DefaultLocalSeats(mPlayerProfile, mSliderValue);
    std::vector<LocalSeat> seats = mLocalSeats.empty() ? defaults : mLocalSeats;
    seats.resize(static_cast<std::size_t>(mSliderValue));
    for (std::size_t k = 0; k < seats.size(); ++k) {
        // A name left empty, or only spaces, would leave the card and the tabs with nobody to name.
        if (seats[k].mName.find_first_not_of(" \t") == std::string::npos) {
            seats[k].mName = defaults[k].mName;
        }
    }
    return seats;
}

void UIManager::OnPlay() {
    Tap();
    if (mMode == Game::GameMode::OnlineMultiplayer) {
        // The connection is tested again because it may have gone while the seat choice was open.
        // After that a private room is created or a match searched for through the hook; without a
        // hook only the matching waiting screen is shown.
        if (!IsOnline()) {
            OnNoInternet();
            return;
        }
        if (mIsPrivateRoom) {
            if (mHooks.mOnline.mCreatePrivateRoom) {
                mHooks.mOnline.mCreatePrivateRoom(mSliderValue);
            } else {
                OnCreatingPrivateRoom();
            }
        } else if (mHooks.mOnline.mFindMatch) {
            mHooks.mOnline.mFindMatch(mSliderValue);
        } else {
            FindOnlineMatch();
        }
        return;
    }
    // This saves mLocalSeats as it stands, with its blanks and its seats beyond the count, not the
    // filled-in list from PassDeviceSeats. It happens before the launch hook runs.
    if (mMode == Game::GameMode::LocalMultiplayer && mServices.mPreferences != nullptr) {
        // A store that cannot be written only means the names are typed again next time.
        (void)Services::PassDeviceSeatSettings::Write(*mServices.mPreferences, mLocalSeats);
    }
    if (mHooks.mLaunchGame) {
        mHooks.mLaunchGame(mMode, mSliderValue);
    }
}

void UIManager::OnSettingsMenu() {
    Tap();
    RefreshTimerLengths();
    Show(ScreenID::Settings);
}

// Reads the lengths back from the store instead of taking them from the caller, so the captions
// show what was really saved.
void UIManager::RefreshTimerLengths() {
    const TimerLengths lengths = Services::TimerSettings::Read(mServices.mPreferences);
    ScreenCard::SetCaption(*mTurnLength, "TURN TIME: " + std::to_string(lengths.mTurnSeconds) + " s");
    ScreenCard::SetCaption(*mBidLength, "BID TIME: " + std::to_string(lengths.mBidSeconds) + " s");
}

void UIManager::NextTimerLength(bool turn) {
    // The choices of each length, all within the range every device accepts.
    static constexpr std::array kTurnChoices = {30, 45, 60, 90, 120};
    static constexpr std::array kBidChoices = {10, 15, 20, 30};
    // Testing only the two ends is enough because the choices are in ascending order. The search
    // below relies on that order too, so a new choice must go in its sorted place.
    static_assert(kTurnChoices.front() >= TimerLengths::kMinTurnSeconds &&
                  kTurnChoices.back() <= TimerLengths::kMaxTurnSeconds);
    static_assert(kBidChoices.front() >= TimerLengths::kMinBidSeconds &&
                  kBidChoices.back() <= TimerLengths::kMaxBidSeconds);
    // Gives the first choice above the current length, or the shortest when there is none. For the
    // turn, 45 leads to 60 and 120 wraps round to 30; a saved 50, which is not among the choices,
    // also leads to 60.
    const auto next = [](const auto& choices, int current) {
        for (const int choice : choices) {
            if (choice > current) {
                return choice;
            }
        }
        return choices.front();
    };
    Tap();
    // Both lengths are read and written together, so changing one keeps the other as saved.
    TimerLengths lengths = Services::TimerSettings::Read(mServices.mPreferences);
    if (turn) {
        lengths.mTurnSeconds = next(kTurnChoices, lengths.mTurnSeconds);
    } else {
        lengths.mBidSeconds = next(kBidChoices, lengths.mBidSeconds);
    }
    // A store that cannot be written keeps the saved lengths, which the buttons go on showing.
    (void)Services::TimerSettings::Write(*mServices.mPreferences, lengths);
    RefreshTimerLengths();
}

void UIManager::OpenHelpWindow() {
    Show(ScreenID::Help);
}

void UIManager::CloseHelpWindow() {
    Show(ScreenID::Settings);
}

// Goes round Show because Help2 is not an overlay to it: Show would hide the game. Only the pause
// view is swapped for the help, and the game stays drawn. Both views must exist, as neither is
// tested here.
void UIManager::OpenHelp2Window() {
    mBase = ScreenID::Game;
    mViews[static_cast<std::size_t>(ScreenID::Pause)]->SetShown(false);
    mViews[static_cast<std::size_t>(ScreenID::Help2)]->SetShown(true);
    mCurrentScreen = ScreenID::Help2;
}

void UIManager::CloseHelp2Window() {
    mViews[static_cast<std::size_t>(ScreenID::Help2)]->SetShown(false);
    // Show takes the current screen as the base of an overlay. Without this line that would be
    // Help2, and the help would reappear under the pause menu in place of the game.
    mCurrentScreen = ScreenID::Game;
    Show(ScreenID::Pause);
}

void UIManager::OnQuitGame() {
    Tap();
    if (mHooks.mQuit) {
        mHooks.mQuit();
    }
}

void UIManager::OnHideQuitDialog() {
    Tap();
    Show(ScreenID::Title);
}

void UIManager::OnEditProfile() {
    Tap();
    Show(ScreenID::ProfileEdit);
    // Whether a profile is saved decides what the form starts with. If there is none, it is opened
    // as a new guest with the id "0", whatever mPlayerProfile holds, except for the picture, which
    // is taken from there in both cases.
    const bool setUp = SavedProfile::IsSetUp(*mServices.mPreferences);
    // A first profile starts with an empty name field and the first picture.
    mProfile->LoadProfile(setUp ? mPlayerProfile.name : "", mPlayerProfile.photo,
                          setUp ? mPlayerProfile.id : "0", setUp ? mPlayerProfile.loginMode : "Guest",
                          LocalPlayerProfile::PhotoBytes, setUp);
}

void UIManager::UpdateGame() {
    if (mHooks.mOpenAddress && !mServices.mStoreLink.empty()) {
        mHooks.mOpenAddress(mServices.mStoreLink);
    }
}

void UIManager::HideLatestBuildMessage() {
    Show(mPreviousScreen);
}

std::string UIManager::ShareText() const {
    const std::string game(VantoraConstants::NameOf(mSkin));
    return "I want to play " + game + " with you!\n\nPlease install\n\nAndroid App: " + mServices.mStoreLink +
           " \n\n After installing the game, tap on \"Play With Friends\" and select \"Join "
           "Room\" and enter this Room Code " +
           std::to_string(mRoomCode) + ".\n\n Thanks!";
}

void UIManager::ShareCode() {
    // The notice depends on the share hook returning true; with no hook, or a false answer,
    // nothing is shown.
    if (mHooks.mShare &&
        mHooks.mShare(ShareText(), "Invitation to play " + std::string(VantoraConstants::NameOf(mSkin)))) {
        ShowNotice("Invitation copied");
    }
}

void UIManager::ShowNotice(const std::string& text) {
    mNotice->SetText(text);
    mNotice->Parent()->SetShown(true);
    mNotice->Parent()->BringToFront();
    // A new notice cancels the pending hide of the one before. Otherwise a text shown 1.5 seconds
    // after another would vanish after half a second instead of staying its full two.
    mNoticeHide.Cancel();
    mNoticeHide = mStage->Clock().After(2.0, [this] { mNotice->Parent()->SetShown(false); });
}

void UIManager::AskLeaveGame() {
    Tap();
    // With no game set this counts as a local match, and the text promises the saved game.
    const bool online = mGame != nullptr && mGame->IsOnlineMultiplayer();
    mLeaveText->SetText(online ? "Leaving gives up your seat: the others play on without you."
                               : "The game is saved: RESUME on the title brings it back.");
    Show(ScreenID::LeaveGame);
}

void UIManager::StayInGame() {
    Tap();
    Show(ScreenID::Pause);
}

void UIManager::ResumeMatch() {
    Tap();
    if (mHooks.mResumeMatch) {
        mHooks.mResumeMatch();
    }
}

void UIManager::OnResumeRefused(const std::string& message, bool saveKept) {
    // A match built and dropped again took the back key with it.
    mStage->SetOnBack([this] { Back(); });
    // False takes the resume entry off the title, so it does not offer a save that was put aside.
    mTitle->SetResumeShown(saveKept);
    mRefusedText->SetText(message);
    Show(ScreenID::ResumeRefused);
}

void UIManager::OnLeaveGame() {
    Tap();
    // Disconnect comes before the advert and the reload, so the matchmaking refresh has stopped
    // and the online seat has been given up by the time the scene is reloaded.
    Disconnect();
    if (mServices.mAds != nullptr) {
        mServices.mAds->ShowInterstitial();
    }
    if (mHooks.mReloadMainScene) {
        mHooks.mReloadMainScene();
    }
}

void UIManager::OpenHistory() {
    Tap();
    // The listing is kept because the rows on the screen are indexes into it: OpenHistoryEntry
    // looks its row up here. It must be the same listing that mHistory was given. Without a hook
    // the list is empty.
    mListing = mHooks.mListHistory ? mHooks.mListHistory() : MatchHistory::Listing{};
    mHistory->Show(mListing);
    Show(ScreenID::History);
}

void UIManager::OpenHistoryEntry(std::size_t row) {
    Tap();
    // A row beyond the listing is ignored.
    if (row < mListing.mMatches.size() && mHooks.mOpenReplay) {
        mHooks.mOpenReplay(mListing.mMatches[row]);
    }
}

void UIManager::ShowReplay(ReplayDriver& driver) {
    // The board was built after the screens: they go back on top, and the back key comes back here.
    mLayer->BringToFront();
    mStage->SetOnBack([this] { Back(); });
    // Only a pointer is handed over, so the driver must live until CloseReplay attaches null.
    mReplay->Attach(&driver);
    Show(ScreenID::Replay);
}

void UIManager::CloseReplay() {
    Tap();
    // The replay screen lets go of the driver before the hook closes the replay, so it holds no
    // pointer to it while that happens.
    mReplay->Attach(nullptr);
    if (mHooks.mCloseReplay) {
        mHooks.mCloseReplay();
    }
    // The board that went took the back key with it.
    mStage->SetOnBack([this] { Back(); });
    OpenHistory();
}

void UIManager::OnReplayRefused(const std::string& why) {
    ShowNotice("Cannot replay it: " + why);
}

void UIManager::OnRestart() {
    Disconnect();
    if (mHooks.mReloadMainScene) {
        mHooks.mReloadMainScene();
    }
}

// Used by every way out, including leaving a match that was never online, so the leave hook must
// accept a call when there is no room or queue to leave.
void UIManager::Disconnect() {
    mMatchFrames.Cancel();
    if (mHooks.mOnline.mLeave) {
        mHooks.mOnline.mLeave();
    }
}

void UIManager::LeaveMMQueue() {
    Tap();
    Disconnect();
    mLeaveMMDialog->SetShown(false);
    Show(ScreenID::VersusPlayer);
}

bool UIManager::IsLeaveMatchmakingDialogShown() const {
    return mLeaveMMDialog != nullptr && mLeaveMMDialog->IsShown();
}

void UIManager::FindOnlineMatch() {
    mMatchReady = false;
    Show(ScreenID::MatchMaker);
}

void UIManager::OnCreateOrJoinRoom() {
    Show(ScreenID::CreateOrJoinPrivateRoom);
}

void UIManager::OnCreateRoom() {
    if (mHooks.mOnline.mCreateRoomCode) {
        // No code means that no room can be made, and the player stays where they are. Without the
        // hook the earlier mRoomCode is kept.
        const std::optional<int> code = mHooks.mOnline.mCreateRoomCode();
        if (!code) {
            return;
        }
        mRoomCode = *code;
    }
    Show(ScreenID::VersusPlayer);
    // The same play button serves here under another caption: with mIsPrivateRoom set, OnPlay
    // creates the room instead of searching for a match.
    ScreenCard::SetCaption(*mPlayButton, "SET");
}

void UIManager::OnCreatingPrivateRoom() {
    Show(ScreenID::CreatingRoom);
}

void UIManager::OnPrivateRoomCreated(int roomCode) {
    mRoomCode = roomCode;
    mCreatedCode->SetText(std::to_string(roomCode));
    Show(ScreenID::PrivateRoomCreated);
}

void UIManager::OnPrivateRoomCreationFailed() {
    Show(ScreenID::RoomCreationFailed);
}

void UIManager::OnCreatorJoinedRoom(int roomCode) {
    mRoomCode = roomCode;
    // Names from an earlier room are dropped. With the map empty, RefreshRoomNames shows the local
    // player's own name until others are found.
    mRoomNames.clear();
    RefreshRoomNames();
    mWaitingCode->SetText(std::to_string(roomCode));
    Show(ScreenID::WaitingForOthers);
}

void UIManager::OnCreatorJoinedRoom(int roomCode, int joined, int wanted) {
    OnCreatorJoinedRoom(roomCode);
    SetPlayersJoined(joined, wanted);
}

void UIManager::SetPlayersJoined(int joined, int wanted) {
    mWaitingJoined->SetText("Players joined: " + std::to_string(joined) + "/" + std::to_string(wanted));
}

void UIManager::OnJoinPrivateRoom() {
    if (!IsOnline()) {
        OnNoInternet();
        return;
    }
    // A fresh visit starts with an empty field. OnTryJoinAgain shows the same screen without this,
    // so a mistyped code can be corrected.
    mCodeField->SetText("");
    Show(ScreenID::JoinPrivateRoom);
}

void UIManager::OnJoin() {
    const std::string& typed = mCodeField->Text();
    // An empty field does nothing at all, without even the tap sound.
    if (typed.empty()) {
        return;
    }
    Tap();
    if (!IsOnline()) {
        OnNoInternet();
        return;
    }
    // The field takes digits only, at most four of them.
    mRoomCode = std::atoi(typed.c_str());
    if (mHooks.mOnline.mJoinPrivateRoom) {
        mHooks.mOnline.mJoinPrivateRoom(mRoomCode);
    } else {
        OnJoiningPrivateRoom();
    }
}

void UIManager::OnTryJoinAgain() {
    Tap();
    Disconnect();
    Show(ScreenID::JoinPrivateRoom);
}

void UIManager::ShowMatchmaking(int remoteSlots) {
    mMatchReady = false;
    mLeaveMMDialog->SetShown(false);
    for (int slot = 0; slot < Matchmaker::kRemoteSlots; ++slot) {
        Ui::View& ring = *mMatchSlots[static_cast<std::size_t>(slot)];
        ring.SetShown(slot < remoteSlots);
        // The rings of the room's other seats stand centred in the row, however many there are.
        const float offset = static_cast<float>(slot) - static_cast<float>(remoteSlots - 1) / 2.0f;
        // With 3 remote slots the offsets are -1, 0 and 1 times the spacing; with 2 they are -0.5
        // and 0.5. Rings beyond the count are moved as well, but they are hidden, and
        // RefreshMatchmaking skips them.
        ring.SetPosition({kMatchSlotSpacing * offset, ring.Position().y});
    }
    Show(ScreenID::MatchMaker);
    // Drawn once at once, so the screen does not open with the remains of the last search. The old
    // frame call is cancelled before a new one is stored, which keeps a single refresh running.
    RefreshMatchmaking();
    mMatchFrames.Cancel();
    mMatchFrames = mStage->Clock().EveryFrame([this](double) { RefreshMatchmaking(); });
}

void UIManager::StopMatchmaking() {
    mMatchFrames.Cancel();
    // One last refresh after the frame call ends leaves the final state of the slots on the
    // screen.
    RefreshMatchmaking();
}

void UIManager::SetMatchReady(bool ready) {
    mMatchReady = ready;
    if (ready) {
        // Once the match is ready the question of leaving is withdrawn, and Back no longer opens
        // it.
        mLeaveMMDialog->SetShown(false);
    }
}

void UIManager::RefreshMatchmaking() {
    // The matchmaker is asked for on each refresh rather than stored, since it may come and go
    // with the search. When there is none, the clock shows zero and the rings stay as they were.
    const Matchmaker* matchmaker = mHooks.mOnline.mMatchmaker ? mHooks.mOnline.mMatchmaker() : nullptr;
    if (matchmaker == nullptr) {
        mMatchClock->SetText(Matchmaker::FormatTimer(0.0));
        return;
    }
    mMatchClock->SetText(matchmaker->TimerText());
    for (int slot = 0; slot < Matchmaker::kRemoteSlots; ++slot) {
        const Matchmaker::Slot& state = matchmaker->Slots()[static_cast<std::size_t>(slot)];
        Ui::View& ring = *mMatchSlots[static_cast<std::size_t>(slot)];
        if (!ring.IsShown()) {
            continue;
        }
        // A slot counts as found only when its search is over and it has a real name; "?" marks
        // one still without a player. The reel and the picture are shown in turn from this one
        // value.
        const bool found = !state.mSearching && state.mName != "?";
        Ui::View& reel = *ring.Find("reel");
        reel.SetShown(!found);
        Ui::View& strip = *reel.Find("reelStrip");
        // At reel position 0 the edges of strip and reel meet: a reel 100 high and a strip 500
        // high give -50 + 250 = 200, which puts the strip's edge at -50. Each whole unit of
        // mReelPosition then takes kReelPictures pitches off that, one full run of pictures.
        strip.SetPosition({0, -reel.Size().y / 2 + strip.Size().y / 2 -
                                  state.mReelPosition * kReelPitch * static_cast<float>(kReelPictures)});
        auto* picture = static_cast<Ui::Image*>(ring.Find("picture"));
        picture->SetShown(found);
        if (found) {
            picture->SetPicture(
                AvatarPicture(state.mPicture.empty() ? LocalPlayerProfile::kDefaultAvatar : state.mPicture));
        }
        auto* name = static_cast<Ui::Label*>(ring.Find("name"));
        name->SetText(found ? GameManager::NormalizeLength(state.mName, 7) : "?");
    }
}

void UIManager::FoundPlayer(const std::string& name, const std::string&, const std::string&, int seat,
                            int localSeat) {
    // The local name is entered on every find, so the list includes this player however the room
    // was reached. Assigning by seat means a repeated report replaces a name instead of adding a
    // second one.
    mRoomNames[localSeat] = mPlayerProfile.name;
    mRoomNames[seat] = name;
    RefreshRoomNames();
    // The slots are the matchmaker's; the screen shows them as they are.
    RefreshMatchmaking();
}

void UIManager::FindPlayerAgain(int seat, int) {
    // The members after the departed one move down a seat.
    std::map<int, std::string> moved;
    for (const auto& [at, name] : mRoomNames) {
        if (at != seat) {
            // If seat 1 leaves a room of 0, 1, 2 and 3, then 2 becomes 1 and 3 becomes 2. Filling
            // a second map avoids changing keys in the one being walked through.
            moved[at > seat ? at - 1 : at] = name;
        }
    }
    mRoomNames = std::move(moved);
    RefreshRoomNames();
    RefreshMatchmaking();
}

void UIManager::RefreshRoomNames() {
    std::string names;
    for (const auto& [seat, name] : mRoomNames) {
        // The map is ordered by seat, so the names are too. A player with an empty name appears as
        // "Guest", and an empty map gives the local player's name alone.
        names += (names.empty() ? "" : ", ") + (name.empty() ? std::string("Guest") : name);
    }
    mWaitingNames->SetText(names.empty() ? mPlayerProfile.name : names);
}

void UIManager::OnJoiningPrivateRoom() {
    Show(ScreenID::JoiningRoom);
}

void UIManager::OnJoinRoomFailed(int roomCode) {
    const std::string prefix = mSkin == VantoraConstants::Skins::Corvinel ? "Room Code: " : "ROOM CODE: ";
    mInvalidCode->SetText(prefix + std::to_string(roomCode));
    Show(ScreenID::InvalidRoomCode);
}

void UIManager::OnNoInternet() {
    // A second report while this screen is up must not store the screen itself as the previous
    // one, or Back would only show it again.
    if (mCurrentScreen != ScreenID::NoInternet) {
        mPreviousScreen = mCurrentScreen;
    }
    Show(ScreenID::NoInternet);
}

void UIManager::OnLostConnection() {
    mMatchFrames.Cancel();
    Show(ScreenID::LostConnection);
}

void UIManager::OnReconnecting(bool reconnecting) {
    if (reconnecting) {
        // The end of a reconnection returns to the game only if this screen is still up; if
        // another has replaced it, such as the lost connection, that one stays.
        Show(ScreenID::Reconnecting);
    } else if (mCurrentScreen == ScreenID::Reconnecting) {
        Show(ScreenID::Game);
    }
}

void UIManager::OpenLatestBuildMessage() {
    if (mCurrentScreen != ScreenID::UpdateGame) {
        mPreviousScreen = mCurrentScreen;
    }
    Show(ScreenID::UpdateGame);
}

bool UIManager::IsLatestVersion() const {
    // The qualifier is needed: inside the class the plain name finds this member, which takes no
    // arguments and hides the free function.
    return Presentation::IsLatestVersion(mRemoteValues, mSkin);
}

void UIManager::StartGame(GameManager& game, BoardPresenter& board) {
    // Bare pointers are kept, so the game and the board must live as long as Back, AskLeaveGame
    // and OnGameEnded can use them.
    mGame = &game;
    mBoard = &board;
    // The board was built after the screens: they go back on top, and the back key comes back here.
    mLayer->BringToFront();
    mStage->SetOnBack([this] { Back(); });
    board.SetOnMenu([this] { OpenPauseMenu(); });
    board.SetOnGameEnded([this](bool isAWin, bool causeOfDC) { OnGameEnded(isAWin, causeOfDC); });
    Show(ScreenID::Game);
}

void UIManager::OpenPauseMenu() {
    // The board's menu control works only from the game itself, so a tap while an overlay is up
    // does not replace that overlay with the pause menu.
    if (mCurrentScreen == ScreenID::Game) {
        Tap();
        Show(ScreenID::Pause);
    }
}

void UIManager::ClosePauseMenu() {
    Tap();
    mCurrentScreen = ScreenID::Game;
    Show(ScreenID::Game);
}

void UIManager::OnGameEnded(bool isAWin, bool causeOfDC) {
    if (mGame == nullptr) {
        return;
    }
    if (mServices.mAudio != nullptr) {
        mServices.mAudio->Play(isAWin ? Sound::WonGame : Sound::LostGame);
    }
    std::vector<PostGameScreen::SeatLook> seats;
    // The looks are listed in seat order, so a seat number is also the index into this list. Name,
    // picture and colour are gathered here, and an empty picture becomes the default one.
    for (int seat = 0; seat < mGame->mPlayerCount; ++seat) {
        const Player& player = mGame->PlayerAt(seat);
        seats.push_back({player.mName,
                         player.mPicture.empty() ? LocalPlayerProfile::kDefaultAvatar : player.mPicture,
                         mPalette.Seat(player.mColor)});
    }
    const std::vector<Standing> standings = PostGameStandings(
        mGame->mKOOrder, mGame->mPlayerCount, isAWin, mGame->GetLocalID(), mGame->IsLocalMultiplayer());
    const std::string reason = PostGameReason(
        isAWin, causeOfDC, mGame->mKOOrder, mGame->GetLocalID(),
        [this](int seat) { return mBoard != nullptr ? mBoard->Tabs().OutCause(seat) : std::string(); });
    // The result is an overlay and takes the current screen as its base. If the match ends while
    // the second help is open, this makes it stand over the game rather than over the help.
    mCurrentScreen = ScreenID::Game;
    Show(ScreenID::PostGame);
    mPostGame->ShowResult(isAWin, reason, standings, seats);
}

void UIManager::Back() {
    // There is no default case, so a compiler that warns about unhandled enum values can point out
    // a new screen that has no way back.
    switch (mCurrentScreen) {
        case ScreenID::Title:
            Show(ScreenID::Exit);
            break;
        case ScreenID::VersusPlayer:
            Show(mIsPrivateRoom ? ScreenID::CreateOrJoinPrivateRoom : ScreenID::Title);
            break;
        case ScreenID::MatchMaker:
            // While searching, the back key opens and closes the leave question; once the match is
            // ready it can only close it.
            if (!mMatchReady) {
                mLeaveMMDialog->SetShown(!mLeaveMMDialog->IsShown());
            } else if (mLeaveMMDialog->IsShown()) {
                mLeaveMMDialog->SetShown(false);
            }
            break;
        case ScreenID::Game:
            // The board gets the key first, and the pause menu opens only when the board had no
            // use for it.
            if (mBoard != nullptr && !mBoard->Back()) {
                OpenPauseMenu();
            }
            break;
        case ScreenID::Pause:
            ClosePauseMenu();
            break;
        case ScreenID::LeaveGame:
            StayInGame();
            break;
        case ScreenID::ResumeRefused:
        case ScreenID::History:
            Show(ScreenID::Title);
            break;
        case ScreenID::Replay:
            CloseReplay();
            break;
        case ScreenID::PostGame:
        case ScreenID::LostConnection:
            // The title goes up before the reload hook is called, so it is what remains if no hook
            // is set.
            Show(ScreenID::Title);
            OnLeaveGame();
            break;
        case ScreenID::Exit:
            Show(ScreenID::Title);
            break;
        case ScreenID::ProfileEdit:
            // Until a profile is saved the key does nothing here, so the first setup cannot be
            // skipped by going back to the title.
            if (SavedProfile::IsSetUp(*mServices.mPreferences)) {
                Show(ScreenID::Title);
            }
            break;
        case ScreenID::CreateOrJoinPrivateRoom:
            Show(ScreenID::Title);
            break;
        case ScreenID::CreatingRoom:
        case ScreenID::PrivateRoomCreated:
        case ScreenID::WaitingForOthers:
        case ScreenID::JoinPrivateRoom:
        case ScreenID::JoiningRoom:
        case ScreenID::InvalidRoomCode:
            // Each of these screens may belong to a room that is open or being joined, so it is
            // left before returning to the choice. A failed creation, below, goes back without
            // that.
            Disconnect();
            Show(ScreenID::CreateOrJoinPrivateRoom);
            break;
        case ScreenID::RoomCreationFailed:
            Show(ScreenID::CreateOrJoinPrivateRoom);
            break;
        case ScreenID::NoInternet:
        case ScreenID::UpdateGame:
            Show(mPreviousScreen);
            break;
        case ScreenID::Settings:
            Show(ScreenID::Title);
            break;
        // The way back to the seat ends by itself.
        case ScreenID::Reconnecting:
        case ScreenID::ProfileCreate:
            break;
        case ScreenID::Help:
            CloseHelpWindow();
            break;
        case ScreenID::Help2:
            CloseHelp2Window();
            break;
    }
}

void UIManager::SetPlayerProfile(const std::string& name, const std::string& loginMode, const std::string& id,
                                 const std::string& photo) {
    mPlayerProfile.name = name;
    mPlayerProfile.loginMode = loginMode;
    mPlayerProfile.id = id;
    mPlayerProfile.photo = photo.empty() ? LocalPlayerProfile::kDefaultAvatar : photo;
    // The second copy is static and outlives this object: ProfileSetupActivity reads it when a
    // later scene starts.
    LocalPlayerProfile::SetLocalPlayerProfile(name, loginMode, id, photo);
}

void UIManager::SetTitleProfile(const std::string& name, const std::string& photo) {
    mTitle->SetProfile(name, photo.empty() ? LocalPlayerProfile::kDefaultAvatar : photo);
}

// Finds the profile to start with, in this order: profile creation if none is saved, the one still
// in memory from an earlier scene if its picture is not the default, otherwise the saved one. It
// ends with the backend login, which does not wait for a picture still being fetched.
void UIManager::ProfileSetupActivity() {
    Platform::PreferenceStore& store = *mServices.mPreferences;
    if (!SavedProfile::IsSetUp(store)) {
        Show(ScreenID::ProfileCreate);
        return;
    }
    // Editing stays off until the picture is settled, so a late download cannot overwrite a
    // profile the player has just changed.
    mTitle->SetEditUsable(false);
    std::string name;
    std::string mode;
    std::string id;
    if (LocalPlayerProfile::IsProfileLoaded &&
        LocalPlayerProfile::Photo != LocalPlayerProfile::kDefaultAvatar) {
        // The picture downloaded for an earlier scene is drawn again without a second download.
        if (!LocalPlayerProfile::PhotoBytes.empty()) {
            mStage->SupplyPicture(LocalPlayerProfile::kDownloadedPhoto, LocalPlayerProfile::PhotoBytes);
        }
        name = LocalPlayerProfile::Name;
        mode = LocalPlayerProfile::LoginMode;
        id = LocalPlayerProfile::ProfileID;
        SetPlayerProfile(name, mode, id, LocalPlayerProfile::Photo);
        SetTitleProfile(name, LocalPlayerProfile::Photo);
        mTitle->SetEditUsable(true);
    } else {
        const SavedProfile saved = SavedProfile::Read(store);
        name = saved.mName;
        mode = saved.mLoginMode;
        id = saved.mId;
        if (mode == "Facebook") {
            // The default picture stands in while the real one is fetched, so the title has a name
            // and a face at once.
            SetPlayerProfile(name, mode, id, LocalPlayerProfile::kDefaultAvatar);
            SetTitleProfile(name, LocalPlayerProfile::kDefaultAvatar);
            if (mServices.mPictures != nullptr) {
                std::weak_ptr<bool> alive = mAlive;
                mServices.mPictures->FetchProfilePicture(
                    id, PictureFetch::kProfilePixels,
                    [this, alive, name, mode, id](Platform::Result<std::vector<std::uint8_t>> picture) {
                        if (alive.expired()) {
                            return;
                        }
                        // A failed or empty download keeps the default picture. A good one is
                        // stored in the static PhotoBytes, from which the next scene can draw it
                        // again.
                        if (picture && !picture.Value().empty()) {
                            LocalPlayerProfile::PhotoBytes = std::move(picture.Value());
                            mStage->SupplyPicture(LocalPlayerProfile::kDownloadedPhoto,
                                                  LocalPlayerProfile::PhotoBytes);
                            SetPlayerProfile(name, mode, id, LocalPlayerProfile::kDownloadedPhoto);
                        } else {
                            SetPlayerProfile(name, mode, id, LocalPlayerProfile::kDefaultAvatar);
                        }
                        SetTitleProfile(name, mPlayerProfile.photo);
                        mTitle->SetEditUsable(true);
                    });
            } else {
                mTitle->SetEditUsable(true);
            }
        } else if (mode == "Guest") {
            // A guest's picture follows from the id alone, so the same id gives the same number
            // each time; an id that is not a number counts as 0.
            const std::string photo = LocalPlayerProfile::GuestPicture(std::atoi(id.c_str()));
            SetPlayerProfile(name, mode, id, photo);
            SetTitleProfile(name, photo);
            mTitle->SetEditUsable(true);
        } else {
            // Any other mode sets no profile and skips the login below.
            return;
        }
    }
    if (mServices.mBackend != nullptr) {
        mServices.mBackend->Login(name, mode, id);
    }
}

void UIManager::OnProfileSetupComplete(const EditedProfile& profile) {
    Tap();
    Platform::PreferenceStore& store = *mServices.mPreferences;
    SetPlayerProfile(profile.mName, profile.mLoginMode, profile.mId, profile.mPhoto);
    LocalPlayerProfile::PhotoBytes = profile.mPhotoBytes;
    // This takes the picture from mPlayerProfile, where SetPlayerProfile has already replaced an
    // empty one with the default, so that call has to come first.
    SetTitleProfile(profile.mName, mPlayerProfile.photo);
    mTitle->SetEditUsable(true);
    // A store that cannot be written keeps the values in memory for this run.
    (void)SavedProfile{profile.mLoginMode, profile.mId, profile.mName}.Write(store);
    Show(ScreenID::Title);
    if (mServices.mBackend != nullptr) {
        mServices.mBackend->Login(profile.mName, profile.mLoginMode, profile.mId);
    }
}

void UIManager::ToggleMusic() {
    Tap();
    if (mServices.mSound != nullptr) {
        // The captions are not touched here: the service reports the new state through the
        // listener set in the constructor, which calls RefreshSound.
        mServices.mSound->OnToggleMusic();
    }
}

void UIManager::ToggleEffects() {
    Tap();
    if (mServices.mSound != nullptr) {
        mServices.mSound->OnToggleSFX();
    }
}

// The sound state is shown in three places, the title, the settings and the pause menu. Updating
// them together here keeps them in agreement whichever one was tapped.
void UIManager::RefreshSound(bool musicOn, bool effectsOn) {
    mTitle->SetSoundStatus(musicOn, effectsOn);
    ScreenCard::SetCaption(*mMusicSwitch, std::string("MUSIC: ") + (musicOn ? "ON" : "OFF"));
    ScreenCard::SetCaption(*mEffectsSwitch, std::string("EFFECTS: ") + (effectsOn ? "ON" : "OFF"));
    SoundToggles::ShowState(*mMusicSwitch, musicOn, mPalette);
    SoundToggles::ShowState(*mEffectsSwitch, effectsOn, mPalette);
    mPauseSound->Set(musicOn, effectsOn);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
