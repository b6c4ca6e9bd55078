/*
 * Lays out, colours and animates a card that grows with its buttons. The constructor builds a
 * hidden root with an optional backdrop and the card; adding a button or close control runs
 * Arrange again, which recomputes the card's size and its children's places. Colours are a
 * separate pass, Restyle, run when a button is added or its usability changes. Show switches the
 * root and starts the rise, which ends at the centre where Arrange puts the card.
 */
#include "presentation/WindowCard.h"

#include "ui/Image.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kPadding = 36;
constexpr float kTitleHeight = 70;
constexpr float kGap = 18;
constexpr float kRadius = 32;
// How far below its place the card starts its rise.
constexpr float kRise = 90;

}  // namespace

WindowCard::WindowCard(Ui::View& area, const std::string& name, float width, float contentHeight,
                       const Palette& palette, bool modal, Ui::Vec2 centre)
    : mPalette(&palette), mCentre(centre), mWidth(width), mContentHeight(contentHeight) {
    mRoot = &area.Add<Ui::View>(name);
    // The area's size is read once, here; the root and the backdrop do not follow a later change
    // of it.
    mRoot->SetSize(area.Size());
    mRoot->SetShown(false);
    if (modal) {
        mBackdrop = &mRoot->Add<Ui::View>("backdrop");
        mBackdrop->SetSize(area.Size());
        mBackdrop->SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.55f));
        mBackdrop->SetBlocksInput(true);
    }
    mCard = &mRoot->Add<Ui::View>("card");
    mCard->SetFill(palette.mTileFace);
    mCard->SetCornerRadius(kRadius);
    mCard->SetOutline(palette.mAccent, 4);
    // Taps on the card's face stop there, modal or not.
    mCard->SetBlocksInput(true);
    mTitle = &mCard->Add<Ui::Label>("title");
    mTitle->SetFontSize(44);
    mTitle->SetBold(true);
    mTitle->SetColor(palette.mText);
    mTitle->SetOverflow(Ui::Label::Overflow::Shrink);
    mContent = &mCard->Add<Ui::View>("content");
    // Needs the title and content views, so it comes last. It also gives the content its size,
    // which callers may read as soon as the card is constructed.
    Arrange();
}

void WindowCard::SetTitle(const std::string& title) {
    mTitle->SetText(title);
}

Ui::Button& WindowCard::AddButton(const std::string& name, const std::string& caption, Ui::TapHandler onTap) {
    Ui::Button& button = mCard->Add<Ui::Button>(name);
    // Just short of a full pill: translucent pill ends overlap where the renderer joins them.
    button.SetCornerRadius(kButtonHeight / 2 - 10);
    button.SetOnTap(std::move(onTap));
    Ui::Label& label = button.Add<Ui::Label>("caption", caption);
    label.SetFontSize(36);
    label.SetBold(true);
    mButtons.push_back(&button);
    Arrange();
    Restyle();
    return button;
}

Ui::Button& WindowCard::AddCloseControl(Ui::TapHandler onTap) {
    Ui::Button& close = mCard->Add<Ui::Button>("close");
    close.SetSize({76, 76});
    close.SetCornerRadius(38);
    close.SetFill(mPalette->mPanel);
    close.SetOnTap(std::move(onTap));
    Ui::Image& icon = close.Add<Ui::Image>("icon", "icon_back");
    icon.SetSize({46, 46});
    icon.SetTint(mPalette->mPanelText);
    Arrange();
    return close;
}

// Usability should be changed through here: calling SetUsable on the button directly would leave
// the primary colours where they were.
void WindowCard::SetButtonUsable(Ui::Button& button, bool usable) {
    if (button.IsUsable() != usable) {
        button.SetUsable(usable);
        Restyle();
    }
}

void WindowCard::SetButtonCaption(Ui::Button& button, const std::string& caption) {
    static_cast<Ui::Label*>(button.Find("caption"))->SetText(caption);
}

// Computes everything afresh from the content height and the number of buttons, so it can be run
// after each addition. Content of 1160 with two buttons gives 36 + 70 + 18 + 1160 + 2 * 114 + 36 -
// 18 = 1530. The card stays centred on mCentre, so it grows up and down alike.
void WindowCard::Arrange() {
    const float w = mWidth;
    const float buttons = static_cast<float>(mButtons.size());
    const float height = kPadding + kTitleHeight + kGap + mContentHeight + buttons * (kButtonHeight + kGap) +
                         kPadding - (buttons > 0 ? kGap : 0);
    mCard->SetSize({w, height});
    mCard->SetPosition(mCentre);
    const float top = -height / 2;
    mTitle->SetPosition({0, top + kPadding + kTitleHeight / 2});
    float y = top + kPadding + kTitleHeight + kGap;
    mContent->SetPosition({0, y + mContentHeight / 2});
    y += mContentHeight + kGap;
    for (Ui::Button* button : mButtons) {
        button->SetSize({w - 2 * kPadding, kButtonHeight});
        button->SetPosition({0, y + kButtonHeight / 2});
        button->Find("caption")->SetSize({w - 2 * kPadding - 24, kButtonHeight});
        y += kButtonHeight + kGap;
    }
    const bool hasClose = mCard->Find("close") != nullptr;
    // The title is centred, so the 180 comes off evenly, 90 a side. On a card 1040 wide it then
    // starts at -394, clear of the close control, which ends at -426.
    mTitle->SetSize({w - 2 * kPadding - (hasClose ? 180 : 0), kTitleHeight});
    mContent->SetSize({w - 2 * kPadding, mContentHeight});
    if (Ui::View* close = mCard->Find("close")) {
        // Top left, where every card's back control stands.
        close->SetPosition({-w / 2 + kPadding + 20, top + kPadding + kTitleHeight / 2});
    }
}

// Gives the accent colours to the first usable button and panel colours to the rest. If the first
// of two buttons becomes unusable, the second takes over the accent; if none is usable, no button
// has it.
void WindowCard::Restyle() {
    bool primaryGiven = false;
    for (Ui::Button* button : mButtons) {
        const bool primary = !primaryGiven && button->IsUsable();
        primaryGiven = primaryGiven || primary;
        button->SetFill(primary ? mPalette->mAccent : mPalette->mPanel);
        static_cast<Ui::Label*>(button->Find("caption"))
            ->SetColor(primary ? mPalette->mAccentText : mPalette->mPanelText);
    }
}

// Asking for the state it already has does nothing, so a repeated Show(true) does not restart the
// rise. Hiding takes effect at once, and without a stage the card simply appears in place.
void WindowCard::Show(bool shown) {
    if (shown == mRoot->IsShown()) {
        return;
    }
    mRoot->SetShown(shown);
    Ui::Stage* stage = mRoot->FindStage();
    if (!shown || stage == nullptr) {
        return;
    }
    // The start values are set on each showing, since the last one left the card at its centre.
    // The card's fade takes 0.7 of the rise, about 0.15 seconds, so it is opaque before it stops
    // moving.
    mCard->SetPosition({mCentre.x, mCentre.y + kRise});
    mCard->SetOpacity(0.0f);
    stage->Animate().MoveTo(*mCard, mCentre, kRiseSeconds, {}, Ui::Easing::EaseOut);
    stage->Animate().FadeTo(*mCard, 1.0f, kRiseSeconds * 0.7, {}, Ui::Easing::EaseOut);
    if (mBackdrop != nullptr) {
        mBackdrop->SetOpacity(0.0f);
        stage->Animate().FadeTo(*mBackdrop, 1.0f, kRiseSeconds);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
