/*
 * Builds the offer window's controls once, in the constructor, and from then on repaints them from
 * a TradeController in Refresh. Input runs the other way: a control's callback asks Trade() for
 * the controller and calls one of its methods, and the labels, marks and colours follow at the
 * next Refresh. mSending, copied from the controller in Refresh, decides whether the shared
 * slider, buttons and field act on the money sent or the money asked. Input has no effect until a
 * game is attached and the window is open.
 */
#include "presentation/TradeOfferWindow.h"

#include <algorithm>
#include <string>
#include <vector>

#include "dealings/TradeController.h"
#include "presentation/TradeWindowParts.h"
#include "rules/Card.h"
#include "rules/CardManager.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kWidth = 1040;
// The rows laid out in the constructor add up to exactly this: 196 above the lists, 650 for the
// lists and 314 for the gaps and money controls below them. A change to any row must be carried
// over here.
constexpr float kContentHeight = 1160;
constexpr float kColumnWidth = 470;
constexpr float kTagHeight = 80;
constexpr float kListHeight = 650;

}  // namespace

TradeOfferWindow::TradeOfferWindow(Ui::View& screen, DeedCards& cards, const Palette& palette)
    : mPalette(&palette), mCards(&cards) {
    // Around its content the card adds 370 with two buttons, so taking off 420 leaves 50 of the
    // screen's height free. A screen 1480 high gives a content height of 1060.
    const float contentHeight = std::min(kContentHeight, screen.Size().y - 420);
    // Only the lists give way on a low screen, as the other rows have fixed heights. Content of
    // 1060 is 100 short, so the lists get 550; the screen must be higher than 930 for them to keep
    // any height.
    const float listHeight = kListHeight - (kContentHeight - contentHeight);
    mWindow = std::make_unique<WindowCard>(screen, "tradeOfferWindow", kWidth, contentHeight, palette, true);
    mWindow->SetTitle("Trade");
    Ui::View& content = mWindow->Content();
    // WindowCard sizes its content view while it is being constructed, so the width can be read
    // here at once: 1040 less 36 of padding on either side is 968.
    const float width = content.Size().x;
    // With a width of 968 the column centres are -249 and 249. Each column reaches 235 to either
    // side, so they span -484 to -14 and 14 to 484, meeting both content edges with 28 between
    // them.
    const float left = -width / 4 - 7;
    const float right = width / 4 + 7;
    // Positions are centres measured from the middle of the content, so its top edge is at minus
    // half the height. From here on y is the top of the row being built, and an item stands at y
    // plus half its height.
    float y = -contentHeight / 2;

    mInitiatorTag = &content.Add<Ui::View>("initiatorTag");
    mInitiatorTag->SetPosition({left, y + kTagHeight / 2});
    mInitiatorTag->SetSize({kColumnWidth, kTagHeight});
    mInitiatorTag->SetCornerRadius(kTagHeight / 2);
    mInitiatorName = &AddTradeLabel(*mInitiatorTag, "name", {}, {kColumnWidth - 40, kTagHeight - 10}, 34,
                                    true, palette.mText);
    // The counterpart's tag sits between the arrows that change it.
    mPrevious = &AddControl("previousCounterpart", "<", {right - kColumnWidth / 2 + 38, y + kTagHeight / 2},
                            {76, 76});
    // The callbacks set in this constructor capture `this`, so the window must stay at one address
    // for as long as its views can call them.
    mPrevious->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            trade->LoadPreviousTrade();
        }
    });
    mNext =
        &AddControl("nextCounterpart", ">", {right + kColumnWidth / 2 - 38, y + kTagHeight / 2}, {76, 76});
    mNext->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            trade->LoadNextTrade();
        }
    });
    mDeciderTag = &content.Add<Ui::View>("deciderTag");
    mDeciderTag->SetPosition({right, y + kTagHeight / 2});
    // Taking 190 off the column leaves 95 on each side of the tag: 76 for the arrow and 19 of
    // space.
    mDeciderTag->SetSize({kColumnWidth - 190, kTagHeight});
    mDeciderTag->SetCornerRadius(kTagHeight / 2);
    mDeciderName = &AddTradeLabel(*mDeciderTag, "name", {}, {kColumnWidth - 220, kTagHeight - 10}, 34, true,
                                  palette.mText);
    y += kTagHeight + 8;

    mInitiatorMoney = &AddTradeLabel(content, "initiatorMoney", {left, y + 26}, {kColumnWidth, 52}, 40, true,
                                     palette.mText);
    mDeciderMoney =
        &AddTradeLabel(content, "deciderMoney", {right, y + 26}, {kColumnWidth, 52}, 40, true, palette.mText);
    y += 52;
    mInitiatorCounter = &AddTradeLabel(content, "initiatorCounter", {left, y + 22}, {kColumnWidth, 44}, 28,
                                       false, palette.mText);
    mDeciderCounter = &AddTradeLabel(content, "deciderCounter", {right, y + 22}, {kColumnWidth, 44}, 28,
                                     false, palette.mText);
    mInitiatorCounter->SetColor(palette.mMutedText);
    mDeciderCounter->SetColor(palette.mMutedText);
    y += 44 + 12;

    // Both lists share this handler. The tile number alone identifies the card, so the window does
    // not tell the controller which list was tapped.
    const auto tap = [this](int tile) { Tapped(tile); };
    mInitiatorCards = std::make_unique<TradeCardList>(
        content, "initiatorCards", Vec2{left, y + listHeight / 2}, Vec2{kColumnWidth, listHeight}, cards,
        "You have no cards to trade", tap);
    mDeciderCards = std::make_unique<TradeCardList>(content, "deciderCards", Vec2{right, y + listHeight / 2},
                                                    Vec2{kColumnWidth, listHeight}, cards,
                                                    "They have no cards to trade", tap);
    y += listHeight + 16;

    // Only one direction of money per offer: the side under which it stands pays.
    mSendDirection = &AddControl("sendDirection", "SEND MONEY", {left, y + 42}, {kColumnWidth, 84});
    mSendDirection->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            trade->OnSelectSendMoney();
        }
    });
    mAskDirection = &AddControl("askDirection", "ASK MONEY", {right, y + 42}, {kColumnWidth, 84});
    mAskDirection->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            trade->OnSelectAskMoney();
        }
    });
    y += 84 + 16;

    mLess = &AddControl("less", "-", {-width / 2 + 48, y + 48}, {96, 96});
    mLess->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            // mSending is read when the tap comes, not when the button is built, so one pair of
            // buttons serves both directions of money.
            mSending ? trade->OnDecreaseSendAmount() : trade->OnDecreaseRequestAmount();
        }
    });
    mMore = &AddControl("more", "+", {width / 2 - 48, y + 48}, {96, 96});
    mMore->SetOnTap([this] {
        if (TradeController* trade = Trade()) {
            mSending ? trade->OnIncreaseSendAmount() : trade->OnIncreaseRequestAmount();
        }
    });
    mSlider = &content.Add<Ui::Slider>("slider");
    mSlider->SetPosition({0, y + 48});
    mSlider->SetSize({width - 320, 70});
    mSlider->SetOnChanged([this](float value) {
        if (TradeController* trade = Trade()) {
            mSending ? trade->OnSlider1Change(value) : trade->OnSlider2Change(value);
        }
    });
    y += 96 + 12;

    mField = &content.Add<Ui::InputField>("field");
    mField->SetPosition({left, y + 45});
    mField->SetSize({kColumnWidth, 90});
    mField->SetFill(Ui::Color::Hex(0xFFFFFF));
    mField->SetOutline(palette.mTileEdge.WithAlpha(0.4f), 2);
    mField->SetCornerRadius(18);
    mField->SetContent(Ui::InputField::Content::Integer);
    mField->SetMaxLength(7);
    mField->SetPlaceholder("Amount");
    mField->TextLabel().SetFontSize(40);
    mField->TextLabel().SetColor(palette.mText);
    // The typed amount counts once the field is left: by Return, or by a tap on any other control, such as
    // the one that sends the offer.
    mField->SetOnFocusLost([this](const std::string& text) {
        if (TradeController* trade = Trade()) {
            mSending ? trade->OnEditSendField(text) : trade->OnEditAskField(text);
        }
    });
    mPreview =
        &AddTradeLabel(content, "preview", {right, y + 45}, {kColumnWidth, 90}, 56, true, palette.mText);
    mAmountCover = &content.Add<Ui::View>("amountCover");
    // y is now the top of the field's row. The cover runs from y - 108, the top of the row with
    // the slider, to y + 96, just past the field, and so spans both rows of amount controls.
    mAmountCover->SetPosition({0, y - 6});
    mAmountCover->SetSize({width, 204});
    mAmountCover->SetBlocksInput(true);
    mAmountCover->SetShown(false);

    mWindow->AddButton("send", "SEND OFFER", [this] {
        if (TradeController* trade = Trade()) {
            trade->OnOffer();
        }
    });
    mWindow->AddButton("cancel", "CANCEL", [this] {
        if (TradeController* trade = Trade()) {
            trade->OnCancelTrade();
        }
    });
}

// Makes a panel-coloured button in the card's content, so mWindow must exist first. The corner
// radius stays 6 short of a half circle: 32 for a 76 square, 36 for a control 84 high. Captions on
// controls narrower than 120 are single signs and get the larger font. Refresh finds the label
// again by the name "caption".
Ui::Button& TradeOfferWindow::AddControl(const char* name, const char* caption, Vec2 position, Vec2 size) {
    Ui::Button& button = mWindow->Content().Add<Ui::Button>(name);
    button.SetPosition(position);
    button.SetSize(size);
    button.SetCornerRadius(std::min(size.x, size.y) / 2 - 6);
    button.SetFill(mPalette->mPanel);
    Ui::Label& label = button.Add<Ui::Label>("caption", caption);
    label.SetSize({size.x - 16, size.y});
    label.SetFontSize(size.x < 120 ? 48 : 32);
    label.SetBold(true);
    label.SetColor(mPalette->mPanelText);
    return button;
}

// Returns null while no game is attached or the window is closed, which turns every callback above
// into a no-op. A field that loses focus after the window has closed therefore drops its text.
TradeController* TradeOfferWindow::Trade() const {
    return mGame != nullptr && IsOpen() ? mGame->mTrade : nullptr;
}

// A tile number is an index into the card manager's list, where a slot may be null; numbers out of
// range and empty slots are ignored. Trade() must be checked first, because a non-null result also
// proves that mGame is set.
void TradeOfferWindow::Tapped(int tileID) {
    TradeController* trade = Trade();
    if (trade == nullptr || tileID < 0 ||
        static_cast<std::size_t>(tileID) >= mGame->mCardManager->mCards.size()) {
        return;
    }
    if (Card* card = mGame->mCardManager->mCards[static_cast<std::size_t>(tileID)].get()) {
        trade->OnSelectForTrade(*card);
    }
}

// Closing empties both lists, which gives the shared card views back for other lists to use.
// Opening loads nothing: the contents come from Refresh.
void TradeOfferWindow::SetOpen(bool open) {
    if (!open) {
        mInitiatorCards->Clear();
        mDeciderCards->Clear();
    } else {
        // The window opened last stands over the others.
        mWindow->Root().BringToFront();
    }
    mWindow->Show(open);
}

void TradeOfferWindow::Refresh(const TradeController& trade) {
    const Ui::Color initiator = mPalette->Seat(trade.mInitiatorColor);
    const Ui::Color decider = mPalette->Seat(trade.mDeciderColor);
    mInitiatorTag->SetFill(initiator);
    mInitiatorName->SetText(trade.mInitiatorName);
    mInitiatorName->SetColor(Palette::TextOn(initiator));
    mDeciderTag->SetFill(decider);
    mDeciderName->SetText(trade.mDeciderName);
    mDeciderName->SetColor(Palette::TextOn(decider));
    mPrevious->SetShown(trade.mArrowsShown);
    mNext->SetShown(trade.mArrowsShown);
    mInitiatorMoney->SetText(trade.mInitiatorTotal);
    mDeciderMoney->SetText(trade.mDeciderTotal);
    mInitiatorCounter->SetText(trade.mInitiatorCounter);
    mDeciderCounter->SetText(trade.mDeciderCounter);

    // The lists are loaded before ShowMarks runs, so that the marks go on the cards listed now and
    // not on the previous ones.
    mInitiatorCards->Load(trade.mInitiatorCardsListed);
    mDeciderCards->Load(trade.mDeciderCardsListed);
    const auto mark = [&trade, this](DeedCardView& view) {
        const Card* card = mGame != nullptr
                               ? mGame->mCardManager->mCards[static_cast<std::size_t>(view.TileID())].get()
                               : nullptr;
        view.ShowTradeMarks(card != nullptr && trade.IsOutgoingMarked(*card),
                            card != nullptr && trade.IsIncomingMarked(*card));
    };
    mInitiatorCards->ShowMarks(mark);
    mDeciderCards->ShowMarks(mark);

    // Must be updated before the lines below, which use it to pick the highlighted direction and
    // the set of amounts to show.
    mSending = trade.mIsSending;
    for (auto [button, chosen] : {std::pair{mSendDirection, mSending}, std::pair{mAskDirection, !mSending}}) {
        button->SetFill(chosen ? mPalette->mAccent : mPalette->mPanel);
        static_cast<Ui::Label*>(button->Find("caption"))
            ->SetColor(chosen ? mPalette->mAccentText : mPalette->mPanelText);
    }
    const TradeController::MoneyControl& money = mSending ? trade.mSend : trade.mAsk;
    mSlider->SetRange(0.0f, money.mMaximum);
    mSlider->SetValue(money.mPosition);
    // While the field is being edited its text is left alone, so a repaint does not wipe a
    // half-typed amount.
    if (!mField->IsFocused()) {
        mField->SetText(money.mField);
    }
    // One flag drives both effects: when the amount is not editable, the cover takes the input and
    // the controls beneath it are dimmed.
    mAmountCover->SetShown(!money.mFieldEditable);
    for (Ui::View* control : std::initializer_list<Ui::View*>{mLess, mMore, mSlider, mField}) {
        control->SetOpacity(money.mFieldEditable ? 1.0f : 0.45f);
    }
    mPreview->SetText(trade.mPreview);
    mPreview->SetColor(ColourOf(trade.mPreviewColor));
}

}  // namespace Qel::Kestrav::Vantora::Presentation
