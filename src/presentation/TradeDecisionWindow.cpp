/*
 * Shows an incoming trade to the one who must answer it: two columns with name, totals and cards,
 * a money line below, and two buttons. The constructor lays everything out once, Refresh copies
 * the TradeController's texts, colours and card lists into it, and SetOpen shows or hides it. Taps
 * go to the game's mTradeDecision and change nothing here themselves. The card views are shared,
 * so closing empties both lists.
 */
#include "presentation/TradeDecisionWindow.h"

#include <algorithm>
#include <vector>

#include "dealings/TradeController.h"
#include "presentation/TradeWindowParts.h"
#include "rules/Card.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

constexpr float kWidth = 1040;
constexpr float kContentHeight = 1010;
constexpr float kColumnWidth = 470;
constexpr float kTagHeight = 80;
constexpr float kListHeight = 650;

}  // namespace

TradeDecisionWindow::TradeDecisionWindow(Ui::View& screen, DeedCards& cards, const Palette& palette)
    : mPalette(&palette) {
    // On a low screen only the card lists shrink; the other rows keep their heights. At a screen
    // height of 1330 the content is 910 instead of 1010 and the lists 550 instead of 650. The
    // screen has to be higher than 780, where nothing would be left for the lists.
    const float contentHeight = std::min(kContentHeight, screen.Size().y - 420);
    const float listHeight = kListHeight - (kContentHeight - contentHeight);
    mWindow =
        std::make_unique<WindowCard>(screen, "tradeDecisionWindow", kWidth, contentHeight, palette, true);
    mWindow->SetTitle("Trade Offer");
    Ui::View& content = mWindow->Content();
    const float width = content.Size().x;
    // With a content width of 1040 the column centres are at -267 and 267, which leaves 64 between
    // the two columns of 470.
    const float left = -width / 4 - 7;
    const float right = width / 4 + 7;
    // From here y is the top edge of the next row, counted down from the content's upper edge;
    // each view adds half its own height to get its centre.
    float y = -contentHeight / 2;
    mInitiator = MakeSide("initiator", left, y, "THEY GIVE");
    mDecider = MakeSide("decider", right, y, "THEY ASK");
    // Skips the 236 that MakeSide fills: the tag and its gap, the money row of 52, the counter row
    // of 44 with a gap of 12, and 40 for the caption. A row changed there must be changed here
    // too, or the lists overlap the caption.
    y += kTagHeight + 8 + 52 + 44 + 12 + 40;

    // The empty callback makes both lists display only, as their cells then get no tap handler.
    mInitiatorCards = std::make_unique<TradeCardList>(
        content, "initiatorCards", Vec2{left, y + listHeight / 2}, Vec2{kColumnWidth, listHeight}, cards,
        "No cards offered", TradeCardList::CardTapped{});
    mDeciderCards = std::make_unique<TradeCardList>(content, "deciderCards", Vec2{right, y + listHeight / 2},
                                                    Vec2{kColumnWidth, listHeight}, cards, "No cards asked",
                                                    TradeCardList::CardTapped{});
    // At full height the rows take 236 + 650 + 16, and the money line's 100 brings the sum to 1002
    // of the 1010 available.
    y += listHeight + 16;

    Ui::View& moneyLine = content.Add<Ui::View>("moneyLine");
    moneyLine.SetPosition({0, y + 50});
    moneyLine.SetSize({width, 100});
    moneyLine.SetFill(palette.mBoardFace);
    moneyLine.SetCornerRadius(50);
    mMoneyCaption = &AddTradeLabel(moneyLine, "caption", {-width / 4, 0}, {width / 2 - 40, 90}, 40, true,
                                   palette.mMutedText);
    mMoneyAmount =
        &AddTradeLabel(moneyLine, "amount", {width / 4, 0}, {width / 2 - 40, 90}, 52, true, palette.mText);

    // A tap counts only while a game is set and the window is open, so one that arrives after
    // closing answers nothing.
    mWindow->AddButton("accept", "ACCEPT", [this] {
        if (mGame != nullptr && IsOpen()) {
            mGame->mTradeDecision->OnAcceptTradeOffer();
        }
    });
    mWindow->AddButton("decline", "DECLINE", [this] {
        if (mGame != nullptr && IsOpen()) {
            mGame->mTradeDecision->OnDeclineTradeOffer();
        }
    });
}

// Needs mWindow to exist, since the views are added to its content. The returned Side holds plain
// pointers to them for Refresh to fill; x is the column's centre and top its upper edge.
TradeDecisionWindow::Side TradeDecisionWindow::MakeSide(const char* prefix, float x, float top,
                                                        const char* caption) {
    Ui::View& content = mWindow->Content();
    const std::string name(prefix);
    Side side;
    side.mTag = &content.Add<Ui::View>(name + "Tag");
    side.mTag->SetPosition({x, top + kTagHeight / 2});
    side.mTag->SetSize({kColumnWidth, kTagHeight});
    side.mTag->SetCornerRadius(kTagHeight / 2);
    side.mName = &AddTradeLabel(*side.mTag, "name", {}, {kColumnWidth - 40, kTagHeight - 10}, 34, true,
                                mPalette->mText);
    float y = top + kTagHeight + 8;
    side.mMoney = &AddTradeLabel(content, (name + "Money").c_str(), {x, y + 26}, {kColumnWidth, 52}, 40, true,
                                 mPalette->mText);
    y += 52;
    side.mCounter = &AddTradeLabel(content, (name + "Counter").c_str(), {x, y + 22}, {kColumnWidth, 44}, 28,
                                   false, mPalette->mMutedText);
    y += 44 + 12;
    // This label's text is set once and never changes, so no pointer to it is kept.
    AddTradeLabel(content, (name + "Caption").c_str(), {x, y + 18}, {kColumnWidth, 36}, 26, true,
                  mPalette->mText)
        .SetText(caption);
    return side;
}

void TradeDecisionWindow::SetOpen(bool open) {
    if (!open) {
        // Hands the borrowed views back so that other holders can show them. Opening does not load
        // them again; that takes a Refresh.
        mInitiatorCards->Clear();
        mDeciderCards->Clear();
    } else {
        // The window opened last stands over the others.
        mWindow->Root().BringToFront();
    }
    mWindow->Show(open);
}

void TradeDecisionWindow::Refresh(const TradeController& trade) {
    // The names are held by pointer to avoid copying them; they point into trade and are used only
    // during this call.
    const std::pair<Side*, std::pair<int, const std::string*>> sides[] = {
        {&mInitiator, {trade.mInitiatorColor, &trade.mInitiatorName}},
        {&mDecider, {trade.mDeciderColor, &trade.mDeciderName}}};
    for (const auto& [side, who] : sides) {
        const Ui::Color colour = mPalette->Seat(who.first);
        side->mTag->SetFill(colour);
        side->mName->SetText(*who.second);
        // The text colour is derived from the tag's fill, so it has to be set again whenever the
        // seat colour changes.
        side->mName->SetColor(Palette::TextOn(colour));
    }
    mInitiator.mMoney->SetText(trade.mInitiatorTotal);
    mDecider.mMoney->SetText(trade.mDeciderTotal);
    mInitiator.mCounter->SetText(trade.mInitiatorCounter);
    mDecider.mCounter->SetText(trade.mDeciderCounter);
    mInitiatorCards->Load(trade.mInitiatorCardsListed);
    mDeciderCards->Load(trade.mDeciderCardsListed);
    mMoneyCaption->SetText(trade.mMoneyLineCaption);
    mMoneyAmount->SetText(trade.mMoneyLineAmount);
    // The amount's colour hangs on the exact caption: "RECEIVE" takes mAddColor, any other text
    // mRemoveColor. Rewording the caption in the controller means changing this compare as well.
    const bool receiving = trade.mMoneyLineCaption == "RECEIVE";
    mMoneyAmount->SetColor(ColourOf(receiving ? trade.mAddColor : trade.mRemoveColor));
}

}  // namespace Qel::Kestrav::Vantora::Presentation
