#pragma once

#include <memory>

#include "presentation/DeedCards.h"
#include "presentation/Palette.h"
#include "presentation/TradeCardList.h"
#include "presentation/WindowCard.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/Slider.h"

namespace Qel::Kestrav::Vantora {
class GameManager;
class TradeController;
}  // namespace Qel::Kestrav::Vantora

namespace Qel::Kestrav::Vantora::Presentation {

// The window in which the local participant composes an offer: the counterpart with the arrows that change
// it, both participants' tradable cards (a tap selects or deselects one), the money sent or asked, and send
// and cancel. What it shows is the offer controller's; every control calls the controller.
class TradeOfferWindow {
public:
    TradeOfferWindow(Ui::View& screen, DeedCards& cards, const Palette& palette);

    void Attach(GameManager& game) { mGame = &game; }
    void SetOpen(bool open);
    bool IsOpen() const { return mWindow->IsShown(); }
    void Refresh(const TradeController& trade);

    const WindowCard& Window() const { return *mWindow; }
    const TradeCardList& InitiatorCards() const { return *mInitiatorCards; }
    const TradeCardList& DeciderCards() const { return *mDeciderCards; }
    Ui::InputField& Field() { return *mField; }

private:
    Ui::Button& AddControl(const char* name, const char* caption, Ui::Vec2 position, Ui::Vec2 size);
    void Tapped(int tileID);
    // The controller behind the window, when a game is attached.
    TradeController* Trade() const;

    const Palette* mPalette;
    DeedCards* mCards;
    GameManager* mGame = nullptr;
    std::unique_ptr<WindowCard> mWindow;
    Ui::Button* mPrevious = nullptr;
    Ui::Button* mNext = nullptr;
    Ui::View* mInitiatorTag = nullptr;
    Ui::Label* mInitiatorName = nullptr;
    Ui::View* mDeciderTag = nullptr;
    Ui::Label* mDeciderName = nullptr;
    Ui::Label* mInitiatorMoney = nullptr;
    Ui::Label* mDeciderMoney = nullptr;
    Ui::Label* mInitiatorCounter = nullptr;
    Ui::Label* mDeciderCounter = nullptr;
    std::unique_ptr<TradeCardList> mInitiatorCards;
    std::unique_ptr<TradeCardList> mDeciderCards;
    Ui::Button* mSendDirection = nullptr;
    Ui::Button* mAskDirection = nullptr;
    Ui::Button* mLess = nullptr;
    Ui::Button* mMore = nullptr;
    Ui::Slider* mSlider = nullptr;
    Ui::InputField* mField = nullptr;
    Ui::Label* mPreview = nullptr;
    // Over the amount controls while the paying side has no money to give.
    Ui::View* mAmountCover = nullptr;
    bool mSending = true;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
