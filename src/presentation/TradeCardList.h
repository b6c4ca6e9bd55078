#pragma once

#include <functional>
#include <string>
#include <vector>

#include "presentation/DeedCards.h"
#include "ui/Button.h"
#include "ui/GridLayout.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Card;
}

namespace Qel::Kestrav::Vantora::Presentation {

// One participant's cards in a trade window: a scrolling grid of deed cards, two a row, or a note when there
// are none. Each card stands in a cell of its own, which takes the taps on it; the card views go back to the
// hidden holder when the list is emptied.
class TradeCardList {
public:
    static constexpr int kColumns = 1;
    using CardTapped = std::function<void(int tileID)>;

    // `onTap` is empty for a list that only shows.
    TradeCardList(Ui::View& parent, const std::string& name, Ui::Vec2 position, Ui::Vec2 size,
                  DeedCards& cards, const std::string& emptyNote, CardTapped onTap);

    // Shows these cards, in order; the same cards as shown already keep their places.
    void Load(const std::vector<Card*>& cards);
    // Every card back to the hidden holder.
    void Clear();
    void ShowMarks(const std::function<void(DeedCardView& card)>& mark);

    const std::vector<int>& Tiles() const { return mTiles; }
    // The cell that holds a tile's card, if listed.
    const Ui::View* CellOf(int tileID) const;
    const Ui::View& EmptyNote() const { return *mEmptyNote; }
    float CardScale() const { return mScale; }

private:
    DeedCards* mCards;
    CardTapped mOnTap;
    Ui::ScrollArea* mScroll;
    Ui::GridLayout* mGrid;
    Ui::View* mEmptyNote;
    float mScale;
    std::vector<int> mTiles;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
