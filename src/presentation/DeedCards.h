#pragma once

#include <memory>
#include <vector>

#include "presentation/DeedCardView.h"
#include "presentation/Palette.h"
#include "rules/VantoraConstants.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Card;
class GameManager;
}  // namespace Qel::Kestrav::Vantora

namespace Qel::Kestrav::Vantora::Presentation {

// The deed card views of a game, one per tile that has a card, and the hidden holder that keeps those
// not on display. The scales of the holders are the skin's.
class DeedCards {
public:
    explicit DeedCards(const Palette& palette, VantoraConstants::Skins skin);

    static float PreviewScale(VantoraConstants::Skins skin);
    static float ForSaleScale(VantoraConstants::Skins skin);
    static float CardListScale(VantoraConstants::Skins skin);
    static float JailCardListScale(VantoraConstants::Skins skin);

    // Makes the card views of the game's tiles; once per game.
    void Build(const GameManager& game);
    bool IsBuilt() const { return !mCards.empty(); }
    // None where the tile has no card.
    DeedCardView* At(int tileID) const;
    void Refresh(const Card& card);
    // Back to the hidden holder.
    void Hide(DeedCardView& card);
    // Every card `holder` holds goes back to the hidden holder.
    void HideAllIn(Ui::View& holder);
    Ui::View& Hidden() const { return *mHidden; }
    ~DeedCards();
    DeedCards(const DeedCards&) = delete;
    DeedCards& operator=(const DeedCards&) = delete;
    VantoraConstants::Skins Skin() const { return mSkin; }
    const Palette& Colours() const { return *mPalette; }

private:
    const Palette* mPalette;
    VantoraConstants::Skins mSkin;
    // Off the stage, so that the cards not on display cost no frame anything.
    std::unique_ptr<Ui::View> mHidden;
    std::vector<std::unique_ptr<DeedCardView>> mCards;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
