/*
 * Shows one tab per seat with picture, name, cash and turn timer, laid out in one or two centred
 * rows. The constructor makes every tab hidden; SetPlayer reveals a seat's tab, and both it and
 * SetActive lay the tabs out again. SetMoney starts a count from the old amount to the new one,
 * and a single frame callback shared by the tabs moves the figures until no count is left.
 * ColourMoney reads a tab's target amount and active flag, so both are set before it is called.
 */
#include "presentation/PlayerTabs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "rules/VantoraConstants.h"
#include "services/profile/LocalPlayerProfile.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr Vec2 kTabSize = {336, 160};
constexpr float kGap = 18;

}  // namespace

// Turns a profile's picture name into the name of an image to show. A downloaded picture passes
// through unchanged, and "guest" with a number from 0 to 23 picks a numbered avatar: "guest7"
// gives "avatar_07" and "guest12" gives "avatar_12". Anything else, such as "guest", "guest24" or
// "guest7x", falls back to the default.
std::string AvatarPicture(const std::string& picture) {
    if (Services::LocalPlayerProfile::IsDownloadedPicture(picture)) {
        return picture;
    }
    if (picture.rfind("guest", 0) == 0 && picture.size() > 5) {
        char* end = nullptr;
        const long index = std::strtol(picture.c_str() + 5, &end, 10);
        // The end check rejects trailing characters, which strtol would otherwise silently ignore.
        if (*end == '\0' && index >= 0 && index < 24) {
            return (index < 10 ? "avatar_0" : "avatar_") + std::to_string(index);
        }
    }
    return "avatar_default";
}

std::string PlayerTabs::MoneyText(int amount) {
    // The minus goes before the currency, so the amount is negated first. Widening to long long
    // keeps that negation from overflowing for the smallest int.
    return amount < 0 ? "-" + VantoraConstants::Currency + std::to_string(-static_cast<long long>(amount))
                      : VantoraConstants::Currency + std::to_string(amount);
}

// The palette and the scheduler are kept as pointers, so both must outlive the tabs.
PlayerTabs::PlayerTabs(Ui::View& band, const Palette& palette, VantoraConstants::Skins skin,
                       Platform::Scheduler& scheduler)
    : mPalette(&palette), mWhiteActiveTab(skin == VantoraConstants::Skins::Vantora), mScheduler(&scheduler) {
    for (std::size_t k = 0; k < mTabs.size(); ++k) {
        Tab& tab = mTabs[k];
        // Placed by SetActive, which knows how many seats there are.
        tab.mRoot = &band.Add<Ui::View>("tab" + std::to_string(k));
        tab.mRoot->SetSize(kTabSize);
        tab.mRoot->SetFill(palette.mPanel);
        tab.mRoot->SetCornerRadius(22);
        tab.mRoot->SetShown(false);
        // Only the tab whose turn it is changes every frame.
        tab.mRoot->SetCachedOver(palette.mBackground);

        const Ui::Color seat = palette.Seat(static_cast<int>(k));
        Ui::View& stripe = tab.mRoot->Add<Ui::View>("colour");
        stripe.SetPosition({-kTabSize.x / 2 + 7, 0});
        stripe.SetSize({10, kTabSize.y - 36});
        stripe.SetCornerRadius(5);
        stripe.SetFill(seat);

        tab.mPicture = &tab.mRoot->Add<Ui::Image>("picture");
        tab.mPicture->SetPosition({-kTabSize.x / 2 + 78, -4});
        tab.mPicture->SetSize({106, 106});

        Ui::Image& piece = tab.mRoot->Add<Ui::Image>("piece", "piece_" + std::to_string(k));
        piece.SetPosition({-kTabSize.x / 2 + 118, 38});
        piece.SetSize({46, 46});
        piece.SetTint(seat);

        tab.mName = &tab.mRoot->Add<Ui::Label>("name");
        tab.mName->SetPosition({58, -30});
        tab.mName->SetSize({196, 40});
        tab.mName->SetFontSize(29);
        tab.mName->SetBold(true);
        tab.mName->SetColor(palette.mPanelText);
        tab.mName->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);

        tab.mEarned = &tab.mRoot->Add<Ui::EffectClip>("earned");
        tab.mSpent = &tab.mRoot->Add<Ui::EffectClip>("spent");
        // Both clips lie at the same centre as the money label and are slightly larger, so the
        // pulse frames the amount.
        for (Ui::EffectClip* clip : {tab.mEarned, tab.mSpent}) {
            clip->SetPosition({58, 18});
            clip->SetSize({200, 44});
            clip->SetCornerRadius(22);
            clip->SetPulse(0.6, 1.0f, 1.15f, 0.85f, 0.0f);
            clip->SetShown(false);
        }
        tab.mEarned->SetFill(Ui::Color::Hex(0x2ECC71));
        tab.mSpent->SetFill(Ui::Color::Hex(0xE74C3C));

        tab.mMoney = &tab.mRoot->Add<Ui::Label>("money");
        tab.mMoney->SetPosition({58, 18});
        tab.mMoney->SetSize({196, 40});
        tab.mMoney->SetFontSize(30);
        tab.mMoney->SetBold(true);
        tab.mMoney->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);

        Ui::View& track = tab.mRoot->Add<Ui::View>("timerTrack");
        // The full bar width, 336 - 52 = 284, is kept because SetTurnFill scales it and SetActive
        // restores it.
        mTimerWidth = kTabSize.x - 52;
        track.SetPosition({8, kTabSize.y / 2 - 16});
        track.SetSize({mTimerWidth, 8});
        track.SetCornerRadius(4);
        track.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.25f));
        tab.mTimer = &track.Add<Ui::View>("timer");
        tab.mTimer->SetSize({mTimerWidth, 8});
        tab.mTimer->SetCornerRadius(4);
        tab.mTimer->SetFill(palette.mAccent);
        tab.mTimer->SetShown(false);

        tab.mOut = &tab.mRoot->Add<Ui::View>("out");
        tab.mOut->SetSize(kTabSize);
        tab.mOut->SetCornerRadius(22);
        tab.mOut->SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.6f));
        tab.mOut->SetShown(false);
        tab.mOutCause = &tab.mOut->Add<Ui::Label>("cause");
        tab.mOutCause->SetSize({kTabSize.x - 20, 50});
        tab.mOutCause->SetFontSize(34);
        tab.mOutCause->SetBold(true);
        tab.mOutCause->SetColor(palette.mDebt);
        tab.mOutCause->SetAlignment(Ui::HAlign::Center, Ui::VAlign::Middle);
        tab.mOutCause->SetRotation(-8);
    }
}

PlayerTabs::~PlayerTabs() {
    // The frame callback captures this object and must not run after it is gone.
    mCounting.Cancel();
}

void PlayerTabs::SetPlayer(int seat, const std::string& name, const std::string& picture) {
    Tab& tab = mTabs[Slot(seat)];
    tab.mRoot->SetShown(true);
    tab.mName->SetText(name.empty() ? "Guest" : name);
    tab.mPicture->SetPicture(AvatarPicture(picture));
    // The highest seat named so far sets the layout, so giving seat 0 a new name later does not
    // shrink it. Naming seat 2 first already makes room for three.
    mNamedSeats = std::max(mNamedSeats, seat + 1);
    Arrange(mNamedSeats);
}

// The target is stored even when the colour is kept, so the next ColourMoney call, for instance
// from SetActive, catches up with it. A new call for a tab that is still counting restarts it from
// the given amount.
void PlayerTabs::SetMoney(int seat, int from, int to, bool keepColour, bool immediately) {
    Tab& tab = mTabs[Slot(seat)];
    tab.mTo = to;
    if (!keepColour) {
        ColourMoney(tab);
    }
    if (immediately || from == to) {
        // A negative start marks a tab that is not counting, so this also stops a count already
        // under way from overwriting the final text.
        tab.mCountStart = -1.0;
        tab.mMoney->SetText(MoneyText(to));
        return;
    }
    tab.mFrom = from;
    tab.mCountStart = mScheduler->Now();
    tab.mMoney->SetText(MoneyText(from));
    // One callback serves the counts of all tabs; a second one would only repeat the same work
    // each frame.
    if (!mCounting.IsPending()) {
        mCounting = mScheduler->EveryFrame([this](double) { Count(mScheduler->Now()); });
    }
}

void PlayerTabs::Count(double now) {
    bool counting = false;
    for (Tab& tab : mTabs) {
        if (tab.mCountStart < 0.0) {
            continue;
        }
        // The share comes from elapsed time, not from frames, so the count takes equally long at
        // any frame rate. From 1500 to 1300, half the time gives 1400. The cap at 1 makes a late
        // frame end exactly on the target.
        const double share = std::min(1.0, (now - tab.mCountStart) / kCountSeconds);
        const double shown = tab.mFrom + (tab.mTo - tab.mFrom) * share;
        tab.mMoney->SetText(MoneyText(static_cast<int>(std::lround(shown))));
        if (share >= 1.0) {
            tab.mCountStart = -1.0;
        } else {
            counting = true;
        }
    }
    if (!counting) {
        // With the callback cancelled, an idle panel costs nothing per frame, and the next
        // SetMoney that needs a count starts it again.
        mCounting.Cancel();
    }
}

// The colour follows the target, not the figure on show: going from 50 to -20 takes the debt
// colour while the digits are still above zero. Zero itself is no debt. A white active tab needs
// the darker debt colour, the panel the lighter one.
void PlayerTabs::ColourMoney(Tab& tab) const {
    const bool debt = tab.mTo < 0;
    // The active tab is lit by its outline and its timer: the accent on the panel would be too faint to read.
    const Ui::Color active = mWhiteActiveTab ? mPalette->mText : mPalette->mPanelText;
    const Ui::Color debtColour = tab.mActive && mWhiteActiveTab ? mPalette->mDebtOnLight : mPalette->mDebt;
    tab.mMoney->SetColor(debt ? debtColour : tab.mActive ? active : mPalette->mPanelText);
}

void PlayerTabs::Arrange(int seatCount) {
    // Up to three seats in one row; more share two rows as evenly as they can.
    const int perRow = seatCount <= 3 ? seatCount : (seatCount + 1) / 2;
    const int rows = seatCount <= 3 ? 1 : 2;
    for (int seat = 0; seat < static_cast<int>(mTabs.size()); ++seat) {
        // Five seats make perRow 3 and two rows. Seats 0 to 2 get columns -1, 0 and 1; seats 3 and
        // 4 share the last row, where inRow is 2, and get -0.5 and 0.5, so the shorter row is
        // centred too. The test for zero avoids a division by zero when there are no seats.
        const int row = perRow > 0 ? seat / perRow : 0;
        const int inRow = row == rows - 1 ? seatCount - row * perRow : perRow;
        const float column = static_cast<float>(seat - row * perRow) - (static_cast<float>(inRow) - 1) / 2;
        const float line = static_cast<float>(row) - (static_cast<float>(rows) - 1) / 2;
        mTabs[Slot(seat)].mRoot->SetPosition({column * (kTabSize.x + kGap), line * (kTabSize.y + kGap)});
    }
}

// An active seat outside the seat count, such as -1, leaves every tab inactive. Each call also
// refills the timer bar, even if the same seat stays active, so SetTurnFill has to follow it to
// show a part-used turn.
void PlayerTabs::SetActive(int activeSeat, int seatCount) {
    Arrange(seatCount);
    for (int seat = 0; seat < static_cast<int>(mTabs.size()); ++seat) {
        Tab& tab = mTabs[Slot(seat)];
        tab.mActive = seat == activeSeat && seat < seatCount;
        if (mWhiteActiveTab) {
            tab.mRoot->SetFill(tab.mActive ? Ui::Color::Hex(0xFFFFFF) : mPalette->mPanel);
            tab.mRoot->SetOutline(tab.mActive ? mPalette->mAccent : mPalette->mMutedText,
                                  tab.mActive ? 6.0f : 2.0f);
            tab.mName->SetColor(tab.mActive ? mPalette->mText : mPalette->mPanelText);
        } else {
            tab.mRoot->SetOutline(mPalette->mAccent, tab.mActive ? 6.0f : 0.0f);
        }
        tab.mRoot->SetOpacity(tab.mActive ? 1.0f : 0.82f);
        tab.mTimer->SetShown(tab.mActive);
        tab.mTimer->SetSize({mTimerWidth, tab.mTimer->Size().y});
        tab.mTimer->SetPosition({0, 0});
        ColourMoney(tab);
    }
}

void PlayerTabs::SetTurnFill(int seat, float fill) {
    Tab& tab = mTabs[Slot(seat)];
    const float width = mTimerWidth * std::clamp(fill, 0.0f, 1.0f);
    // The bar empties towards its left end.
    tab.mTimer->SetSize({width, tab.mTimer->Size().y});
    // Positions are measured to a view's centre, so a narrower bar must also move left to keep its
    // left end in place. At a fill of 0.25 the width is 71 and the centre -106.5, which leaves the
    // left end at -142, the same as for the full 284.
    tab.mTimer->SetPosition({(width - mTimerWidth) / 2, 0});
}

// Every effect other than Earning plays the spent clip.
void PlayerTabs::PlayEffect(int seat, PanelEffect effect) {
    Tab& tab = mTabs[Slot(seat)];
    (effect == PanelEffect::Earning ? tab.mEarned : tab.mSpent)->Play();
}

void PlayerTabs::SetOnTap(int seat, Ui::TapHandler handler) {
    mTabs[Slot(seat)].mRoot->SetOnTap(std::move(handler));
}

void PlayerTabs::ShowOut(int seat, const std::string& cause) {
    Tab& tab = mTabs[Slot(seat)];
    tab.mOut->SetShown(true);
    tab.mOutCause->SetText(cause);
    // A seat that is out has no turn to time, but SetActive shows the bar again if it is called
    // with this seat as the active one.
    tab.mTimer->SetShown(false);
}

const std::string& PlayerTabs::OutCause(int seat) const {
    return mTabs[Slot(seat)].mOutCause->Text();
}

}  // namespace Qel::Kestrav::Vantora::Presentation
