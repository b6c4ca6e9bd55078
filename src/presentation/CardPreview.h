#pragma once

#include <functional>
#include <optional>
#include <string>

#include "presentation/DeedCards.h"
#include "ui/Button.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// A tile's deed card shown large over the board. A tapped tile's preview has a backdrop and a close
// button; the preview that comes with a purchase offer has neither.
class CardPreview {
public:
    // `onClosed` runs when the person closes the preview.
    CardPreview(Ui::View& screen, Ui::Vec2 centre, DeedCards& cards, std::function<void()> onClosed);

    // Under the card, who owns the tile: a seat's name on its colour, or none for the bank's tiles.
    struct Owner {
        std::string mName;
        Ui::Color mColour;
    };
    void Show(int tileID, bool previewMode, const std::optional<Owner>& owner = std::nullopt);
    // Puts the previewed card back in the hidden holder.
    void Hide();
    bool IsShown() const { return mRoot->IsShown(); }
    // The previewed tile, -1 for none.
    int Shown() const;
    const Ui::View& Holder() const { return *mHolder; }
    const Ui::Button& CloseButton() const { return *mClose; }

private:
    DeedCards* mCards;
    Ui::View* mRoot;
    Ui::View* mBackdrop;
    Ui::View* mHolder;
    Ui::Button* mClose;
    Ui::View* mOwnerPill;
    Ui::Label* mOwnerName;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
