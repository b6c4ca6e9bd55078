/*
 * Shows a set of deed cards in a scrolling grid, or a note when there are none. Load makes one
 * cell per tile, named by the tile's ID, and moves the shared card from DeedCards into it; Clear
 * hides those cards again and removes the cells. Since the cards are shared, another window may
 * take one away, so both check that a card is still in its cell.
 */
#include "presentation/TradeCardList.h"

#include "rules/Card.h"

#include <algorithm>

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

constexpr float kGap = 16;

}  // namespace

TradeCardList::TradeCardList(Ui::View& parent, const std::string& name, Ui::Vec2 position, Ui::Vec2 size,
                             DeedCards& cards, const std::string& emptyNote, CardTapped onTap)
    : mCards(&cards), mOnTap(std::move(onTap)) {
    const Palette& palette = cards.Colours();
    Ui::View& frame = parent.Add<Ui::View>(name);
    frame.SetPosition(position);
    frame.SetSize(size);
    frame.SetFill(palette.mBoardFace);
    frame.SetCornerRadius(22);
    // One card a row, as large as the width allows: two side by side would be too small to read on a phone.
    const float cellWidth = (size.x - kGap * (kColumns + 1)) / kColumns;
    mScale = cellWidth / DeedCardView::kSize.x;
    mScroll = &frame.Add<Ui::ScrollArea>("scroll");
    mScroll->SetSize(size);
    mScroll->SetClipsChildren(true);
    mGrid = &mScroll->MakeContent<Ui::GridLayout>("cards");
    mGrid->SetColumns(kColumns);
    mGrid->SetCellSize(DeedCardView::kSize * mScale);
    mGrid->SetSpacing({kGap, kGap});

    mEmptyNote = &frame.Add<Ui::View>("emptyNote");
    mEmptyNote->SetSize({size.x - 40, 220});
    mEmptyNote->SetCornerRadius(20);
    mEmptyNote->SetFill(palette.mPanel.WithAlpha(0.12f));
    Ui::Label& note = mEmptyNote->Add<Ui::Label>("text", emptyNote);
    note.SetSize({size.x - 80, 200});
    note.SetFontSize(32);
    note.SetWrap(true);
    note.SetColor(palette.mText);
    mEmptyNote->SetShown(false);
}

// Rebuilds the list only when the tiles or their order differ, or a card has left its cell.
// Otherwise it returns early, which keeps the scroll position.
void TradeCardList::Load(const std::vector<Card*>& cards) {
    std::vector<int> tileIDs;
    tileIDs.reserve(cards.size());
    for (const Card* card : cards) {
        tileIDs.push_back(card->GetCardID());
    }
    const bool unchanged = tileIDs == mTiles && std::all_of(tileIDs.begin(), tileIDs.end(), [this](int tile) {
                               const DeedCardView* card = mCards->At(tile);
                               const Ui::View* cell = CellOf(tile);
                               return card != nullptr && cell != nullptr && card->IsIn(*cell);
                           });
    // An empty list equals an empty mTiles, so without the second test a first empty Load would
    // return before showing the note, which starts hidden.
    if (unchanged && !tileIDs.empty()) {
        return;
    }
    Clear();
    for (int tile : tileIDs) {
        DeedCardView* card = mCards->At(tile);
        if (card == nullptr) {
            continue;
        }
        Ui::View& cell = mGrid->Add<Ui::View>(std::to_string(tile));
        cell.SetSize(mGrid->CellSize());
        if (mOnTap) {
            cell.SetOnTap([this, tile] { mOnTap(tile); });
        }
        card->MoveTo(cell, mScale);
        // Only tiles that have a card are recorded, so mTiles matches the cells in the grid.
        mTiles.push_back(tile);
    }
    // Rounds up to whole rows: with two columns, three cards give (3 + 1) / 2 = 2.
    const int lines = (static_cast<int>(mTiles.size()) + kColumns - 1) / kColumns;
    const float height = lines * (mGrid->CellSize().y + kGap) + kGap;
    mGrid->SetSize({mScroll->Size().x, std::max(height, 1.0f)});
    mScroll->SetScrollFraction(0.0f);
    mScroll->SetShown(!mTiles.empty());
    mEmptyNote->SetShown(mTiles.empty());
}

void TradeCardList::Clear() {
    std::vector<Ui::View*> cells;
    // The pointers are copied first, because detaching cells while walking Children() would change
    // the list being walked.
    for (const auto& cell : mGrid->Children()) {
        cells.push_back(cell.get());
    }
    for (Ui::View* cell : cells) {
        // Relies on Load naming cells with the plain tile number; std::stoi throws on a name that
        // does not start with one.
        const int tile = std::stoi(cell->Name());
        // A card is hidden only if it is still here, so one now shown elsewhere stays there. It
        // must leave before its cell is detached, or it would go with it.
        if (DeedCardView* card = mCards->At(tile); card != nullptr && card->IsIn(*cell)) {
            mCards->Hide(*card);
        }
        cell->Detach();
    }
    mTiles.clear();
    mScroll->SetShown(false);
    mEmptyNote->SetShown(true);
}

// Works on the tiles of the last Load, in list order, and does nothing after Clear.
void TradeCardList::ShowMarks(const std::function<void(DeedCardView& card)>& mark) {
    for (int tile : mTiles) {
        if (DeedCardView* card = mCards->At(tile)) {
            mark(*card);
        }
    }
}

// Gives null for a tile without a cell, which makes Load rebuild.
const Ui::View* TradeCardList::CellOf(int tileID) const {
    for (const auto& cell : mGrid->Children()) {
        if (cell->Name() == std::to_string(tileID)) {
            return cell.get();
        }
    }
    return nullptr;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
