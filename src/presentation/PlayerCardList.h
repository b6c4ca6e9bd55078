#pragma once

#include <array>
#include <functional>
#include <string>

#include "presentation/DeedCards.h"
#include "ui/Button.h"
#include "ui/GridLayout.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Player;
}

namespace Qel::Kestrav::Vantora::Presentation {

// Everything one participant owns: the deed cards, the get-out-of-jail cards, the houses and hotels, with
// the participant's name, picture and cash. One row of cards per seat; only the opened seat's is shown.
class PlayerCardList {
public:
    static constexpr int kRows = 6;

    PlayerCardList(Ui::View& screen, DeedCards& cards, std::function<void()> onClose);

    // The cash as the currency followed by the signed amount.
    static std::string MoneyText(int amount);

    void SetOpen(bool open);
    bool IsOpen() const { return mRoot->IsShown(); }
    // Fills the window with what the seat holds; `seatColour` colours its name tab.
    void Load(int seat, const Player& player, Ui::Color seatColour);

    const Ui::Label& NameLabel() const { return *mName; }
    const Ui::Label& MoneyLabel() const { return *mMoney; }
    const Ui::Label& HouseCount() const { return *mHouses; }
    const Ui::Label& HotelCount() const { return *mHotels; }
    const Ui::View& NothingOwned() const { return *mNothingOwned; }
    const Ui::View& Row(int seat) const { return *mRows[static_cast<std::size_t>(seat)].mScroll; }
    const Ui::GridLayout& RowCards(int seat) const { return *mRows[static_cast<std::size_t>(seat)].mCards; }
    const Ui::Button& CloseButton() const { return *mClose; }

private:
    struct CardRow {
        Ui::ScrollArea* mScroll = nullptr;
        Ui::GridLayout* mCards = nullptr;
    };
    // Moves every view of the row back to the hidden holder or, for the jail cards, the parking holder.
    void Reset(int seat);
    // Sizes the grid to hold its shown cards, so that the row scrolls over all of them.
    void FitRow(CardRow& row) const;
    Ui::View& MakeJailCard(const char* name, const char* deck, const char* picture, Ui::Color colour);

    DeedCards* mCards;
    Ui::View* mRoot;
    Ui::View* mParking;
    Ui::View* mNameTab;
    Ui::Label* mName;
    Ui::Label* mMoney;
    Ui::Image* mPicture;
    Ui::Label* mHouses;
    Ui::Label* mHotels;
    Ui::View* mNothingOwned;
    Ui::Button* mClose;
    std::array<CardRow, kRows> mRows;
    Ui::View* mChanceJailCard;
    Ui::View* mChestJailCard;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
