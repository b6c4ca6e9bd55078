/*
 * Lends one deed card at a time from the shared DeedCards to a holder at a fixed spot and shows it
 * enlarged there. The constructor builds the hidden layer once; Show fills it by moving the card's
 * own view into the holder, and Hide sends it back. No tile number is stored: Shown reads it from
 * the name of the card in the holder.
 */
#include "presentation/CardPreview.h"

#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "ui/Image.h"

namespace Qel::Kestrav::Vantora::Presentation {

CardPreview::CardPreview(Ui::View& screen, Ui::Vec2 centre, DeedCards& cards, std::function<void()> onClosed)
    : mCards(&cards) {
    mRoot = &screen.Add<Ui::View>("cardPreview");
    mRoot->SetSize(screen.Size());
    mRoot->SetShown(false);
    mBackdrop = &mRoot->Add<Ui::View>("previewBackdrop");
    mBackdrop->SetSize(screen.Size());
    mBackdrop->SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.5f));
    mBackdrop->SetBlocksInput(true);
    // The handler is copied here because the close button takes the original by move below; after
    // a move at this point the button would have nothing dependable to call.
    mBackdrop->SetOnTap(onClosed);

    mHolder = &mRoot->Add<Ui::View>("previewParent");
    mHolder->SetPosition(centre);
    const float scale = DeedCards::PreviewScale(cards.Skin());
    const Ui::Vec2 card = DeedCardView::kSize * scale;
    mClose = &mRoot->Add<Ui::Button>("closePreview");
    mClose->SetPosition({centre.x + card.x / 2 - 6, centre.y - card.y / 2 + 6});
    mClose->SetSize({84, 84});
    mClose->SetCornerRadius(42);
    mClose->SetFill(cards.Colours().mPanel);
    mClose->SetOutline(Ui::Color::Hex(0xFFFFFF), 4);
    mClose->SetOnTap(std::move(onClosed));
    Ui::Label& cross = mClose->Add<Ui::Label>("caption", "X");
    cross.SetSize({70, 70});
    cross.SetFontSize(40);
    cross.SetBold(true);
    cross.SetColor(cards.Colours().mPanelText);

    mOwnerPill = &mRoot->Add<Ui::View>("previewOwner");
    mOwnerPill->SetPosition({centre.x, centre.y + card.y / 2 + 60});
    mOwnerPill->SetSize({card.x, 84});
    mOwnerPill->SetCornerRadius(42);
    mOwnerPill->SetShown(false);
    mOwnerName = &mOwnerPill->Add<Ui::Label>("ownerName");
    mOwnerName->SetSize({card.x - 40, 70});
    mOwnerName->SetFontSize(38);
    mOwnerName->SetBold(true);
}

void CardPreview::Show(int tileID, bool previewMode, const std::optional<Owner>& owner) {
    // Hiding first empties the holder, so an unknown tile leaves the preview closed rather than
    // showing the earlier card.
    Hide();
    DeedCardView* card = mCards->At(tileID);
    if (card == nullptr) {
        return;
    }
    card->MoveTo(*mHolder, DeedCards::PreviewScale(mCards->Skin()));
    mBackdrop->SetShown(previewMode);
    mClose->SetShown(previewMode);
    mOwnerPill->SetShown(owner.has_value());
    if (owner) {
        mOwnerPill->SetFill(owner->mColour);
        mOwnerName->SetText("Owned by " + owner->mName);
        mOwnerName->SetColor(Palette::TextOn(owner->mColour));
    }
    mRoot->SetShown(true);
}

void CardPreview::Hide() {
    mCards->HideAllIn(*mHolder);
    mRoot->SetShown(false);
}

int CardPreview::Shown() const {
    if (!IsShown() || mHolder->Children().empty()) {
        return -1;
    }
    // Works because DeedCardView names its root view with the tile number, so a card named "26"
    // gives 26; std::stoi would throw on a name that does not begin with a number.
    return std::stoi(mHolder->Children().front()->Name());
}

}  // namespace Qel::Kestrav::Vantora::Presentation
