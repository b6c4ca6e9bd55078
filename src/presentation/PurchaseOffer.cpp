/*
 * Builds the purchase window once, hidden, and reuses it for each offer. Open borrows the tile's
 * view from the shared deed cards into mHolder and shows the root; Close hands it back through the
 * same deed cards. OnOptionChanged follows the rules' controls: it enables the buttons and stores
 * in mBuyControl the id that the next Buy tap passes on. Buy's handler captures this, so the
 * object has to stay at its address while the button can be tapped.
 */
#include "presentation/PurchaseOffer.h"

#include <vector>

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kPanelWidth = 700;
constexpr float kHeader = 96;
constexpr float kFooter = 150;
constexpr Vec2 kButton = {300, 104};

Ui::Button& AddButton(Ui::View& panel, const char* name, const char* caption, Ui::Color fill, Ui::Color ink,
                      Ui::Label*& label) {
    Ui::Button& button = panel.Add<Ui::Button>(name);
    button.SetSize(kButton);
    // Half the height, 52, rounds the short ends into full half circles.
    button.SetCornerRadius(kButton.y / 2);
    button.SetFill(fill);
    label = &button.Add<Ui::Label>("caption", caption);
    label->SetSize({kButton.x - 30, kButton.y - 20});
    label->SetFontSize(42);
    label->SetBold(true);
    label->SetColor(ink);
    return button;
}

}  // namespace

PurchaseOffer::PurchaseOffer(Ui::View& screen, Vec2 centre, DeedCards& cards,
                             std::function<void(OptionId)> onBuy, std::function<void()> onAuction)
    : mCards(&cards) {
    const Palette& palette = cards.Colours();
    mRoot = &screen.Add<Ui::View>("forSale");
    mRoot->SetSize(screen.Size());
    mRoot->SetShown(false);
    // Everything but the offer is dimmed and takes no taps.
    Ui::View& others = mRoot->Add<Ui::View>("forSaleOtherOverlay");
    others.SetSize(screen.Size());
    others.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.3f));
    others.SetBlocksInput(true);

    // The panel grows with the scaled card: 96 above it, 150 below for the buttons and 30 of spare
    // room, which mHolder's position splits into 10 over the card and 20 under it.
    const float cardHeight = DeedCardView::kSize.y * DeedCards::ForSaleScale(cards.Skin());
    const float height = kHeader + cardHeight + kFooter + 30;
    mPanel = &mRoot->Add<Ui::View>("forSaleWindow");
    mPanel->SetPosition(centre);
    mPanel->SetSize({kPanelWidth, height});
    mPanel->SetCornerRadius(36);
    mPanel->SetFill(palette.mTileFace);
    mPanel->SetOutline(palette.mAccent, 5);
    mPanel->SetBlocksInput(true);

    Ui::Label& title = mPanel->Add<Ui::Label>("title", "FOR SALE");
    title.SetPosition({-kPanelWidth / 4 + 10, -height / 2 + kHeader / 2 + 6});
    title.SetSize({kPanelWidth / 2 - 40, 60});
    title.SetFontSize(40);
    title.SetBold(true);
    title.SetColor(palette.mMutedText);
    title.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    mCost = &mPanel->Add<Ui::Label>("forSaleCost");
    mCost->SetPosition({kPanelWidth / 4 - 10, -height / 2 + kHeader / 2 + 6});
    mCost->SetSize({kPanelWidth / 2 - 40, 70});
    mCost->SetFontSize(54);
    mCost->SetBold(true);
    mCost->SetColor(palette.mText);
    mCost->SetAlignment(Ui::HAlign::Right, Ui::VAlign::Middle);

    mHolder = &mPanel->Add<Ui::View>("forSaleParent");
    mHolder->SetPosition({0, -height / 2 + kHeader + 10 + cardHeight / 2});

    const float buttonsY = height / 2 - kFooter / 2 - 6;
    mBuy = &AddButton(*mPanel, "buy", "BUY", palette.mAccent, palette.mAccentText, mBuyCaption);
    // The button centres lie 166 either side of the middle, which leaves 32 between the buttons
    // and 34 to each edge of the 700 wide panel.
    mBuy->SetPosition({-kButton.x / 2 - 16, buttonsY});
    mBuy->SetOutline(palette.mAccentText.WithAlpha(0.35f), 3);
    // mBuyControl is read at the tap, not here, so the tap sends the latest buy control reported.
    mBuy->SetOnTap([this, onBuy = std::move(onBuy)] {
        if (onBuy) {
            onBuy(mBuyControl);
        }
    });
    Ui::Label* auctionCaption = nullptr;
    mAuction = &AddButton(*mPanel, "auction", "AUCTION", palette.mPanel, palette.mPanelText, auctionCaption);
    mAuction->SetPosition({kButton.x / 2 + 16, buttonsY});
    mAuction->SetOnTap(std::move(onAuction));
}

void PurchaseOffer::Open(int tileID, const std::string& priceLabel) {
    // Takes out a card left by an earlier offer, so the holder has one at most. A tile without a
    // card still opens the window with its price.
    Close();
    if (DeedCardView* card = mCards->At(tileID)) {
        card->MoveTo(*mHolder, DeedCards::ForSaleScale(mCards->Skin()));
    }
    mCost->SetText(priceLabel);
    mRoot->SetShown(true);
}

void PurchaseOffer::Close() {
    mCards->HideAllIn(*mHolder);
    mRoot->SetShown(false);
}

void PurchaseOffer::OnOptionChanged(const OptionControl& control) {
    switch (control.Id()) {
        case OptionId::BuySiteButton:
        case OptionId::BuyStationButton:
        case OptionId::BuyUtilityButton:
            // All three kinds report here, and a hidden one must not overwrite the shown one: if
            // the station control is shown and the site control then reports hidden, Buy still
            // sends BuyStationButton.
            if (!control.IsShown()) {
                return;
            }
            mBuyControl = control.Id();
            mBuy->SetUsable(control.IsUsable());
            // A price the cash does not cover reads faded.
            mBuyCaption->SetOpacity(control.IsUsable() ? 1.0f : 0.5f);
            return;
        case OptionId::AuctionButton:
            mAuction->SetUsable(control.IsUsable());
            return;
        default:
            return;
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
