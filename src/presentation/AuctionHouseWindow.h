#pragma once

#include <functional>
#include <vector>

#include "presentation/DeedCards.h"
#include "presentation/Palette.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/Slider.h"
#include "ui/StackLayout.h"
#include "ui/View.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
}

namespace Qel::Kestrav::Vantora::Presentation {

// Draws this device's auction window model: the auctioned tile, who is bidding, the log of bids (newest on
// top and highlighted), the amount with its field, slider and - / + controls, Bid and Fold, the bid timer and
// the show-board control, which fades the window out to show the board and back in on a second tap.
class AuctionHouseWindow {
public:
    // `cards` gives the deed card view of a tile, shown in the window while its tile is auctioned.
    AuctionHouseWindow(Ui::View& screen, float width, const Palette& palette, AuctionWindow& model,
                       GameManager& game, DeedCards& cards);

    void SetOpen(bool open);
    bool IsOpen() const { return mRoot->IsShown(); }
    // Shows what the model holds now.
    void Refresh();

    Ui::Button& BidButton() { return *mBid; }
    Ui::Button& FoldButton() { return *mFold; }
    Ui::Button& ShowBoardButton() { return *mShowBoard; }
    Ui::InputField& Field() { return *mField; }
    const Ui::View& Card() const { return *mCard; }
    const Ui::Label& Bidder() const { return *mBidder; }
    const Ui::StackLayout& Log() const { return *mLog; }
    const Ui::View& CardHolder() const { return *mCardHolder; }

private:
    Ui::Button& AddButton(Ui::View& parent, const char* name, const char* caption, Ui::Vec2 size,
                          Ui::Color fill, Ui::Color text);
    void ShowTile();
    void ReleaseCard();

    const Palette* mPalette;
    AuctionWindow* mModel;
    GameManager* mGame;
    Ui::View* mRoot;
    Ui::View* mCard;
    DeedCards* mCards;
    DeedCardView* mShownCard = nullptr;
    Ui::View* mCardHolder;
    Ui::Label* mTilePrice;
    Ui::Label* mBidder;
    Ui::Label* mTimer;
    Ui::ScrollArea* mLogArea;
    Ui::StackLayout* mLog;
    std::vector<Ui::Label*> mLogRows;
    Ui::Label* mAmount;
    Ui::InputField* mField;
    Ui::Slider* mSlider;
    Ui::View* mAmountCover;
    Ui::Button* mLess;
    Ui::Button* mMore;
    Ui::Button* mBid;
    Ui::Button* mFold;
    Ui::Button* mShowBoard;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
