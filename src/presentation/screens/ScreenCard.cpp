/*
 * Lays out a card as a vertical stack of title, content and buttons, centred on a full-size
 * backdrop that blocks input. Adding a button or the back control, or changing the content height,
 * runs Arrange again, which recomputes the card's height and the positions from the stored state.
 * The static helpers style and recaption buttons for other screens too; they agree on a child
 * label named "caption". The card keeps a pointer to the palette and reads it when controls are
 * added, so the palette must outlive those calls.
 */
#include "presentation/screens/ScreenCard.h"

#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kPadding = 44;
constexpr float kTitleHeight = 96;
constexpr float kGap = 28;
constexpr float kRadius = 44;

}  // namespace

ScreenCard::ScreenCard(Ui::View& parent, const std::string& name, const Palette& palette, float contentHeight,
                       Backing backing)
    : mPalette(&palette), mContentHeight(contentHeight) {
    mRoot = &parent.Add<Ui::View>(name);
    mRoot->SetSize(parent.Size());
    mRoot->SetShown(false);
    Ui::View& backdrop = mRoot->Add<Ui::View>("backdrop");
    backdrop.SetSize(parent.Size());
    backdrop.SetBlocksInput(true);
    if (backing == Backing::SkinBackground) {
        backdrop.SetFill(palette.mBackground);
        // Its turned band is drawn once into a picture.
        backdrop.SetCachedOver(palette.mBackground);
        // A lighter band behind the card, so the background is not one flat colour.
        Ui::View& glow = backdrop.Add<Ui::View>("glow");
        // Wider than the screen so that the turned band's ends stay out of sight. On a 1080 by
        // 1920 parent it is 1512 by 1056, and after the turn its ends still lie beyond the left
        // and right edges.
        glow.SetSize({parent.Size().x * 1.4f, parent.Size().y * 0.55f});
        glow.SetRotation(-12);
        glow.SetFill(palette.mPanel.WithAlpha(0.35f));
    } else {
        backdrop.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.6f));
    }
    mCard = &mRoot->Add<Ui::View>("card");
    mCard->SetFill(palette.mTileFace);
    mCard->SetCornerRadius(kRadius);
    mCard->SetOutline(palette.mAccent, 6);
    mCard->SetBlocksInput(true);
    mTitle = &mCard->Add<Ui::Label>("title");
    mTitle->SetFontSize(60);
    mTitle->SetBold(true);
    mTitle->SetColor(palette.mText);
    mContent = &mCard->Add<Ui::View>("content");
    // Sizes the card for title and content alone, as there are no buttons or back control yet.
    Arrange();
}

void ScreenCard::SetTitle(const std::string& title) {
    mTitle->SetText(title);
}

Ui::Button& ScreenCard::MakeButton(Ui::View& parent, const std::string& name, const std::string& caption,
                                   Ui::Vec2 size, const Palette& palette, bool primary,
                                   Ui::TapHandler onTap) {
    Ui::Button& button = parent.Add<Ui::Button>(name);
    button.SetSize(size);
    // Slightly less than a full half circle: a height of 132 gives a radius of 54.
    button.SetCornerRadius(size.y / 2 - 12);
    const Ui::Color face = primary ? palette.mAccent : palette.mPanel;
    button.SetFill(face);
    button.SetOnTap(std::move(onTap));
    // Callers find this label by the name "caption" to restyle, resize or recaption it, so the
    // name must stay.
    Ui::Label& label = button.Add<Ui::Label>("caption", caption);
    label.SetSize({size.x - 48, size.y - 20});
    label.SetFontSize(size.y >= 120 ? 50 : 40);
    label.SetBold(true);
    label.SetColor(primary ? palette.mAccentText : palette.mPanelText);
    return button;
}

Ui::Button& ScreenCard::AddButton(const std::string& name, const std::string& caption, Ui::TapHandler onTap) {
    // The list is tested before the new button is pushed, which makes the first one primary.
    Ui::Button& button = MakeButton(*mCard, name, caption, {kWidth - 2 * kPadding, kButtonHeight}, *mPalette,
                                    mButtons.empty(), std::move(onTap));
    mButtons.push_back(&button);
    Arrange();
    return button;
}

Ui::Button& ScreenCard::AddBack(Ui::TapHandler onTap) {
    mBack = &mCard->Add<Ui::Button>("back");
    mBack->SetSize({kBackSize, kBackSize});
    mBack->SetCornerRadius(kBackSize / 2);
    mBack->SetFill(mPalette->mPanel);
    mBack->SetOnTap(std::move(onTap));
    Ui::Image& icon = mBack->Add<Ui::Image>("icon", "icon_back");
    icon.SetSize({kBackSize * 0.6f, kBackSize * 0.6f});
    icon.SetPreserveAspect(true);
    Arrange();
    return *mBack;
}

Ui::Label& ScreenCard::AddText(const std::string& name, const std::string& text, float y, float height,
                               float fontSize, bool bold) {
    Ui::Label& label = mContent->Add<Ui::Label>(name, text);
    label.SetSize({kWidth - 2 * kPadding, height});
    label.SetPosition({0, y});
    label.SetFontSize(fontSize);
    label.SetBold(bold);
    label.SetWrap(true);
    label.SetColor(mPalette->mText);
    return label;
}

void ScreenCard::SetCaption(Ui::Button& button, const std::string& caption) {
    // A button without a label of that name is left unchanged.
    if (auto* label = dynamic_cast<Ui::Label*>(button.Find("caption"))) {
        label->SetText(caption);
    }
}

void ScreenCard::SetContentHeight(float height) {
    mContentHeight = height;
    Arrange();
}

void ScreenCard::Show(bool shown) {
    mRoot->SetShown(shown);
}

void ScreenCard::Arrange() {
    const float buttons = static_cast<float>(mButtons.size());
    // Each button brings its own gap above it. Content of 300 with two buttons gives 44 + 96 + 28
    // + 300 + 2 * 160 + 44 = 832.
    const float height =
        kPadding + kTitleHeight + kGap + mContentHeight + buttons * (kButtonHeight + kGap) + kPadding;
    mCard->SetSize({kWidth, height});
    // y is the upper edge of the next item, from the card's centre. At height 832 it starts at
    // -372, the content begins at -248, and the second button ends at 372, leaving the padding of
    // 44 below.
    float y = -height / 2 + kPadding;
    // Room for the back control is kept on both sides, even without one, so the title stays
    // centred: 920 - 2 * 156 = 608.
    mTitle->SetSize({kWidth - 2 * (kBackSize + kPadding), kTitleHeight});
    mTitle->SetPosition({0, y + kTitleHeight / 2});
    if (mBack != nullptr) {
        mBack->SetPosition({-kWidth / 2 + kPadding + kBackSize / 2 - 8, y + kTitleHeight / 2});
    }
    y += kTitleHeight + kGap;
    mContent->SetSize({kWidth - 2 * kPadding, mContentHeight});
    mContent->SetPosition({0, y + mContentHeight / 2});
    y += mContentHeight + kGap;
    for (Ui::Button* button : mButtons) {
        button->SetPosition({0, y + kButtonHeight / 2});
        y += kButtonHeight + kGap;
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
