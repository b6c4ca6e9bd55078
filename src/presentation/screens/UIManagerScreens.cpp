/*
 * Builds the view tree of every screen once and wires each control to a method of the controller,
 * which does the switching. Card screens are made through Card and screens with a class of their
 * own are made directly; both kinds leave their root in mViews under their ScreenID. Labels,
 * fields and buttons whose content changes later are kept as member pointers into that tree. The
 * seat rows are the part laid out again at run time: taps change mLocalSeats, and RefreshSeatRows
 * then brings the rows, the card's height and the positions into line with it. Coordinates are
 * measured from a parent's centre, with y growing downwards.
 */
#include "presentation/PlayerTabs.h"
#include "presentation/screens/HelpText.h"
#include "presentation/screens/UIManager.h"
#include "services/config/GameSpeedSetting.h"
#include "services/profile/LocalPlayerProfile.h"
#include "ui/Image.h"
#include "ui/InputField.h"
#include "ui/ScrollArea.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

// Added to the measured height of the help text, so that its last line can be scrolled clear of
// the lower edge.
constexpr float kHelpBottomMargin = 40;
// The participant screen: the count and its slider, then in a pass-the-device game one row per seat.
constexpr float kCountHeight = 420;
// Together with the gap this gives a step of 132 from one row's centre to the next.
constexpr float kSeatRowHeight = 116;
constexpr float kSeatRowGap = 16;
// Leaves 8 above and below the picture in a row 116 high, matching the 8 that BuildSeatRow leaves
// at its left.
constexpr float kSeatPicture = 100;
constexpr float kSeatHintHeight = 56;
// Wide enough for "COMPUTER", so that the name keeps the rest: sixteen wide letters.
constexpr float kKindWidth = 260;

}  // namespace

// Makes the card of a screen and enters it in both tables. The card belongs to mCards and the
// returned reference lasts as long as that entry does. Building the same screen a second time
// destroys the first card, so pointers kept into it, such as mSelectCard or mCodeField, would have
// to be set again.
ScreenCard& UIManager::Card(ScreenID screen, const std::string& name, float contentHeight,
                            ScreenCard::Backing backing) {
    auto& card = mCards[static_cast<std::size_t>(screen)];
    card = std::make_unique<ScreenCard>(*mLayer, name, mPalette, contentHeight, backing);
    mViews[static_cast<std::size_t>(screen)] = &card->Root();
    return *card;
}

// Runs the builders and fills mViews. The callbacks given out here capture this controller, so
// they may only run while it lives.
void UIManager::BuildScreens() {
    BuildTitle();
    BuildSelectPlayer();
    BuildSettings();
    BuildRooms();
    // The online check and the no-internet screen are handed over as functions, so the profile
    // screen gets the answer of the moment it asks and not the state at building time. The social
    // login may be null.
    mProfile = std::make_unique<ProfileScreen>(
        *mLayer, mPalette, mServices.mSocial,
        [this](const EditedProfile& profile) { OnProfileSetupComplete(profile); }, [this] { Back(); },
        [this] { return IsOnline(); }, [this] { OnNoInternet(); });
    // This screen does not come from Card, so its root has to be entered by hand; otherwise its
    // place in mViews stays null. The same holds for the title, post-game, history and replay
    // screens.
    mViews[static_cast<std::size_t>(ScreenID::ProfileEdit)] = &mProfile->Root();

    // This card has no back button: its one control leads on to the profile editor.
    ScreenCard& create = Card(ScreenID::ProfileCreate, "profileCreateScreen", 300);
    create.SetTitle("Welcome!");
    create.AddText("welcome", "Make a profile to play: pick a name and a picture. You can change them later.",
                   0, 280, 46);
    create.AddButton("createProfile", "CREATE PROFILE", [this] {
        Tap();
        OnEditProfile();
    });

    BuildPause();
    // Two help screens hold the same text because each closes in its own way: this one is opened
    // from the settings, the second from the pause menu.
    BuildHelp(ScreenID::Help, "helpWindow", [this] { CloseHelpWindow(); });
    BuildHelp(ScreenID::Help2, "helpWindow2", [this] { CloseHelp2Window(); });
    mPostGame = std::make_unique<PostGameScreen>(*mStage, *mLayer, mPalette, mSkin, [this] { Back(); });
    mViews[static_cast<std::size_t>(ScreenID::PostGame)] = &mPostGame->Root();
    mHistory = std::make_unique<HistoryScreen>(
        *mLayer, mPalette, [this] { Back(); }, [this](std::size_t row) { OpenHistoryEntry(row); });
    mViews[static_cast<std::size_t>(ScreenID::History)] = &mHistory->Root();
    mReplay = std::make_unique<ReplayScreen>(*mLayer, mPalette, [this] { CloseReplay(); });
    mViews[static_cast<std::size_t>(ScreenID::Replay)] = &mReplay->Root();
    BuildMessages();

    // The notice hangs on the layer and not on a card, so it does not depend on which screen is
    // up. It starts hidden.
    Ui::View& notice = mLayer->Add<Ui::View>("notice");
    notice.SetSize({700, 110});
    // Its centre is 260 above the layer's lower edge: on a layer 1920 high, y is 960 - 260 = 700.
    notice.SetPosition({0, mLayer->Size().y / 2 - 260});
    // Half of the height of 110, which makes the ends round.
    notice.SetCornerRadius(55);
    notice.SetFill(mPalette.mPanel);
    notice.SetOutline(mPalette.mAccent, 4);
    notice.SetShown(false);
    mNotice = &notice.Add<Ui::Label>("noticeText");
    mNotice->SetSize({640, 80});
    mNotice->SetFontSize(44);
    mNotice->SetBold(true);
    mNotice->SetColor(mPalette.mPanelText);
}

void UIManager::BuildTitle() {
    // The title screen reaches the controller only through this set of functions, so a new entry
    // on the title needs its action assigned here before the set is moved into the constructor.
    TitleScreen::Actions actions;
    actions.mVersusComputer = [this] { StartSingleplayer(); };
    actions.mPassDevice = [this] { StartLocalMultiplayer(); };
    actions.mOnline = [this] { StartOnlineMultiplayer(); };
    actions.mWithFriends = [this] { StartPrivateOnlineMultiplayer(); };
    actions.mEditProfile = [this] { OnEditProfile(); };
    actions.mSettings = [this] { OnSettingsMenu(); };
    actions.mHistory = [this] { OpenHistory(); };
    actions.mResume = [this] { ResumeMatch(); };
    actions.mToggleMusic = [this] { ToggleMusic(); };
    actions.mToggleEffects = [this] { ToggleEffects(); };
    mTitle = std::make_unique<TitleScreen>(*mStage, *mLayer, mPalette, mSkin, mServices.mVersionText,
                                           std::move(actions));
    mViews[static_cast<std::size_t>(ScreenID::Title)] = &mTitle->Root();
}

// Builds the one participant screen that the modes share. All the parts for pass-the-device play
// are made here, and RefreshSeatRows decides how much of them is seen. mSelectCard, mSeatList and
// the count block must be set before the rows are built and laid out, since those steps use them.
void UIManager::BuildSelectPlayer() {
    ScreenCard& card = Card(ScreenID::VersusPlayer, "versusPlayerScreen", kCountHeight);
    mSelectCard = &card;
    card.SetTitle("Players");
    card.AddBack([this] { Back(); });
    mCountBlock = &card.Content().Add<Ui::View>("count");
    mCountBlock->SetSize({card.Content().Size().x, kCountHeight});
    // AddText puts a label into the card's content; giving it the count block as parent lets
    // RefreshSeatRows move the question, number, slider and end labels together by moving one
    // view.
    card.AddText("question", "How many players?", -150, 80, 46).SetParent(*mCountBlock);
    mSeatCount = &card.AddText("playerText", std::to_string(mSliderValue), -30, 150, 130, true);
    mSeatCount->SetParent(*mCountBlock);
    mSlider = &mCountBlock->Add<Ui::Slider>("playerSlider");
    mSlider->SetSize({760, 100});
    mSlider->SetPosition({0, 110});
    mSlider->SetRange(kMinSeats, kMaxSeats);
    mSlider->SetValue(static_cast<float>(mSliderValue));
    // Set after the range and the value, so that giving the slider its first value cannot call
    // UpdateSlider while the seat rows and the play button do not exist yet.
    mSlider->SetOnChanged([this](float value) { UpdateSlider(value); });
    Ui::Label& low = card.AddText("fewest", std::to_string(kMinSeats), 180, 60, 40);
    low.SetSize({80, 60});
    low.SetPosition({-380, 185});
    low.SetParent(*mCountBlock);
    Ui::Label& high = card.AddText("most", std::to_string(kMaxSeats), 180, 60, 40);
    high.SetSize({80, 60});
    high.SetPosition({380, 185});
    high.SetParent(*mCountBlock);
    mSeatList = &card.Content().Add<Ui::View>("seats");
    // Rows for the largest count are built at once. Changing the count then only shows or hides
    // rows, and the fields and their handlers stay in place.
    for (int seat = 0; seat < kMaxSeats; ++seat) {
        BuildSeatRow(seat);
    }
    mSeatHint = &mSeatList->Add<Ui::Label>("hint", "Tap a picture to change it.");
    mSeatHint->SetSize({card.Content().Size().x, kSeatHintHeight});
    mSeatHint->SetFontSize(36);
    mSeatHint->SetColor(mPalette.mText);
    mPlayButton = &card.AddButton("play", "PLAY", [this] { OnPlay(); });
    // Comes last because it touches the count block, the list, the hint and every row.
    RefreshSeatRows();
}

// A seat's row: its picture (a tap shows the next one no other seat has), its name, and whether a person or
// the computer plays it. The first seat is the profile's: its row shows it and changes nothing.
void UIManager::BuildSeatRow(int seat) {
    // Everything in a row is placed from the content width, here called w, with the row's left
    // edge at -w/2 and its right edge at w/2.
    const float width = mSelectCard->Content().Size().x;
    SeatRow& row = mSeatRows[static_cast<std::size_t>(seat)];
    row.mRoot = &mSeatList->Add<Ui::View>("seat" + std::to_string(seat));
    row.mRoot->SetSize({width, kSeatRowHeight});
    // The list's origin is the centre of the first row, so seat 0 sits at y 0 and seat 3 at 3 *
    // 132 = 396. RefreshSeatRows allows for this when it places the list.
    row.mRoot->SetPosition({0, static_cast<float>(seat) * (kSeatRowHeight + kSeatRowGap)});

    Ui::Button& picture = row.mRoot->Add<Ui::Button>("picture");
    picture.SetSize({kSeatPicture, kSeatPicture});
    picture.SetCornerRadius(kSeatPicture / 2);
    picture.SetFill(mPalette.Seat(seat));
    picture.SetPosition({-width / 2 + 8 + kSeatPicture / 2, 0});
    row.mPicture = &picture.Add<Ui::Image>("face");
    row.mPicture->SetSize({kSeatPicture - 12, kSeatPicture - 12});

    // The picture ends at -w/2 + 108, so the name starts 16 to the right of it.
    const float nameLeft = -width / 2 + kSeatPicture + 24;
    if (seat == 0) {
        // The profile's name is changed on the profile screen.
        const float nameWidth = width - kSeatPicture - 48;
        row.mFixedName = &row.mRoot->Add<Ui::Label>("name");
        row.mFixedName->SetSize({nameWidth, kSeatRowHeight - 20});
        row.mFixedName->SetPosition({nameLeft + nameWidth / 2, 0});
        row.mFixedName->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        row.mFixedName->SetFontSize(44);
        row.mFixedName->SetBold(true);
        row.mFixedName->SetColor(mPalette.mText);
        // Seat 0 ends here with no tap on its picture and with mName and mKind left null.
        // RefreshSeatRows relies on that: it tests mFixedName and mKind before it uses the other
        // fields.
        return;
    }
    // The field ends at w/2 - 276 and the kind button starts at w/2 - 260, which leaves 16 between
    // them. A change to one of these widths has to keep that sum.
    const float nameWidth = width - kSeatPicture - kKindWidth - 40;
    row.mName = &row.mRoot->Add<Ui::InputField>("name");
    row.mName->SetSize({nameWidth, kSeatRowHeight - 20});
    row.mName->SetPosition({nameLeft + nameWidth / 2, 0});
    row.mName->SetMaxLength(ProfileScreen::kNameLength);
    row.mName->TextLabel().SetFontSize(40);
    row.mName->TextLabel().SetColor(mPalette.mText);
    row.mName->SetFill(Ui::Color::Hex(0xFFFFFF));
    row.mName->SetOutline(mPalette.mTileEdge, 4);
    row.mName->SetCornerRadius(24);
    row.mName->SetPlaceholder("Name");
    // Each edit goes straight into mLocalSeats, which is the lasting copy; the field only displays
    // it. This handler and the two below index the list without a check, so it must hold an entry
    // for this seat before the row can be used.
    row.mName->SetOnChanged(
        [this, seat](const std::string& text) { mLocalSeats[static_cast<std::size_t>(seat)].mName = text; });
    picture.SetOnTap([this, seat] {
        Tap();
        // The whole list is passed along with the seat because the choice depends on the pictures
        // the other seats hold. The new picture appears only through the refresh that follows.
        mLocalSeats[static_cast<std::size_t>(seat)].mPicture = NextFreePicture(mLocalSeats, seat);
        RefreshSeatRows();
    });
    row.mKind = &ScreenCard::MakeButton(*row.mRoot, "kind", "", {kKindWidth, kSeatRowHeight - 20}, mPalette,
                                        false, [this, seat] {
                                            Tap();
                                            LocalSeat& local = mLocalSeats[static_cast<std::size_t>(seat)];
                                            local.mIsComputer = !local.mIsComputer;
                                            RefreshSeatRows();
                                        });
    row.mKind->SetPosition({width / 2 - kKindWidth / 2, 0});
}

// Lays the participant card out for the current mode, count and mLocalSeats. Call it after a
// change to any of these. With three rows the list is 3 * 116 + 2 * 16 = 380 high and the content
// 420 + 16 + 380 + 56 = 872; without rows the content is just the 420 of the count.
void UIManager::RefreshSeatRows() {
    // The mode alone does not decide: while a private room is being set up the rows stay hidden as
    // well.
    const bool shown = mMode == Game::GameMode::LocalMultiplayer && !mIsPrivateRoom;
    const int rows = shown ? mSliderValue : 0;
    const float listHeight =
        rows > 0 ? static_cast<float>(rows) * kSeatRowHeight + static_cast<float>(rows - 1) * kSeatRowGap : 0;
    const float height = kCountHeight + (rows > 0 ? kSeatRowGap + listHeight + kSeatHintHeight : 0);
    mSelectCard->SetContentHeight(height);
    // Keeps the count at the top of the content as the card grows: with a height of 872 its centre
    // is at -436 + 210 = -226, and with 420 it is at 0.
    mCountBlock->SetPosition({0, -height / 2 + kCountHeight / 2});
    mSeatList->SetShown(shown);
    // Half a row is added because the list's origin is the centre of its first row: for three
    // rows, -436 + 420 + 16 + 58 = 58.
    mSeatList->SetPosition({0, -height / 2 + kCountHeight + kSeatRowGap + kSeatRowHeight / 2});
    // Measured from the list's origin: for three rows 380 - 58 + 28 = 350, which puts the hint's
    // lower edge at 58 + 350 + 28 = 436, exactly the bottom of the content.
    mSeatHint->SetPosition({0, listHeight - kSeatRowHeight / 2 + kSeatHintHeight / 2});
    for (int seat = 0; seat < kMaxSeats; ++seat) {
        SeatRow& row = mSeatRows[static_cast<std::size_t>(seat)];
        row.mRoot->SetShown(seat < rows);
        // Visibility is set before this test, so surplus rows are hidden even though their content
        // is skipped. A row without an entry in mLocalSeats keeps what it showed before.
        if (seat >= rows || seat >= static_cast<int>(mLocalSeats.size())) {
            continue;
        }
        const LocalSeat& local = mLocalSeats[static_cast<std::size_t>(seat)];
        row.mPicture->SetPicture(AvatarPicture(local.mPicture));
        if (row.mFixedName != nullptr) {
            row.mFixedName->SetText(local.mName);
        } else if (row.mName->Text() != local.mName) {
            // Reached only when the texts differ. While someone types, the field and the list
            // already agree, so a refresh leaves the field alone.
            row.mName->SetText(local.mName);
        }
        if (row.mKind != nullptr) {
            ScreenCard::SetCaption(*row.mKind, local.mIsComputer ? "COMPUTER" : "PERSON");
        }
    }
}

void UIManager::BuildSettings() {
    ScreenCard& card = Card(ScreenID::Settings, "settingsScreen", 120);
    card.SetTitle("Settings");
    card.AddBack([this] { Back(); });
    card.AddText("hint", "Tap a setting to change it. The times count in the games you host.", 0, 100, 40);
    // Each switch shows its state by its fill as well as by its word (RefreshSound).
    mMusicSwitch = &card.AddButton("musicSwitch", "MUSIC: ON", [this] { ToggleMusic(); });
    mEffectsSwitch = &card.AddButton("effectsSwitch", "EFFECTS: ON", [this] { ToggleEffects(); });
    // The two length buttons have no caption until RefreshTimerLengths fills them in at the end of
    // this method.
    mTurnLength = &card.AddButton("turnLength", "", [this] { NextTimerLength(true); });
    mBidLength = &card.AddButton("bidLength", "", [this] { NextTimerLength(false); });
    // Fast: the computer decides and the pieces walk in a third of the time, here and in the rooms made here.
    Ui::Button& speed = card.AddButton("gameSpeed", "", {});
    // Captures the button itself, which lives on in the card after this method returns, and a copy
    // of the preferences pointer. The caption is derived from the stored value each time it runs.
    const auto showSpeed = [&speed, preferences = mServices.mPreferences] {
        const bool fast = Services::GameSpeedSetting::Read(preferences) == GameSpeed::Fast;
        ScreenCard::SetCaption(speed, fast ? "GAME SPEED: FAST" : "GAME SPEED: NORMAL");
    };
    // Set only now because the handler needs showSpeed, which in turn needs the button; it was
    // therefore created with an empty handler.
    speed.SetOnTap([this, showSpeed] {
        Tap();
        if (Platform::PreferenceStore* preferences = mServices.mPreferences) {
            const bool fast = Services::GameSpeedSetting::Read(preferences) == GameSpeed::Fast;
            // A store that cannot be written keeps the saved speed, which the button goes on showing.
            (void)Services::GameSpeedSetting::Write(*preferences, fast ? GameSpeed::Normal : GameSpeed::Fast);
        }
        showSpeed();
    });
    showSpeed();
    for (Ui::Button* setting : {mTurnLength, mBidLength, &speed}) {
        setting->SetFill(mPalette.mPanel);
        // The caption is looked up by name and may be missing or of another type; the cast then
        // gives null and the colour is left as it is.
        if (auto* label = dynamic_cast<Ui::Label*>(setting->Find("caption"))) {
            label->SetColor(mPalette.mPanelText);
        }
    }
    RefreshTimerLengths();
    card.AddButton("help", "HOW TO PLAY", [this] { OpenHelpWindow(); });
}

void UIManager::BuildPause() {
    ScreenCard& card = Card(ScreenID::Pause, "pauseScreen", 120, ScreenCard::Backing::Dimmed);
    card.SetTitle("Paused");
    // Two switches and the gap of 24 between them fill the card's width less 88: each gets half of
    // what remains after the gap.
    mPauseSound = std::make_unique<SoundToggles>(
        card.Content(), Ui::Vec2{0, 0}, Ui::Vec2{(ScreenCard::kWidth - 88 - 24) / 2, 120}, 24, mPalette,
        SoundToggles::Wording::NameAndState, [this] { ToggleMusic(); }, [this] { ToggleEffects(); });
    card.AddButton("resume", "RESUME", [this] { ClosePauseMenu(); });
    card.AddButton("help", "HOW TO PLAY", [this] { OpenHelp2Window(); });
    // This only opens the question. The match is left from the dialog's own LEAVE button.
    card.AddButton("leave", "LEAVE GAME", [this] { AskLeaveGame(); });

    ScreenCard& leave = Card(ScreenID::LeaveGame, "leaveGameDialog", 200, ScreenCard::Backing::Dimmed);
    leave.SetTitle("Leave the Game?");
    // Empty until the question is asked, because what leaving costs depends on the match.
    mLeaveText = &leave.AddText("message", "", 0, 190, 44);
    leave.AddButton("stay", "STAY", [this] { StayInGame(); });
    leave.AddButton("leave", "LEAVE", [this] { OnLeaveGame(); });
}

// Builds one help card with scrolling text. The closing action serves both the back button and GOT
// IT, so it is copied for the first and moved into the second; the move has to stay the last use.
void UIManager::BuildHelp(ScreenID screen, const std::string& name, Ui::TapHandler close) {
    ScreenCard& card =
        Card(screen, name, 1160,
             screen == ScreenID::Help2 ? ScreenCard::Backing::Dimmed : ScreenCard::Backing::SkinBackground);
    card.SetTitle("How to Play");
    card.AddBack(close);
    auto& scroll = card.Content().Add<Ui::ScrollArea>("helpScroll");
    scroll.SetSize({ScreenCard::kWidth - 88, 1160});
    scroll.SetClipsChildren(true);
    Ui::Label& text = scroll.Content().Add<Ui::Label>("helpText", HelpText(VantoraConstants::Currency));
    // The width is final but the height is provisional. Width, font size, wrapping and line
    // spacing must all be set before the text is measured below, since each of them changes how
    // many lines it takes or how tall they are.
    text.SetSize({ScreenCard::kWidth - 120, scroll.Size().y});
    text.SetFontSize(38);
    text.SetWrap(true);
    text.SetLineSpacing(1.1f);
    text.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Top);
    text.SetColor(mPalette.mText);
    // As tall as its wrapped lines, so that scrolling reaches the last of them.
    text.SetSize({text.Size().x, text.Layout(mStage->Metrics()).height + kHelpBottomMargin});
    // The scrolled content takes the label's measured size. If the text measures 2400, the content
    // is 2440 high and can travel 1280 behind the window of 1160.
    scroll.Content().SetSize(text.Size());
    card.AddButton("close", "GOT IT", std::move(close));
}

// Builds the short dialogs shown over another screen, which is why they all have a dimmed backing.
void UIManager::BuildMessages() {
    ScreenCard& exit = Card(ScreenID::Exit, "quitDialog", 140, ScreenCard::Backing::Dimmed);
    exit.SetTitle("Quit?");
    exit.AddText("question", "Do you want to leave the game?", 0, 120, 46);
    exit.AddButton("stay", "STAY", [this] { OnHideQuitDialog(); });
    exit.AddButton("quit", "QUIT", [this] { OnQuitGame(); });

    ScreenCard& offline = Card(ScreenID::NoInternet, "noInternetScreen", 200, ScreenCard::Backing::Dimmed);
    offline.SetTitle("No Connection");
    offline.AddText("message", "Online play cannot reach its server. Check your connection and try again.", 0,
                    190, 44);
    offline.AddButton("ok", "OK", [this] { Back(); });

    ScreenCard& lost =
        Card(ScreenID::LostConnection, "lostConnectionScreen", 200, ScreenCard::Backing::Dimmed);
    lost.SetTitle("Connection Lost");
    lost.AddText("message", "The connection to the match was lost.", 0, 190, 44);
    // Nothing of the lost match is left to leave: the title comes back in a fresh main scene.
    lost.AddButton("ok", "BACK TO TITLE", [this] {
        // Comes before OnRestart because that call loads the main scene afresh, and this
        // controller goes with the old one. Nothing that uses the controller may follow it.
        Show(ScreenID::Title);
        OnRestart();
    });

    // No control: the way back ends by itself, at the seat or on the lost-connection card.
    ScreenCard& reconnecting =
        Card(ScreenID::Reconnecting, "reconnectingScreen", 200, ScreenCard::Backing::Dimmed);
    reconnecting.SetTitle("Reconnecting...");
    reconnecting.AddText("message", "The connection dropped. Coming back to your seat in the match.", 0, 190,
                         44);

    ScreenCard& refused =
        Card(ScreenID::ResumeRefused, "resumeRefusedScreen", 300, ScreenCard::Backing::Dimmed);
    refused.SetTitle("Cannot Resume");
    // Kept empty here; the reason arrives with OnResumeRefused.
    mRefusedText = &refused.AddText("message", "", 0, 290, 40);
    refused.AddButton("ok", "OK", [this] { Back(); });

    ScreenCard& update = Card(ScreenID::UpdateGame, "latestBuildScreen", 200, ScreenCard::Backing::Dimmed);
    update.SetTitle("Update Available");
    update.AddText("message", "A newer version of the game is out. Update to play online.", 0, 190, 44);
    update.AddButton("update", "UPDATE", [this] { UpdateGame(); });
    update.AddButton("later", "LATER", [this] { HideLatestBuildMessage(); });
}

// Builds the private-room cards in the order a player meets them, then the matchmaking card with
// its slots and its own leave dialog.
void UIManager::BuildRooms() {
    ScreenCard& choose = Card(ScreenID::CreateOrJoinPrivateRoom, "createOrJoinRoomScreen", 160);
    choose.SetTitle("Play With Friends");
    choose.AddBack([this] { Back(); });
    choose.AddText("message", "Make a room and share its code, or join a friend's room.", 0, 150, 44);
    choose.AddButton("createRoom", "CREATE ROOM", [this] {
        Tap();
        OnCreateRoom();
    });
    choose.AddButton("joinRoom", "JOIN ROOM", [this] {
        Tap();
        OnJoinPrivateRoom();
    });

    ScreenCard& creating = Card(ScreenID::CreatingRoom, "creatingRoomScreen", 160);
    creating.SetTitle("Creating Room");
    creating.AddBack([this] { Back(); });
    creating.AddText("message", "Setting up your room...", 0, 150, 46);

    ScreenCard& failed = Card(ScreenID::RoomCreationFailed, "roomCreationFailedScreen", 160);
    failed.SetTitle("Room Not Created");
    failed.AddBack([this] { Back(); });
    failed.AddText("message", "The room could not be created. Please try again.", 0, 150, 44);
    failed.AddButton("ok", "OK", [this] { Back(); });

    ScreenCard& created = Card(ScreenID::PrivateRoomCreated, "roomCreatedScreen", 320);
    created.SetTitle("Room Created");
    created.AddBack([this] { Back(); });
    created.AddText("message", "Share this code with your friends:", -110, 80, 44);
    // The code is shown on two cards, here and in the waiting room, each with a label of its own,
    // so both have to be filled once the room has its code.
    mCreatedCode = &created.AddText("roomCode", "", 40, 180, 150, true);
    created.AddButton("share", "SHARE CODE", [this] { ShareCode(); });
    created.AddButton("continue", "CONTINUE", [this] {
        Tap();
        // With a room flow attached, that flow decides when the creator is in the room. Without
        // one, the controller goes on at once with the code it has stored.
        if (mHooks.mOnline.mCreatorJoinRoom) {
            mHooks.mOnline.mCreatorJoinRoom();
        } else {
            OnCreatorJoinedRoom(mRoomCode);
        }
    });

    ScreenCard& waiting = Card(ScreenID::WaitingForOthers, "waitingForOthersScreen", 520);
    waiting.SetTitle("Waiting Room");
    waiting.AddBack([this] { Back(); });
    waiting.AddText("message", "The game starts when every seat is taken. Room code:", -200, 120, 42);
    mWaitingCode = &waiting.AddText("roomCode", "", -40, 160, 120, true);
    // The counts here only stand in until SetPlayersJoined supplies the real ones.
    mWaitingJoined = &waiting.AddText("playersJoined", "Players joined: 1/2", 90, 70, 44, true);
    mWaitingNames = &waiting.AddText("joinedNames", "", 190, 120, 40);
    waiting.AddButton("share", "SHARE CODE", [this] { ShareCode(); });

    ScreenCard& join = Card(ScreenID::JoinPrivateRoom, "joinPrivateRoomScreen", 300);
    join.SetTitle("Join Room");
    join.AddBack([this] { Back(); });
    join.AddText("message", "Enter the four-digit room code:", -90, 80, 44);
    mCodeField = &join.Content().Add<Ui::InputField>("codeField");
    mCodeField->SetSize({460, 140});
    mCodeField->SetPosition({0, 60});
    mCodeField->SetContent(Ui::InputField::Content::Integer);
    // An upper limit only: JOIN can be tapped with fewer digits or an empty field, so OnJoin has
    // to deal with such text.
    mCodeField->SetMaxLength(4);
    mCodeField->SetPlaceholder("0000");
    mCodeField->SetFill(Ui::Color::Hex(0xFFFFFF));
    mCodeField->SetOutline(mPalette.mTileEdge, 4);
    mCodeField->SetCornerRadius(24);
    mCodeField->TextLabel().SetFontSize(90);
    mCodeField->TextLabel().SetColor(mPalette.mText);
    join.AddButton("join", "JOIN", [this] { OnJoin(); });

    ScreenCard& joining = Card(ScreenID::JoiningRoom, "joiningRoomScreen", 160);
    joining.SetTitle("Joining Room");
    joining.AddBack([this] { Back(); });
    joining.AddText("message", "Looking for the room...", 0, 150, 46);

    ScreenCard& invalid = Card(ScreenID::InvalidRoomCode, "invalidRoomCodeScreen", 260);
    invalid.SetTitle("Room Not Found");
    invalid.AddBack([this] { Back(); });
    mInvalidCode = &invalid.AddText("roomCode", "", -60, 90, 54, true);
    invalid.AddText("message", "No open room has this code. Check it and try again.", 70, 130, 42);
    // Unlike the back button, this returns to the code field with the failed code still in it.
    invalid.AddButton("ok", "TRY AGAIN", [this] { OnTryJoinAgain(); });

    ScreenCard& match = Card(ScreenID::MatchMaker, "matchMakerScreen", 520);
    match.SetTitle("Finding Players");
    match.AddBack([this] { Back(); });
    match.AddText("message", "Looking for players to join your match...", -210, 90, 44);
    mMatchClock = &match.AddText("timerLabel", "00:00", -110, 100, 80, true);
    for (int slot = 0; slot < Matchmaker::kRemoteSlots; ++slot) {
        Ui::View& ring = match.Content().Add<Ui::View>("slot" + std::to_string(slot));
        ring.SetSize({140, 140});
        ring.SetCornerRadius(70);
        // The integer division centres the row for an odd number of slots: with five, slot - 2
        // runs from -2 to 2 and the rings stand at -320, -160, 0, 160 and 320. An even number
        // would put the row half a step to the left.
        ring.SetPosition({kMatchSlotSpacing * static_cast<float>(slot - Matchmaker::kRemoteSlots / 2), 40});
        ring.SetFill(mPalette.mPanel);
        ring.SetOutline(mPalette.mAccent, 4);
        // While the slot searches, a reel of pictures turns behind a window in the ring.
        Ui::View& reel = ring.Add<Ui::View>("reel");
        // The window is one pitch high, so at rest exactly one picture of the strip is seen
        // through it.
        reel.SetSize({kReelPictureSize, kReelPitch});
        reel.SetClipsChildren(true);
        Ui::View& strip = reel.Add<Ui::View>("reelStrip");
        // One pitch more than there are different pictures, to hold the repeated one: 6 * 110 =
        // 660.
        strip.SetSize({kReelPictureSize, kReelPitch * (kReelPictures + 1)});
        // Runs one past the count on purpose. Slot 1 starts at guest 5, and its last step gives 5
        // % 5 = 0 and so guest 5 again; the outer remainder wraps the number when it passes the
        // available pictures.
        for (int k = 0; k <= kReelPictures; ++k) {
            // The last picture repeats the first, so that the reel comes round without a jump.
            const int guest =
                (slot * kReelPictures + k % kReelPictures) % Services::LocalPlayerProfile::kGuestPictureCount;
            Ui::Image& face = strip.Add<Ui::Image>("face" + std::to_string(k),
                                                   AvatarPicture("guest" + std::to_string(guest)));
            face.SetSize({kReelPictureSize, kReelPictureSize});
            // Centres picture k in its own pitch: the first at -330 + 55 = -275, the last at 275.
            // Moving the strip from 275 to -275 thus passes them all and ends on the same picture
            // it began with.
            face.SetPosition({0, -strip.Size().y / 2 + kReelPitch * (static_cast<float>(k) + 0.5f)});
        }
        Ui::Image& picture = ring.Add<Ui::Image>("picture");
        picture.SetSize({124, 124});
        // Hidden while the slot has nobody to show; it shares the ring's centre with the reel.
        picture.SetShown(false);
        // The name stands under its ring, as wide as the ring's share of the row.
        Ui::Label& name = ring.Add<Ui::Label>("name", "?");
        // With rings 160 apart, a width of 154 leaves 6 between neighbouring names.
        name.SetSize({154, 50});
        name.SetPosition({0, 100});
        name.SetFontSize(30);
        name.SetBold(true);
        name.SetColor(mPalette.mText);
        // Only the ring is kept, so later code has to reach the reel, picture and name through it;
        // renaming one of these children affects any lookup by name.
        mMatchSlots[static_cast<std::size_t>(slot)] = &ring;
    }
    match.AddText("hint", "The match starts as soon as every seat is taken.", 210, 80, 36);
    // This dialog belongs to the matchmaking card and has no ScreenID of its own. Opening or
    // closing it only shows or hides the view, and the current screen stays the same while the
    // search goes on behind it.
    mLeaveMMDialog = &match.Root().Add<Ui::View>("leaveMMScreen");
    mLeaveMMDialog->SetSize(mLayer->Size());
    mLeaveMMDialog->SetShown(false);
    Ui::View& dim = mLeaveMMDialog->Add<Ui::View>("backdrop");
    dim.SetSize(mLayer->Size());
    dim.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.6f));
    // Takes the taps beside the box, so that the controls of the matchmaking card cannot be used
    // while the question is up.
    dim.SetBlocksInput(true);
    Ui::View& box = mLeaveMMDialog->Add<Ui::View>("card");
    box.SetSize({800, 420});
    box.SetFill(mPalette.mTileFace);
    box.SetCornerRadius(40);
    box.SetOutline(mPalette.mAccent, 6);
    box.SetBlocksInput(true);
    Ui::Label& ask = box.Add<Ui::Label>("question", "Stop looking for players?");
    ask.SetSize({720, 100});
    ask.SetPosition({0, -120});
    ask.SetFontSize(48);
    ask.SetBold(true);
    ask.SetColor(mPalette.mText);
    Ui::Button& leave =
        ScreenCard::MakeButton(box, "leave", "LEAVE", {340, 120}, mPalette, true, [this] { LeaveMMQueue(); });
    // Two buttons of 340 centred at -180 and 180 leave 20 between them and 50 to each side of the
    // box of 800.
    leave.SetPosition({-180, 80});
    Ui::Button& stay = ScreenCard::MakeButton(box, "stay", "STAY", {340, 120}, mPalette, false,
                                              [this] { mLeaveMMDialog->SetShown(false); });
    stay.SetPosition({180, 80});
}

}  // namespace Qel::Kestrav::Vantora::Presentation
