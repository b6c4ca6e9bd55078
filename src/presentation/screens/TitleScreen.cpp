/*
 * Builds the title screen once, then adjusts it through small setters as the profile, the saved
 * match and the sound state change. The constructor moves each action into its button and ends by
 * laying out the play entries without the resume one. While the screen is shown, the clock runs
 * repeating highlight pulses on the entries below resume; hiding or destroying the screen cancels
 * them. Those scheduled calls hold this object's address, so none may stay pending after it is
 * gone.
 */
#include "presentation/screens/TitleScreen.h"
#include "presentation/PlayerTabs.h"

#include <cctype>
#include <utility>

#include "presentation/screens/ScreenCard.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kPlayWidth = 860;
constexpr float kPlayHeight = 170;
// The history and settings controls of the bottom row, beside the sound switches, with a finger's gap
// (8 px on the smallest phone) between neighbours.
constexpr float kRowButtonWidth = 280;
constexpr float kRowGap = 26;

std::string Upper(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        // std::toupper is undefined for negative values other than EOF, so the char goes through
        // unsigned char first. It works byte by byte and cannot convert multi-byte letters.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

}  // namespace

TitleScreen::TitleScreen(Ui::Stage& stage, Ui::View& parent, const Palette& palette,
                         VantoraConstants::Skins skin, const std::string& versionText, Actions actions)
    : mStage(&stage), mPalette(palette) {
    const Ui::Vec2 canvas = parent.Size();
    const float top = -canvas.y / 2;
    mRoot = &parent.Add<Ui::View>("titleScreen");
    mRoot->SetSize(canvas);
    mRoot->SetShown(false);
    // The bands and the logo stay put, and their turned shapes cost the most to draw: one picture of them.
    Ui::View& backdrop = mRoot->Add<Ui::View>("backdrop");
    backdrop.SetSize(canvas);
    backdrop.SetFill(palette.mBackground);
    backdrop.SetBlocksInput(true);
    backdrop.SetCachedOver(palette.mBackground);
    for (int k = 0; k < 3; ++k) {
        // Each band is thicker, lower and more opaque than the last: heights 150, 210 and 270, at
        // 620, 1040 and 1460 below the top edge.
        Ui::View& ray = backdrop.Add<Ui::View>("band" + std::to_string(k));
        ray.SetSize({canvas.x * 1.6f, 150.0f + 60.0f * static_cast<float>(k)});
        ray.SetPosition({0, top + 620 + 420 * static_cast<float>(k)});
        ray.SetRotation(-14);
        ray.SetFill(palette.mPanel.WithAlpha(0.22f + 0.08f * static_cast<float>(k)));
    }

    // The profile chip.
    Ui::View& chip = mRoot->Add<Ui::View>("profileChip");
    chip.SetSize({900, 170});
    chip.SetPosition({0, top + 150});
    chip.SetFill(palette.mPanel);
    chip.SetCornerRadius(85);
    chip.SetOutline(palette.mAccent, 5);
    Ui::View& ring = chip.Add<Ui::View>("ring");
    ring.SetSize({140, 140});
    ring.SetPosition({-450 + 95, 0});
    ring.SetCornerRadius(70);
    ring.SetFill(palette.mAccent);
    mPicture = &ring.Add<Ui::Image>("picture", AvatarPicture("default"));
    mPicture->SetSize({124, 124});
    mName = &chip.Add<Ui::Label>("profileName", "Guest");
    mName->SetSize({480, 90});
    // Offsets are from the chip's centre, whose left edge is at -450. The name spans -260 to 220,
    // between the ring ending at -285 and the EDIT pill starting at 260.
    mName->SetPosition({-450 + 190 + 240, 0});
    mName->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    mName->SetFontSize(56);
    mName->SetBold(true);
    mName->SetColor(palette.mPanelText);
    // A long name ends in an ellipsis before the EDIT pill.
    mName->SetOverflow(Ui::Label::Overflow::Ellipsis);
    mEdit = &ScreenCard::MakeButton(chip, "editProfile", "EDIT", {170, 110}, palette, true,
                                    std::move(actions.mEditProfile));
    mEdit->SetPosition({450 - 105, 0});

    // The logo: the name in heavy letters over a ribbon, with a drop shadow.
    Ui::View& logo = backdrop.Add<Ui::View>("logo");
    logo.SetSize({980, 360});
    logo.SetPosition({0, top + 520});
    Ui::View& ribbon = logo.Add<Ui::View>("ribbon");
    ribbon.SetSize({940, 210});
    ribbon.SetCornerRadius(40);
    ribbon.SetFill(palette.mTileEdge);
    ribbon.SetOutline(palette.mAccent, 8);
    ribbon.SetRotation(-3);
    const std::string name = Upper(VantoraConstants::NameOf(skin));
    // Added before the word, with the same text, size and turn, and shifted by 8 and 10 to show as
    // its shadow.
    Ui::Label& shadow = logo.Add<Ui::Label>("logoShadow", name);
    shadow.SetSize({900, 200});
    shadow.SetPosition({8, 10});
    shadow.SetFontSize(150);
    shadow.SetBold(true);
    shadow.SetColor(Ui::Color::Hex(0x000000).WithAlpha(0.45f));
    shadow.SetRotation(-3);
    Ui::Label& word = logo.Add<Ui::Label>("logoText", name);
    word.SetSize({900, 200});
    word.SetFontSize(150);
    word.SetBold(true);
    word.SetColor(palette.mAccent);
    word.SetRotation(-3);
    Ui::Label& tagline = logo.Add<Ui::Label>("tagline", "BUY  \xC2\xB7  BUILD  \xC2\xB7  TRADE");
    tagline.SetSize({900, 70});
    tagline.SetPosition({0, 150});
    tagline.SetFontSize(44);
    tagline.SetBold(true);
    tagline.SetColor(palette.mPanelText);

    // The four ways to play, and the saved match to resume above them when there is one.
    struct Play {
        const char* mName;
        const char* mCaption;
        const char* mIcon;
        Ui::TapHandler mTap;
    };
    // The order matters: SetResumeShown treats entry 0 as resume, and the rest follow in rows
    // below it.
    std::array<Play, kEntries> plays = {
        Play{"resume", "RESUME", "icon_done", std::move(actions.mResume)},
        Play{"versusComputer", "VS COMPUTER", "icon_dice", std::move(actions.mVersusComputer)},
        Play{"passDevice", "PASS THE DEVICE", "icon_trade", std::move(actions.mPassDevice)},
        Play{"online", "PLAY ONLINE", "icon_chat", std::move(actions.mOnline)},
        Play{"withFriends", "PLAY WITH FRIENDS", "icon_build", std::move(actions.mWithFriends)}};
    for (std::size_t k = 0; k < plays.size(); ++k) {
        const bool primary = k <= 1;
        Ui::Button& button =
            ScreenCard::MakeButton(*mRoot, plays[k].mName, plays[k].mCaption, {kPlayWidth, kPlayHeight},
                                   palette, primary, std::move(plays[k].mTap));
        if (!primary) {
            button.SetFill(palette.mPanel);
            button.SetOutline(palette.mAccent, 4);
        }
        auto* caption = dynamic_cast<Ui::Label*>(button.Find("caption"));
        // Used without a null test because MakeButton always adds a label named "caption".
        // SetResumeShown relies on the names "caption" and "iconDisc" in the same way.
        caption->SetFontSize(54);
        Ui::View& disc = button.Add<Ui::View>("iconDisc");
        disc.SetSize({124, 124});
        disc.SetCornerRadius(62);
        disc.SetFill(primary ? palette.mTileEdge : palette.mAccent);
        Ui::Image& icon = disc.Add<Ui::Image>("icon", plays[k].mIcon);
        icon.SetSize({84, 84});
        icon.SetPreserveAspect(true);
        if (!primary) {
            icon.SetTint(palette.mAccentText);
        }
        // Resume has no highlight, so the highlight of entry k is kept at k - 1.
        if (k > 0) {
            Ui::EffectClip& highlight = button.Add<Ui::EffectClip>("highlight");
            highlight.SetFill(Ui::Color::Hex(0xFFFFFF).WithAlpha(0.35f));
            highlight.SetPulse(0.6, 1.0f, 1.06f, 0.9f, 0.0f);
            mHighlights[k - 1] = &highlight;
        }
        mEntries[k] = &button;
    }
    // Also gives the entries their first positions, and their captions, discs and highlights their
    // places, so it must come after the loop.
    SetResumeShown(false);

    // History, settings, sound status and version at the bottom.
    const float bottom = canvas.y / 2;
    const std::array<std::pair<const char*, const char*>, 2> rowButtons = {std::pair{"history", "HISTORY"},
                                                                           std::pair{"settings", "SETTINGS"}};
    // Matched to rowButtons by index, so the two arrays must keep the same order.
    std::array<Ui::TapHandler, 2> rowTaps = {std::move(actions.mHistory), std::move(actions.mSettings)};
    for (std::size_t k = 0; k < rowButtons.size(); ++k) {
        Ui::Button& button =
            ScreenCard::MakeButton(*mRoot, rowButtons[k].first, rowButtons[k].second, {kRowButtonWidth, 120},
                                   palette, false, std::move(rowTaps[k]));
        // The buttons span -494 to -214 and -188 to 92. The sound switches start at 118 and end at
        // 494, so the row has gaps of 26 and stays centred.
        button.SetPosition({-354 + static_cast<float>(k) * (kRowButtonWidth + kRowGap), bottom - 200});
        button.SetOutline(palette.mAccent, 4);
        dynamic_cast<Ui::Label*>(button.Find("caption"))->SetFontSize(42);
    }
    mSoundToggles = std::make_unique<SoundToggles>(
        *mRoot, Ui::Vec2{306, bottom - 200}, Ui::Vec2{180, 132}, 16, palette,
        SoundToggles::Wording::StateOnly, std::move(actions.mToggleMusic), std::move(actions.mToggleEffects));
    Ui::Label& version = mRoot->Add<Ui::Label>("version", "Version " + versionText);
    version.SetSize({600, 60});
    version.SetPosition({0, bottom - 70});
    version.SetFontSize(36);
    version.SetColor(palette.mPanelText.WithAlpha(0.75f));
    SetSoundStatus(true, true);
}

TitleScreen::~TitleScreen() {
    // A call still pending on the clock would otherwise use this object after its destruction.
    StopHighlights();
}

void TitleScreen::Show(bool shown) {
    const bool was = mRoot->IsShown();
    mRoot->SetShown(shown);
    // Showing a screen that is already visible leaves the running highlights alone instead of
    // restarting their timing.
    if (shown && !was) {
        StartHighlights();
    } else if (!shown) {
        StopHighlights();
    }
}

void TitleScreen::StartHighlights() {
    // Cancels an earlier run first, so that an entry never has two chains of repeats.
    StopHighlights();
    for (std::size_t k = 0; k < mHighlights.size(); ++k) {
        mPlayed[k] = 0;
        // Each play schedules the next, so a title that is hidden stops its own repeats.
        auto play = std::make_shared<std::function<void()>>();
        *play = [this, k, weak = std::weak_ptr<std::function<void()>>(play)] {
            mHighlights[k]->Play();
            ++mPlayed[k];
            if (auto again = weak.lock()) {
                // The handle is replaced at each repeat, so StopHighlights cancels the call that
                // is pending now and not one that has already run.
                mHighlightCalls[k] = mStage->Clock().After(kHighlightPeriod, [again] { (*again)(); });
            }
        };
        mHighlightCalls[k] = mStage->Clock().After(kHighlightStarts[k], [play] { (*play)(); });
    }
}

void TitleScreen::StopHighlights() {
    for (Platform::CallHandle& call : mHighlightCalls) {
        call.Cancel();
    }
}

void TitleScreen::SetProfile(const std::string& name, const std::string& picture) {
    mName->SetText(name.empty() ? "Guest" : name);
    mPicture->SetPicture(AvatarPicture(picture));
}

void TitleScreen::SetResumeShown(bool shown) {
    // Five entries stand closer and a little lower, so that all of them fit above the settings.
    const float top = -mRoot->Size().y / 2;
    // With resume, entries are 150 high and 172 apart, leaving gaps of 22, and the fifth ends at
    // 815 + 4 * 172 + 75 = 1578 below the top. Without it they are 170 high and 205 apart, and the
    // fourth ends at 1560. The sound switches begin 266 above the bottom, so five entries need a
    // canvas at least 1844 high.
    const float height = shown ? kPlayHeight - 20 : kPlayHeight;
    const float pitch = shown ? 172.0f : 205.0f;
    const float first = shown ? top + 815 : top + 860;
    mEntries[0]->SetShown(shown);
    // A hidden resume entry is skipped and the others move up one row: entry 1 takes row 0. It
    // gets its own layout when it is next shown.
    for (std::size_t k = shown ? 0 : 1; k < mEntries.size(); ++k) {
        Ui::Button& button = *mEntries[k];
        const std::size_t row = shown ? k : k - 1;
        button.SetSize({kPlayWidth, height});
        button.SetCornerRadius(height / 2 - 12);
        button.SetPosition({0, first + pitch * static_cast<float>(row)});
        Ui::View& caption = *button.Find("caption");
        caption.SetSize({kPlayWidth - 260, height - 30});
        caption.SetPosition({60, 0});
        button.Find("iconDisc")->SetPosition({-kPlayWidth / 2 + 90, 0});
        // The resume entry has no such child, so the cast gives null there. For the others the
        // highlight follows the button's new size and corners, or its pulse would not match the
        // outline.
        if (auto* highlight = dynamic_cast<Ui::EffectClip*>(button.Find("highlight"))) {
            highlight->SetSize(button.Size());
            highlight->SetCornerRadius(button.CornerRadius());
        }
    }
}

bool TitleScreen::IsResumeShown() const {
    return mEntries[0]->IsShown();
}

void TitleScreen::SetEditUsable(bool usable) {
    mEdit->SetUsable(usable);
}

void TitleScreen::SetSoundStatus(bool musicOn, bool effectsOn) {
    mSoundToggles->Set(musicOn, effectsOn);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
