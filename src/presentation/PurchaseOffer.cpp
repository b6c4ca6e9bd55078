/*
 * Builds a dimmed window that offers one tile's property, with its deed card, price, a buy and an
 * auction button, and a row for missing cash. The constructor creates the views once and keeps
 * pointers to them; Open and Close then only fill, lay out, show or hide them. The deed card is
 * borrowed from the shared DeedCards: Open moves it into the holder and Close hides whatever the
 * holder contains. Button state takes a separate path, through OnOptionChanged, which also records
 * which buy control a tap on BUY reports.
 */
#include "presentation/PurchaseOffer.h"

#include <string>
#include <vector>

#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kPanelWidth = 700;
constexpr float kHeader = 96;
constexpr float kFooter = 150;
constexpr Vec2 kButton = {300, 104};
constexpr float kShortRow = 110;
constexpr Vec2 kMortgageButton = {250, 96};

// Hands the caption back through `label` as well as returning the button, because the buy caption
// is faded later on its own. Half the height as corner radius (104 / 2 = 52) gives fully round
// ends.
Ui::Button& AddButton(Ui::View& panel, const char* name, const char* caption, Ui::Color fill, Ui::Color ink,
                      Ui::Label*& label) {
    Ui::Button& button = panel.Add<Ui::Button>(name);
    button.SetSize(kButton);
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

// The card height is fixed here from the same scale that Open passes to MoveTo; the two must agree
// or the card would not fit the space Arrange leaves for it.
PurchaseOffer::PurchaseOffer(Ui::View& screen, Vec2 centre, DeedCards& cards,
                             std::function<void(OptionId)> onBuy, std::function<void()> onAuction,
                             std::function<void()> onMortgage)
    : mCards(&cards), mCardHeight(DeedCardView::kSize.y * DeedCards::ForSaleScale(cards.Skin())) {
    const Palette& palette = cards.Colours();
    mRoot = &screen.Add<Ui::View>("forSale");
    mRoot->SetSize(screen.Size());
    mRoot->SetShown(false);
    // Everything but the offer is dimmed and takes no taps.
    Ui::View& others = mRoot->Add<Ui::View>("forSaleOtherOverlay");
    others.SetSize(screen.Size());
    others.SetFill(Ui::Color::Hex(0x000000).WithAlpha(0.3f));
    others.SetBlocksInput(true);

    mPanel = &mRoot->Add<Ui::View>("forSaleWindow");
    mPanel->SetPosition(centre);
    mPanel->SetCornerRadius(36);
    mPanel->SetFill(palette.mTileFace);
    mPanel->SetOutline(palette.mAccent, 5);
    mPanel->SetBlocksInput(true);

    Ui::Label& title = mPanel->Add<Ui::Label>("title", "FOR SALE");
    title.SetSize({kPanelWidth / 2 - 40, 60});
    title.SetFontSize(40);
    title.SetBold(true);
    title.SetColor(palette.mMutedText);
    title.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    mCost = &mPanel->Add<Ui::Label>("forSaleCost");
    mCost->SetSize({kPanelWidth / 2 - 40, 70});
    mCost->SetFontSize(54);
    mCost->SetBold(true);
    mCost->SetColor(palette.mText);
    mCost->SetAlignment(Ui::HAlign::Right, Ui::VAlign::Middle);

    mHolder = &mPanel->Add<Ui::View>("forSaleParent");

    mShortRow = &mPanel->Add<Ui::View>("shortOfCash");
    mShortRow->SetSize({kPanelWidth - 40, kShortRow});
    mShortText = &mShortRow->Add<Ui::Label>("text");
    // The row is 660 wide: 380 for the text, a gap of 30 and 250 for the button. The text
    // therefore runs from -330 to 50 and the button from 80 to 330, measured from the row's
    // centre.
    mShortText->SetSize({kPanelWidth - 40 - kMortgageButton.x - 30, kShortRow});
    mShortText->SetPosition({-(kMortgageButton.x + 30) / 2, 0});
    mShortText->SetFontSize(32);
    mShortText->SetWrap(true);
    mShortText->SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
    mShortText->SetColor(palette.mText);
    Ui::Button& mortgage = mShortRow->Add<Ui::Button>("mortgage");
    mortgage.SetSize(kMortgageButton);
    mortgage.SetCornerRadius(kMortgageButton.y / 2);
    mortgage.SetPosition({(kPanelWidth - 40) / 2 - kMortgageButton.x / 2, 0});
    mortgage.SetFill(palette.mPanel);
    mortgage.SetOnTap(std::move(onMortgage));
    Ui::Label& mortgageCaption = mortgage.Add<Ui::Label>("caption", "MORTGAGE");
    mortgageCaption.SetSize({kMortgageButton.x - 30, kMortgageButton.y - 20});
    mortgageCaption.SetFontSize(34);
    mortgageCaption.SetBold(true);
    mortgageCaption.SetColor(palette.mPanelText);

    mBuy = &AddButton(*mPanel, "buy", "BUY", palette.mAccent, palette.mAccentText, mBuyCaption);
    mBuy->SetOutline(palette.mAccentText.WithAlpha(0.35f), 3);
    // mBuyControl is read at the tap, not when the handler is made, so one button serves sites,
    // stations and utilities. The handler holds `this`, so the object must stay at its address
    // while the button can be tapped.
    mBuy->SetOnTap([this, onBuy = std::move(onBuy)] {
        if (onBuy) {
            onBuy(mBuyControl);
        }
    });
    Ui::Label* auctionCaption = nullptr;
    mAuction = &AddButton(*mPanel, "auction", "AUCTION", palette.mPanel, palette.mPanelText, auctionCaption);
    mAuction->SetOnTap(std::move(onAuction));
    // Has to come last, as it positions the title, both buttons and the short row, which must all
    // exist by then.
    Arrange(false);
}

// Positions count from the panel's centre, so the top edge is at -height / 2. With a card 400 high
// the panel is 96 + 400 + 0 + 150 + 30 = 676 high, or 806 with the extra row, which adds 110 and a
// gap of 20.
void PurchaseOffer::Arrange(bool shortOfCash) {
    const float row = shortOfCash ? kShortRow + 20 : 0;
    const float height = kHeader + mCardHeight + row + kFooter + 30;
    mPanel->SetSize({kPanelWidth, height});
    const float top = -height / 2;
    // The title is looked up by name, so this string must match the one given in the constructor.
    mPanel->Find("title")->SetPosition({-kPanelWidth / 4 + 10, top + kHeader / 2 + 6});
    mCost->SetPosition({kPanelWidth / 4 - 10, top + kHeader / 2 + 6});
    mHolder->SetPosition({0, top + kHeader + 10 + mCardHeight / 2});
    mShortRow->SetShown(shortOfCash);
    mShortRow->SetPosition({0, top + kHeader + 10 + mCardHeight + 10 + kShortRow / 2});
    // The buttons hang from the bottom edge and so move down by themselves when the row makes the
    // panel taller. Each is 300 wide and centred 166 from the middle, which leaves 32 between
    // them.
    const float buttonsY = height / 2 - kFooter / 2 - 6;
    mBuy->SetPosition({-kButton.x / 2 - 16, buttonsY});
    mAuction->SetPosition({kButton.x / 2 + 16, buttonsY});
}

void PurchaseOffer::Open(int tileID, const std::string& priceLabel, int shortBy, bool canMortgage) {
    // Sends back the card of an earlier offer first, so that the holder never shows two cards.
    Close();
    // A tile without a deed card still gets its offer, with an empty holder.
    if (DeedCardView* card = mCards->At(tileID)) {
        card->MoveTo(*mHolder, DeedCards::ForSaleScale(mCards->Skin()));
    }
    mCost->SetText(priceLabel);
    // Why BUY is grey, and a way to raise the cash without leaving the offer for good.
    const std::string shortText =
        "You are " + VantoraConstants::Currency + std::to_string(shortBy) + " short.";
    // The text is set even when nothing is short; Arrange hides the whole row unless shortBy is
    // above 0, so "0 short" is not seen.
    mShortText->SetText(canMortgage ? shortText + " Mortgage to raise it." : shortText);
    mShortRow->Find("mortgage")->SetShown(canMortgage);
    Arrange(shortBy > 0);
    mRoot->SetShown(true);
}

void PurchaseOffer::Close() {
    mCards->HideAllIn(*mHolder);
    mRoot->SetShown(false);
}

// Mirrors one changed control onto its button; Open does not touch this state, so the buttons show
// whatever was last reported here.
void PurchaseOffer::OnOptionChanged(const OptionControl& control) {
    switch (control.Id()) {
        case OptionId::BuySiteButton:
        case OptionId::BuyStationButton:
        case OptionId::BuyUtilityButton:
            // The three buy controls share one button. A hidden one belongs to another kind of
            // tile, and letting it through would overwrite the state and the id of the one on
            // offer.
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
