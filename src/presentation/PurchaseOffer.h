#pragma once

#include <functional>
#include <string>

#include "presentation/DeedCards.h"
#include "rules/Options.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The offer of an unowned property to the seat that landed on it: its deed card, its price, Buy first and
// Auction beside it. The buttons draw the state of the rules' option controls. When the cash falls short of
// the price, a line under the card says by how much and offers to mortgage first.
class PurchaseOffer {
public:
    // `onBuy` gets the buy control of the tile's kind; `onAuction` the auction; `onMortgage` the way to
    // raise the cash that is short.
    PurchaseOffer(Ui::View& screen, Ui::Vec2 centre, DeedCards& cards, std::function<void(OptionId)> onBuy,
                  std::function<void()> onAuction, std::function<void()> onMortgage);

    // Shows the window with the tile's card and price label; `shortBy` is what the cash lacks (0: none),
    // `canMortgage` whether mortgaging could raise it.
    void Open(int tileID, const std::string& priceLabel, int shortBy, bool canMortgage);
    // Hides the window; the card goes back to the hidden holder.
    void Close();
    bool IsOpen() const { return mRoot->IsShown(); }
    void OnOptionChanged(const OptionControl& control);

    const Ui::View& Holder() const { return *mHolder; }
    const Ui::Button& BuyButton() const { return *mBuy; }
    const Ui::Label& BuyCaption() const { return *mBuyCaption; }
    const Ui::Button& AuctionButton() const { return *mAuction; }
    const Ui::Label& Cost() const { return *mCost; }
    const Ui::View& ShortRow() const { return *mShortRow; }
    const Ui::Label& ShortText() const { return *mShortText; }

private:
    // Sizes the panel with or without the short-of-cash row.
    void Arrange(bool shortOfCash);

    DeedCards* mCards;
    Ui::View* mRoot;
    Ui::View* mPanel;
    Ui::View* mHolder;
    Ui::Label* mCost;
    Ui::Button* mBuy;
    Ui::Label* mBuyCaption;
    Ui::Button* mAuction;
    Ui::View* mShortRow;
    Ui::Label* mShortText;
    float mCardHeight;
    // The buy control shown for the offered tile's kind.
    OptionId mBuyControl = OptionId::BuySiteButton;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
