/*
 * Lays out the auction window in the constructor and then keeps it in step with the window model:
 * when the model reports a change, Refresh copies its texts, colours, usable states and log lines
 * into the controls. Input runs the other way. The amount controls and the board toggle call the
 * model, while bid and fold go to the game. The deed card is borrowed from the DeedCards set, so
 * the window remembers which card it took, swaps it when the auctioned tile changes and gives it
 * up on closing.
 */
#include "presentation/AuctionHouseWindow.h"

#include <string>
#include <string_view>

#include "dealings/AuctionHouse.h"
#include "presentation/ModalLayer.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

// Rows the log area has room for, not a limit on the log: further lines are reached by scrolling.
// The area is 5 * (50 + 4) + 16 = 286 high, which covers the stack's spacing of 4 and its padding
// of 8 at both ends.
constexpr std::size_t kLogRows = 5;
constexpr float kRowHeight = 50;

}  // namespace

// The label must keep the name "caption", because Refresh looks it up by that name to fade the
// text of the bid and fold buttons. The corner radius of half the height gives round ends, and a
// full circle for the 96 by 96 buttons.
Ui::Button& AuctionHouseWindow::AddButton(Ui::View& parent, const char* name, const char* caption,
                                          Ui::Vec2 size, Ui::Color fill, Ui::Color text) {
    Ui::Button& button = parent.Add<Ui::Button>(name);
    button.SetSize(size);
    button.SetCornerRadius(size.y / 2);
    button.SetFill(fill);
    Ui::Label& label = button.Add<Ui::Label>("caption", caption);
    label.SetSize(size);
    // A one-character caption (- or +) is a symbol and may be larger.
    label.SetFontSize(size.y * (std::string_view(caption).size() == 1 ? 0.7f : 0.42f));
    label.SetBold(true);
    label.SetColor(text);
    return button;
}

AuctionHouseWindow::AuctionHouseWindow(Ui::View& screen, float width, const Palette& palette,
                                       AuctionWindow& model, GameManager& game, DeedCards& cards)
    : mPalette(&palette), mModel(&model), mGame(&game), mCards(&cards) {
    // The card is as tall as what it holds, top to bottom: title, deed card, bidder, log, amount, buttons.
    const float cardScale = DeedCards::ForSaleScale(mCards->Skin()) * 0.75f;
    const float cardHeight = DeedCardView::kSize.y * cardScale;
    const float cardWidth = DeedCardView::kSize.x * cardScale;
    const float logHeight = static_cast<float>(kLogRows) * (kRowHeight + 4) + 16;
    // The terms follow the sections from top to bottom and must match the steps by which y
    // advances below. The last 150 is for the buttons: 10 above them, their height of 110, and 30
    // beneath.
    const Ui::Vec2 size{width, 100 + cardHeight + 20 + 120 + logHeight + 20 + 110 + 80 + 150};
    mRoot = &AddModalLayer(screen, "auction", 0.45f);

    mCard = &mRoot->Add<Ui::View>("card");
    mCard->SetSize(size);
    mCard->SetFill(palette.mTileFace);
    mCard->SetCornerRadius(28);
    mCard->SetBlocksInput(true);
    // Top edge of the next section, measured from the card's centre and growing downwards.
    // Positions are centres, so a control is placed at y plus half the height it takes up.
    float y = -size.y / 2;

    Ui::Label& title = mCard->Add<Ui::Label>("title", "AUCTION");
    title.SetPosition({0, y + 50});
    title.SetSize({size.x - 200, 60});
    title.SetFontSize(42);
    title.SetBold(true);
    title.SetColor(palette.mText);
    y += 100;

    // The auctioned tile's deed card, with the price beside it and the amount to beat under the price.
    mCardHolder = &mCard->Add<Ui::View>("deed");
    mCardHolder->SetPosition({-size.x / 2 + 40 + cardWidth / 2, y + cardHeight / 2});
    mCardHolder->SetSize({cardWidth, cardHeight});
    // Midpoint between the deed card's right edge and the right margin of 40. With a width of 800
    // and a deed card 300 wide the space runs from -60 to 360, so the centre is 150 and the texts
    // are 400 wide.
    const float besideX = (-size.x / 2 + 40 + cardWidth + size.x / 2 - 40) / 2;
    const float besideWidth = size.x - 80 - cardWidth - 20;
    mTilePrice = &mCard->Add<Ui::Label>("price");
    mTilePrice->SetSize({besideWidth, 44});
    mTilePrice->SetPosition({besideX, y + cardHeight / 2 - 100});
    mTilePrice->SetFontSize(30);
    mTilePrice->SetColor(palette.mMutedText);
    // The big number is the least the next bid may be.
    Ui::Label& amountCaption = mCard->Add<Ui::Label>("amountCaption", "Next bid");
    amountCaption.SetSize({besideWidth, 40});
    amountCaption.SetPosition({besideX, y + cardHeight / 2 - 44});
    amountCaption.SetFontSize(30);
    amountCaption.SetColor(palette.mMutedText);
    mAmount = &mCard->Add<Ui::Label>("amount");
    mAmount->SetPosition({besideX, y + cardHeight / 2 + 10});
    mAmount->SetSize({besideWidth, 80});
    mAmount->SetFontSize(64);
    mAmount->SetBold(true);
    mAmount->SetColor(palette.mText);
    y += cardHeight + 20;

    mBidder = &mCard->Add<Ui::Label>("bidder");
    mBidder->SetPosition({0, y + 30});
    mBidder->SetSize({size.x - 80, 60});
    mBidder->SetFontSize(36);
    mBidder->SetBold(true);
    mTimer = &mCard->Add<Ui::Label>("timer");
    mTimer->SetPosition({0, y + 80});
    mTimer->SetSize({size.x - 80, 40});
    mTimer->SetFontSize(30);
    mTimer->SetColor(palette.mMutedText);
    y += 120;

    mLogArea = &mCard->Add<Ui::ScrollArea>("log");
    mLogArea->SetPosition({0, y + logHeight / 2});
    mLogArea->SetSize({size.x - 80, logHeight});
    mLogArea->SetFill(palette.mBoardFace);
    mLogArea->SetCornerRadius(18);
    mLog = &mLogArea->MakeContent<Ui::StackLayout>("lines");
    mLog->SetSpacing(4);
    mLog->SetPadding(8);
    y += logHeight + 20;

    // The amount: - and + beside the field, the slider under it.
    mLess = &AddButton(*mCard, "less", "-", {96, 96}, palette.mPanel, palette.mPanelText);
    mLess->SetPosition({-size.x / 2 + 100, y + 50});
    mLess->SetOnTap([this] {
        mGame->PlaySound(Sound::ButtonTap);
        mModel->DecreaseAuctionBid();
    });
    mMore = &AddButton(*mCard, "more", "+", {96, 96}, palette.mPanel, palette.mPanelText);
    mMore->SetPosition({size.x / 2 - 100, y + 50});
    mMore->SetOnTap([this] {
        mGame->PlaySound(Sound::ButtonTap);
        mModel->IncreaseAuctionBid();
    });
    mField = &mCard->Add<Ui::InputField>("field");
    mField->SetPosition({0, y + 50});
    mField->SetSize({size.x - 360, 90});
    mField->SetFill(Ui::Color::Hex(0xFFFFFF));
    mField->SetCornerRadius(18);
    mField->SetContent(Ui::InputField::Content::Integer);
    // Seven characters keep the typed number at 9999999 or below, well within an int.
    mField->SetMaxLength(7);
    mField->TextLabel().SetFontSize(40);
    mField->TextLabel().SetColor(palette.mText);
    // The raw text reaches the model at each change, half-typed numbers included; it becomes an
    // acceptable amount only on submit, through OnEditAuctionField.
    mField->SetOnChanged([this](const std::string& text) { mModel->SetBidFieldText(text); });
    mField->SetOnSubmit([this](const std::string&) { mModel->OnEditAuctionField(); });
    y += 110;
    mSlider = &mCard->Add<Ui::Slider>("slider");
    mSlider->SetPosition({0, y + 30});
    mSlider->SetSize({size.x - 160, 60});
    mSlider->SetOnChanged([this](float value) { mModel->OnSliderValueChange(value); });
    // While bidding is off the amount controls lie under a cover that takes their taps.
    mAmountCover = &mCard->Add<Ui::View>("amountCover");
    // y has already moved past the field's row, so this spans from 110 above it to 90 below: the
    // whole field row and the slider, which ends at y + 60.
    mAmountCover->SetPosition({0, y - 10});
    mAmountCover->SetSize({size.x - 40, 200});
    mAmountCover->SetBlocksInput(true);
    y += 80;

    // With a width of 800 both buttons are 340 wide and centred at -180 and 180, leaving 20
    // between them and 50 at the sides.
    mBid = &AddButton(*mCard, "bid", "BID", {(size.x - 120) / 2, 110}, palette.mAccent, palette.mAccentText);
    mBid->SetPosition({-(size.x - 120) / 4 - 10, y + 65});
    mBid->SetOnTap([this] {
        mGame->PlaySound(Sound::ButtonTap);
        mGame->Bid();
    });
    mFold = &AddButton(*mCard, "fold", "FOLD", {(size.x - 120) / 2, 110}, palette.mPanel, palette.mPanelText);
    mFold->SetPosition({(size.x - 120) / 4 + 10, y + 65});
    mFold->SetOnTap([this] {
        mGame->PlaySound(Sound::ButtonTap);
        mGame->Fold();
    });

    // Beside the title but outside the card, so that it stays at full opacity while the card fades.
    mShowBoard = &AddButton(*mRoot, "showBoard", "SHOW BOARD", {250, 70}, palette.mPanel, palette.mPanelText);
    mShowBoard->SetPosition({size.x / 2 - 155, -size.y / 2 + 50});
    mShowBoard->SetOnTap([this] {
        if (mModel->onHideWindow) {
            mModel->OnHideBoard();
        } else {
            mModel->OnShowBoard();
        }
    });

    // The model keeps a callback that captures this window, so the window must stay alive and in
    // place for as long as the model can report changes.
    mModel->SetOnChanged([this](const AuctionWindow&) { Refresh(); });
}

// Opening redraws at once, so the window doesn't wait for the next model change to show the
// current auction. Closing gives up the deed card, so that the next opening takes it afresh even
// for the same tile.
void AuctionHouseWindow::SetOpen(bool open) {
    mRoot->SetShown(open);
    if (open) {
        Refresh();
    } else if (mShownCard != nullptr) {
        ReleaseCard();
    }
}

void AuctionHouseWindow::ReleaseCard() {
    // The won card may already stand in the bought pop-up, which took it before this window closed.
    if (mShownCard != nullptr && mShownCard->IsIn(*mCardHolder)) {
        mCards->Hide(*mShownCard);
    }
    mShownCard = nullptr;
}

// Without a current tile or built cards, the price and the card stay as they were. The price is
// written before the card is looked up, so it is renewed even when the card is already in place.
void AuctionHouseWindow::ShowTile() {
    const Tile* tile = mGame->mAuctionHouse->mCurrentTile;
    if (tile == nullptr || !mCards->IsBuilt()) {
        return;
    }
    mTilePrice->SetText("Price " + VantoraConstants::Currency +
                        std::to_string(mGame->GetProperty(tile->GetID()).mBuyout));
    DeedCardView* card = mCards->At(tile->GetID());
    if (card == nullptr || card == mShownCard) {
        return;
    }
    // The old card must go first: ReleaseCard works on mShownCard, which the next line overwrites.
    ReleaseCard();
    mShownCard = card;
    // Scales the card by width to fill the holder, whose size was derived from the card's own
    // proportions.
    card->MoveTo(*mCardHolder, mCardHolder->Size().x / DeedCardView::kSize.x);
}

void AuctionHouseWindow::Refresh() {
    ShowTile();
    const AuctionWindow& model = *mModel;
    mBidder->SetText(model.mBidderIndicatorText);
    // A negative colour means no seat, here and in the log lines, and gets the muted colour
    // instead of a palette lookup.
    mBidder->SetColor(model.mBidderIndicatorColour >= 0 ? mPalette->Seat(model.mBidderIndicatorColour)
                                                        : mPalette->mMutedText);
    mTimer->SetShown(model.mTimerLabelShown);
    mTimer->SetText(model.mTimerLabel);
    mAmount->SetText(model.mAmountLabel);
    // While the person is typing, the field is left alone; otherwise a redraw set off by their own
    // keystroke could replace the text under the cursor.
    if (!mField->IsFocused()) {
        mField->SetText(model.mBidFieldText);
    }
    // The range goes in before the value, so that the value is set against the current limits and
    // not those of an earlier bid.
    mSlider->SetRange(static_cast<float>(model.mSlider.mMin), static_cast<float>(model.mSlider.mMax));
    mSlider->SetValue(model.mSlider.mValue);
    mAmountCover->SetShown(!model.mBidFieldUsable);
    mField->SetOpacity(model.mBidFieldUsable ? 1.0f : 0.5f);
    mSlider->SetOpacity(model.mSlider.mUsable ? 1.0f : 0.5f);
    for (Ui::Button* control : {mLess, mMore}) {
        control->SetUsable(model.mBidFieldUsable);
    }
    mBid->SetUsable(model.mBidButton.mUsable);
    mBid->Find("caption")->SetOpacity(model.mBidButton.CaptionOpacity());
    mFold->SetUsable(model.mFoldButton.mUsable);
    mFold->Find("caption")->SetOpacity(model.mFoldButton.CaptionOpacity());
    mShowBoard->SetShown(model.mShowBoardShown);
    // Pressed while the window is faded out, so the control says the board is being shown.
    mShowBoard->SetFill(model.onHideWindow ? mPalette->mAccent : mPalette->mPanel);
    mCard->SetOpacity(model.Opacity());

    // Rows are created on demand and kept for reuse. If the log drops from seven lines to three,
    // rows 0 to 2 are refilled and rows 3 to 6 are hidden.
    while (mLogRows.size() < model.mLogLines.size()) {
        Ui::Label& row = mLog->Add<Ui::Label>("line");
        row.SetSize({mLogArea->Size().x - 24, kRowHeight});
        row.SetAlignment(Ui::HAlign::Left, Ui::VAlign::Middle);
        mLogRows.push_back(&row);
    }
    for (std::size_t k = 0; k < mLogRows.size(); ++k) {
        Ui::Label& row = *mLogRows[k];
        row.SetShown(k < model.mLogLines.size());
        if (k >= model.mLogLines.size()) {
            continue;
        }
        const AuctionLogLine& line = model.mLogLines[k];
        // The model's first line is the latest one, so the top row stands out in larger, bold
        // type. Size and weight are set on each redraw because a row's text changes as newer lines
        // arrive.
        const bool newest = k == 0;
        row.SetText(line.mWinnerMarks ? "* " + line.mText + " *" : line.mText);
        row.SetFontSize(newest ? 34 : 28);
        row.SetBold(newest);
        row.SetColor(line.mColour >= 0 ? mPalette->Seat(line.mColour) : mPalette->mMutedText);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
