#pragma once

#include <memory>

#include "ports/GameView.h"
#include "ports/TradeView.h"
#include "presentation/DeedCards.h"
#include "presentation/Palette.h"
#include "presentation/TradeDecisionWindow.h"
#include "presentation/TradeOfferWindow.h"
#include "presentation/WindowCard.h"
#include "ui/Image.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
}

namespace Qel::Kestrav::Vantora::Presentation {

// The trade windows of the board screen: the offer, the decision, the note on an invalid offer and the
// question a receiver of mortgaged cards answers.
class TradeWindows {
public:
    TradeWindows(Ui::View& screen, DeedCards& cards, const Palette& palette);

    void Attach(GameManager& game);
    void OnWindowChanged(Window window, bool open);
    void OnTradeChanged(const TradeController& controller);
    void ShowInvalidTrade();
    void OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt);
    // The device's back key: closes the invalid-trade note, the one trade window that the open-window list
    // cannot hold; false when it is not showing.
    bool Back();

    const TradeOfferWindow& Offer() const { return *mOffer; }
    const TradeDecisionWindow& Decision() const { return *mDecision; }
    const WindowCard& InvalidTrade() const { return *mInvalid; }
    const WindowCard& TradedMortgages() const { return *mMortgages; }

private:
    void BuildInvalidTrade();
    void BuildTradedMortgages();

    Ui::View* mScreen;
    const Palette* mPalette;
    GameManager* mGame = nullptr;
    std::unique_ptr<TradeOfferWindow> mOffer;
    std::unique_ptr<TradeDecisionWindow> mDecision;
    std::unique_ptr<WindowCard> mInvalid;
    std::unique_ptr<WindowCard> mMortgages;
    Ui::Button* mRedeem = nullptr;
    Ui::Button* mKeep = nullptr;
    Ui::Image* mReceiverPawn = nullptr;
    Ui::View* mReceiverTag = nullptr;
    Ui::Label* mReceiverName = nullptr;
    Ui::Label* mReceiverMoney = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
