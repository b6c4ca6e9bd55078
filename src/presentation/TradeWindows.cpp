/*
 * Routes the game's trade events to four windows, and the answer to the mortgage question back to
 * the game. OnWindowChanged opens and closes the offer, the decision and the mortgage question;
 * the invalid-trade note is opened by ShowInvalidTrade and closed by its own button, by Back or by
 * a newly opened offer. OnTradeChanged refreshes a trade window only while it is open, so the
 * offer has to be opened before the change that fills it. Attach hands the same game to both trade
 * windows.
 */
#include "presentation/TradeWindows.h"

#include "rules/BoardScreen.h"
#include "rules/GameManager.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kNoteWidth = 860;

}  // namespace

// mScreen and mPalette are set before the body runs because both Build methods read them.
TradeWindows::TradeWindows(Ui::View& screen, DeedCards& cards, const Palette& palette)
    : mScreen(&screen),
      mPalette(&palette),
      mOffer(std::make_unique<TradeOfferWindow>(screen, cards, palette)),
      mDecision(std::make_unique<TradeDecisionWindow>(screen, cards, palette)) {
    BuildTradedMortgages();
    // Above the offer window, which it replaces.
    BuildInvalidTrade();
}

void TradeWindows::Attach(GameManager& game) {
    mGame = &game;
    mOffer->Attach(game);
    mDecision->Attach(game);
}

void TradeWindows::BuildInvalidTrade() {
    mInvalid = std::make_unique<WindowCard>(*mScreen, "invalidTradeWindow", kNoteWidth, 170, *mPalette, true);
    mInvalid->SetTitle("Invalid Trade");
    Ui::Label& text = mInvalid->Content().Add<Ui::Label>(
        "text", "Each side must give something, and at least one card must change hands.");
    text.SetSize({kNoteWidth - 100, 160});
    text.SetFontSize(34);
    text.SetWrap(true);
    text.SetColor(mPalette->mText);
    // Closes the note directly, since this button has no answer to give the game.
    mInvalid->AddButton("ok", "OK", [this] { mInvalid->Show(false); });
}

void TradeWindows::BuildTradedMortgages() {
    mMortgages = std::make_unique<WindowCard>(*mScreen, "tradedMortgagesWindow", kNoteWidth + 120, 330,
                                              *mPalette, true);
    mMortgages->SetTitle("Mortgaged Cards Received");
    Ui::View& content = mMortgages->Content();
    Ui::View& disc = content.Add<Ui::View>("pawnDisc");
    disc.SetSize({150, 150});
    // The content is 980 - 72 = 908 wide, so the disc centres at -359 and ends at -284. The text
    // column, 688 wide around 95, starts at -249, which leaves 35 between them.
    disc.SetPosition({-content.Size().x / 2 + 95, -70});
    disc.SetCornerRadius(75);
    disc.SetFill(mPalette->mBoardFace);
    disc.SetOutline(mPalette->mTileEdge, 3);
    mReceiverPawn = &disc.Add<Ui::Image>("pawn", "piece_0");
    mReceiverPawn->SetSize({110, 110});
    const float textX = 95;
    const float textWidth = content.Size().x - 220;
    mReceiverTag = &content.Add<Ui::View>("nameTab");
    mReceiverTag->SetPosition({textX, -110});
    mReceiverTag->SetSize({textWidth, 76});
    mReceiverTag->SetCornerRadius(38);
    mReceiverName = &mReceiverTag->Add<Ui::Label>("name");
    mReceiverName->SetSize({textWidth - 40, 66});
    mReceiverName->SetFontSize(38);
    mReceiverName->SetBold(true);
    mReceiverMoney = &content.Add<Ui::Label>("money");
    mReceiverMoney->SetPosition({textX, -30});
    mReceiverMoney->SetSize({textWidth, 60});
    mReceiverMoney->SetFontSize(42);
    mReceiverMoney->SetBold(true);
    mReceiverMoney->SetColor(mPalette->mText);
    Ui::Label& note = content.Add<Ui::Label>(
        "text", "Redeem them all now, or pay a tenth of their mortgage to keep them mortgaged.");
    note.SetPosition({0, 100});
    note.SetSize({content.Size().x - 40, 110});
    note.SetFontSize(30);
    note.SetWrap(true);
    note.SetColor(mPalette->mMutedText);
    // The captions come later, with the prompt. Neither answer hides the window here: that happens
    // when OnWindowChanged reports it closed, and the IsShown test drops a tap that arrives after
    // that.
    mRedeem = &mMortgages->AddButton("redeemAll", "", [this] {
        if (mGame != nullptr && mMortgages->IsShown()) {
            mGame->RedeemAllMortgagedSites();
        }
    });
    mKeep = &mMortgages->AddButton("keepMortgaged", "", [this] {
        if (mGame != nullptr && mMortgages->IsShown()) {
            mGame->KeepSitesMortgaged();
        }
    });
    // Smaller than AddButton's 36. SetButtonCaption replaces just the text, so the size lasts.
    for (Ui::Button* button : {mRedeem, mKeep}) {
        static_cast<Ui::Label*>(button->Find("caption"))->SetFontSize(30);
    }
}

void TradeWindows::OnWindowChanged(Window window, bool open) {
    if (window == Window::TradeOffer) {
        mOffer->SetOpen(open);
        if (open) {
            mInvalid->Show(false);
        }
    } else if (window == Window::TradeDecision) {
        mDecision->SetOpen(open);
        // OnTradeChanged drops changes that come while the window is closed, so the decision is
        // filled at opening. mTradeDecision must be set by then.
        if (open && mGame != nullptr) {
            mDecision->Refresh(*mGame->mTradeDecision);
        }
    } else if (window == Window::TradedMortgagedSites) {
        if (open) {
            mMortgages->Root().BringToFront();
        }
        mMortgages->Show(open);
    }
}

// Both controllers are of one class, so the address tells which window the change belongs to.
void TradeWindows::OnTradeChanged(const TradeController& controller) {
    if (mGame == nullptr) {
        return;
    }
    if (&controller == mGame->mTrade && mOffer->IsOpen()) {
        mOffer->Refresh(controller);
    } else if (&controller == mGame->mTradeDecision && mDecision->IsOpen()) {
        mDecision->Refresh(controller);
    }
}

void TradeWindows::ShowInvalidTrade() {
    mInvalid->Root().BringToFront();
    mInvalid->Show(true);
}

// Fills the question without showing it; OnWindowChanged does that. The seat picks the picture, so
// seat 2 gives piece_2, while the tint comes from mColor.
void TradeWindows::OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt) {
    const Ui::Color colour = mPalette->Seat(prompt.mColor);
    mReceiverPawn->SetPicture("piece_" + std::to_string(prompt.mSeat));
    mReceiverPawn->SetTint(colour);
    mReceiverTag->SetFill(colour);
    mReceiverName->SetText(prompt.mName);
    mReceiverName->SetColor(Palette::TextOn(colour));
    mReceiverMoney->SetText(prompt.mMoneyText);
    mMortgages->SetButtonCaption(*mRedeem, prompt.mRedeemText);
    mMortgages->SetButtonCaption(*mKeep, prompt.mKeepText);
}

// True tells the caller that the key press has been used.
bool TradeWindows::Back() {
    if (!mInvalid->IsShown()) {
        return false;
    }
    mInvalid->Show(false);
    return true;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
