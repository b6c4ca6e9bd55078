#pragma once

#include <memory>

#include "presentation/DeedCards.h"
#include "presentation/Palette.h"
#include "presentation/TradeCardList.h"
#include "presentation/WindowCard.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
class TradeController;
}  // namespace Qel::Kestrav::Vantora

namespace Qel::Kestrav::Vantora::Presentation {

// The window in which the local participant answers an offer: what the initiator gives and what it asks,
// the money that changes hands, both participants' cash, and accept and decline. What it shows is the
// decision controller's; the two answers go to it.
class TradeDecisionWindow {
public:
    TradeDecisionWindow(Ui::View& screen, DeedCards& cards, const Palette& palette);

    void Attach(GameManager& game) { mGame = &game; }
    void SetOpen(bool open);
    bool IsOpen() const { return mWindow->IsShown(); }
    void Refresh(const TradeController& trade);

    const WindowCard& Window() const { return *mWindow; }
    const TradeCardList& InitiatorCards() const { return *mInitiatorCards; }
    const TradeCardList& DeciderCards() const { return *mDeciderCards; }

private:
    struct Side {
        Ui::View* mTag = nullptr;
        Ui::Label* mName = nullptr;
        Ui::Label* mMoney = nullptr;
        Ui::Label* mCounter = nullptr;
    };
    Side MakeSide(const char* prefix, float x, float top, const char* caption);

    const Palette* mPalette;
    GameManager* mGame = nullptr;
    std::unique_ptr<WindowCard> mWindow;
    Side mInitiator;
    Side mDecider;
    std::unique_ptr<TradeCardList> mInitiatorCards;
    std::unique_ptr<TradeCardList> mDeciderCards;
    Ui::Label* mMoneyCaption = nullptr;
    Ui::Label* mMoneyAmount = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
