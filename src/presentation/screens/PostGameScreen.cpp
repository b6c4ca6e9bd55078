/*
 * Builds the end-of-match overlay once, hidden, then refills and reveals it for each result. The
 * constructor creates the views and places them provisionally; ShowResult replaces the standings
 * rows, resizes the card around them and starts either the victory or the defeat presentation.
 * Both presentations share one banner and the same ray and confetti views, so each sets again what
 * the other may have left behind. Positions are measured from the parent's centre with y growing
 * downwards, which is why top edges appear as minus half a height.
 */
#include "presentation/screens/PostGameScreen.h"
#include "presentation/PlayerTabs.h"

#include <cstdint>

#include "presentation/screens/ScreenCard.h"
#include "rules/GameManager.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kCardWidth = 940;
constexpr float kEntryHeight = 128;
constexpr float kEntryGap = 14;
constexpr int kRayCount = 14;
constexpr int kConfettiCount = 48;

// The first three places have their own colours; the fourth and lower share the default.
Ui::Color PlacingColour(int placing) {
    switch (placing) {
        case 1:
            return Ui::Color::Hex(0xF2C230);
        case 2:
            return Ui::Color::Hex(0xC8CDD6);
        case 3:
            return Ui::Color::Hex(0xD08A4A);
        default:
            return Ui::Color::Hex(0x7E8796);
    }
}

// A small fixed sequence, so the confetti falls the same way every time.
std::uint32_t Next(std::uint32_t& state) {
    // A linear congruential step: the unsigned product wraps modulo 2^32, which is well defined,
    // and the caller's state is advanced in place.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short cycles, so the lowest eight are dropped
    // before callers take a remainder. The result lies in 0..16777215.
    return state >> 8;
}

}  // namespace

// The palette is copied into mPalette because rows and banners are coloured on later calls, when
// the reference passed here may be gone. The sizes given to the card below hold only until the
// first ShowResult.
PostGameScreen::PostGameScreen(Ui::Stage& stage, Ui::View& parent, const Palette& palette,
                               VantoraConstants::Skins skin, Ui::TapHandler onLeave)
    : mStage(&stage), mPalette(palette), mSkin(skin) {
    const Ui::Vec2 canvas = parent.Size();
    mRoot = &parent.Add<Ui::View>("postGameScreen");
    mRoot->SetSize(canvas);
    mRoot->SetShown(false);
    Ui::View& backdrop = mRoot->Add<Ui::View>("backdrop");
    backdrop.SetSize(canvas);
    backdrop.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.66f));
    backdrop.SetBlocksInput(true);

    mRays = &mRoot->Add<Ui::View>("sunrays");
    mRays->SetSize({10, 10});
    mRays->SetPosition({0, -canvas.y / 2 + 330});
    for (int k = 0; k < kRayCount; ++k) {
        Ui::View& ray = mRays->Add<Ui::View>("ray" + std::to_string(k));
        ray.SetSize({70, 1500});
        // The float literal keeps the spacing at about 25.7 degrees. Integer division would give
        // 25, and the last gap, from 325 back to 360, would be 35.
        ray.SetRotation(360.0f / kRayCount * static_cast<float>(k));
        ray.SetFill(palette.mAccent.WithAlpha(0.16f));
    }
    mConfetti = &mRoot->Add<Ui::View>("confetti");
    mConfetti->SetSize(canvas);

    mCard = &mRoot->Add<Ui::View>("card");
    mCard->SetSize({kCardWidth, 1280});
    mCard->SetPosition({0, 150});
    mCard->SetFill(palette.mTileFace);
    mCard->SetCornerRadius(48);
    mCard->SetOutline(palette.mAccent, 6);
    mCard->SetBlocksInput(true);

    mBanner = &mRoot->Add<Ui::View>("banner");
    mBanner->SetSize({820, 200});
    mBanner->SetPosition({0, -canvas.y / 2 + 330});
    mBanner->SetCornerRadius(60);
    mBannerText = &mBanner->Add<Ui::Label>("result");
    mBannerText->SetSize({760, 170});
    mBannerText->SetFontSize(110);
    mBannerText->SetBold(true);

    mDescription = &mCard->Add<Ui::Label>("description");
    mDescription->SetSize({kCardWidth - 80, 110});
    mDescription->SetPosition({0, -640 + 90});
    mDescription->SetFontSize(40);
    mDescription->SetWrap(true);
    mDescription->SetColor(palette.mMutedText);
    mList = &mCard->Add<Ui::View>("standings");
    // Fixed room for six rows: 6 * (128 + 14) = 852. ShowResult changes the card's height but
    // never this one, and derives the row positions from it.
    mList->SetSize({kCardWidth - 60, 6 * (kEntryHeight + kEntryGap)});
    mList->SetPosition({0, -640 + 170 + mList->Size().y / 2});
    mLeave =
        &ScreenCard::MakeButton(*mCard, "leave", "CONTINUE", {kCardWidth - 88, ScreenCard::kButtonHeight},
                                palette, true, std::move(onLeave));
    mLeave->SetPosition({0, 640 - 44 - ScreenCard::kButtonHeight / 2});
}

void PostGameScreen::ShowResult(bool isAWin, const std::string& reason,
                                const std::vector<Standing>& standings, const std::vector<SeatLook>& seats) {
    // Rows of an earlier result must go first, or the new ones would be added on top of them.
    while (!mList->Children().empty()) {
        mList->Children().back()->Detach();
    }
    const bool described = !reason.empty();
    mDescription->SetText(reason);
    mDescription->SetShown(described);
    float y = -mList->Size().y / 2 + kEntryHeight / 2;
    // A win between two seats has only a short list, so its rows start 90 lower; the margin also
    // counts towards the card's height, since that is computed from y.
    if (isAWin && seats.size() == 2) {
        y += kTwoSeatTopMargin;
    }
    for (const Standing& standing : standings) {
        // A standing whose seat has no look is skipped without advancing y, so it leaves no hole
        // in the list.
        if (standing.mSeat >= 0 && static_cast<std::size_t>(standing.mSeat) < seats.size()) {
            AddEntry(standing, seats[static_cast<std::size_t>(standing.mSeat)], y);
            y += kEntryHeight + kEntryGap;
        }
    }
    // The card fits its lines: from the description, when there is one, to the continue control.
    const float listHeight = y - kEntryHeight / 2 + mList->Size().y / 2;
    // The description is 110 tall and centred 90 below the card's top, so it ends at 145 and the
    // rows can begin at 170. Without it they begin at 50.
    const float top = described ? 170.0f : 50.0f;
    // After n rows listHeight is 142 * n, plus 90 for a two-seat win. Such a win without a reason
    // gives 50 + (90 + 284) + 50 + 44 = 518, plus the button's height. The final 50 and 44 are the
    // gaps above and below the button.
    const float height = top + listHeight + 50 + ScreenCard::kButtonHeight + 44;
    mCard->SetSize({kCardWidth, height});
    mCard->SetPosition({0, 120});
    mDescription->SetPosition({0, -height / 2 + 90});
    mList->SetPosition({0, -height / 2 + top + mList->Size().y / 2});
    mLeave->SetPosition({0, height / 2 - 44 - ScreenCard::kButtonHeight / 2});
    mRoot->SetShown(true);
    // Both presentations only animate the scale up to 1, so the small starting size has to be set
    // here each time.
    mBanner->SetScale({0.2f, 0.2f});
    if (isAWin) {
        PlayVictory();
    } else {
        PlayDefeat();
    }
}

void PostGameScreen::AddEntry(const Standing& standing, const SeatLook& seat, float y) {
    // Named by placing, not by row: a loss in a four-seat match where this seat went out first
    // shows a single "entry4".
    Ui::View& entry = mList->Add<Ui::View>("entry" + std::to_string(standing.mPlacing));
    entry.SetSize({mList->Size().x, kEntryHeight});
    entry.SetPosition({0, y});
    entry.SetCornerRadius(kEntryHeight / 2);
    if (mSkin == VantoraConstants::Skins::Vantora) {
        entry.SetFill(standing.mIsYou ? mPalette.mAccent.WithAlpha(0.55f) : mPalette.mPanel);
    } else {
        entry.SetFill(standing.mIsYou ? mPalette.mAccent.WithAlpha(0.4f) : mPalette.mTileEdge);
    }
    // Offsets run from the row's left edge. In an 880 wide row the circle covers 10 to 118, the
    // ring 136 to 244, the pawn 255 to 325, the name tag 355 to 685 and the YOU mark 720 to 860,
    // so widening one part means moving its neighbours.
    const float left = -entry.Size().x / 2;
    Ui::View& circle = entry.Add<Ui::View>("placingCircle");
    circle.SetSize({108, 108});
    circle.SetCornerRadius(54);
    circle.SetPosition({left + 64, 0});
    circle.SetFill(PlacingColour(standing.mPlacing));
    Ui::Label& placing = circle.Add<Ui::Label>("placing", standing.mText);
    placing.SetSize({100, 70});
    placing.SetFontSize(42);
    placing.SetBold(true);
    placing.SetColor(Palette::TextOn(PlacingColour(standing.mPlacing)));
    Ui::View& ring = entry.Add<Ui::View>("pictureRing");
    ring.SetSize({108, 108});
    ring.SetCornerRadius(54);
    ring.SetPosition({left + 190, 0});
    ring.SetFill(seat.mColor);
    Ui::Image& picture = ring.Add<Ui::Image>("picture", AvatarPicture(seat.mPicture));
    picture.SetSize({96, 96});
    // The pawn follows the seat index, not the placing, so it is the same piece wherever the seat
    // finished.
    Ui::Image& pawn = entry.Add<Ui::Image>("pawn", "piece_" + std::to_string(standing.mSeat));
    pawn.SetSize({70, 70});
    pawn.SetPosition({left + 290, 0});
    pawn.SetTint(seat.mColor);
    Ui::View& tag = entry.Add<Ui::View>("nameTag");
    tag.SetSize({330, 84});
    tag.SetCornerRadius(42);
    tag.SetPosition({left + 520, 0});
    tag.SetFill(seat.mColor);
    // A profile name may have 16 characters, but this label is 300 wide at font size 44, so the
    // limit passed here is 7.
    Ui::Label& name = tag.Add<Ui::Label>("name", GameManager::NormalizeLength(seat.mName, kNameLength));
    name.SetSize({300, 70});
    name.SetFontSize(44);
    name.SetBold(true);
    name.SetColor(Ui::Color::Hex(0xFFFFFF));
    // PostGameStandings sets this flag only on a win, for the local seat, when the device is not
    // shared. A loss therefore shows its one row without the mark.
    if (standing.mIsYou) {
        Ui::View& you = entry.Add<Ui::View>("youMark");
        you.SetSize({140, 76});
        you.SetCornerRadius(38);
        you.SetPosition({entry.Size().x / 2 - 90, 0});
        you.SetFill(mPalette.mAccent);
        Ui::Label& text = you.Add<Ui::Label>("you", "YOU");
        text.SetSize({120, 60});
        text.SetFontSize(40);
        text.SetBold(true);
        text.SetColor(mPalette.mAccentText);
    }
}

void PostGameScreen::PlayVictory() {
    // PlayDefeat starts its fade from opacity 0, so a victory shown afterwards must restore it.
    mBanner->SetOpacity(1);
    mBanner->SetFill(mPalette.mAccent);
    mBanner->SetOutline(Ui::Color::Hex(0xFFFFFF), 6);
    mBannerText->SetText("VICTORY!");
    mBannerText->SetColor(mPalette.mAccentText);
    // Hidden and turned back to 0, because an earlier victory may have left the rays visible and
    // rotated up to 90 degrees.
    mRays->SetShown(false);
    mRays->SetRotation(0);
    mStage->Animate().ScaleTo(
        *mBanner, {1.0f, 1.0f}, 0.45,
        [this] {
            // The rays come out once the banner stands, and turn slowly.
            mRays->SetShown(true);
            mRays->SetScale({0.2f, 0.2f});
            mStage->Animate().ScaleTo(*mRays, {1.0f, 1.0f}, 0.5, {}, Ui::Easing::EaseOut);
            mStage->Animate().RotateTo(*mRays, 90.0f, 12.0);
        },
        Ui::Easing::EaseOut);
    while (!mConfetti->Children().empty()) {
        mConfetti->Children().back()->Detach();
    }
    mConfetti->SetShown(true);
    const Ui::Vec2 canvas = mConfetti->Size();
    // Restarting from the same seed repeats the same fall. Each bit makes seven draws, so adding,
    // removing or reordering one changes every bit after it.
    std::uint32_t state = 7;
    const std::array<Ui::Color, 6> colours = {mPalette.mAccent,   mPalette.mSeats[0],
                                              mPalette.mSeats[1], mPalette.mSeats[2],
                                              mPalette.mSeats[4], Ui::Color::Hex(0xFFFFFF)};
    for (int k = 0; k < kConfettiCount; ++k) {
        Ui::View& bit = mConfetti->Add<Ui::View>("bit" + std::to_string(k));
        // The first draw from state 7 is 4006077, whose remainder 77 gives 0.077 of the width, or
        // 0.423 of the width left of centre.
        const float x = static_cast<float>(Next(state) % 1000) / 1000.0f * canvas.x - canvas.x / 2;
        const float startY = -canvas.y / 2 - 40 - static_cast<float>(Next(state) % 600);
        // Braced initialisers are evaluated left to right, so the width is always drawn before the
        // height.
        bit.SetSize(
            {18.0f + static_cast<float>(Next(state) % 14), 30.0f + static_cast<float>(Next(state) % 16)});
        bit.SetPosition({x, startY});
        bit.SetFill(colours[static_cast<std::size_t>(k) % colours.size()]);
        bit.SetRotation(static_cast<float>(Next(state) % 360));
        const double seconds = 2.6 + static_cast<double>(Next(state) % 1400) / 1000.0;
        const float drift = static_cast<float>(Next(state) % 240) - 120.0f;
        // Bits start 40 to 639 above the top edge, which staggers their entry, and end 60 below
        // the bottom edge. The largest bit is 31 by 45, so it is out of view at any angle.
        mStage->Animate().MoveTo(bit, {x + drift, canvas.y / 2 + 60}, seconds);
        mStage->Animate().RotateTo(bit, bit.Rotation() + 540.0f, seconds);
    }
}

void PostGameScreen::PlayDefeat() {
    mRays->SetShown(false);
    mConfetti->SetShown(false);
    mBanner->SetFill(mPalette.mPanel);
    mBanner->SetOutline(mPalette.mPanelText.WithAlpha(0.5f), 4);
    mBannerText->SetText("DEFEAT");
    mBannerText->SetColor(mPalette.mPanelText);
    mBanner->SetOpacity(0);
    mStage->Animate().ScaleTo(*mBanner, {1.0f, 1.0f}, 0.8, {}, Ui::Easing::EaseOut);
    mStage->Animate().FadeTo(*mBanner, 1.0f, 0.8);
}

// Only visibility changes; rows and confetti stay until the next result replaces or hides them.
void PostGameScreen::Hide() {
    mRoot->SetShown(false);
}

}  // namespace Qel::Kestrav::Vantora::Presentation
