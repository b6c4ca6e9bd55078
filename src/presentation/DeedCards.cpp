#include "presentation/DeedCards.h"

#include "rules/Board.h"
#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/Tile.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

bool IsVantora(VantoraConstants::Skins skin) {
    return skin == VantoraConstants::Skins::Vantora;
}

}  // namespace

DeedCards::DeedCards(const Palette& palette, VantoraConstants::Skins skin)
    : mPalette(&palette), mSkin(skin), mHidden(std::make_unique<Ui::View>("hiddenCards")) {
    mHidden->SetShown(false);
}

// The hidden cards go with the hidden holder; those on display belong to the stage's tree.
DeedCards::~DeedCards() = default;

float DeedCards::PreviewScale(VantoraConstants::Skins skin) {
    return IsVantora(skin) ? 2.5f : 2.0f;
}

// The warm skin's offer shows the card a little larger than it once did, so that its smallest lines stay
// above 9 pixels on a phone.
float DeedCards::ForSaleScale(VantoraConstants::Skins skin) {
    return IsVantora(skin) ? 2.35f : 2.0f;
}

float DeedCards::CardListScale(VantoraConstants::Skins skin) {
    return IsVantora(skin) ? 2.3f : 2.0f;
}

float DeedCards::JailCardListScale(VantoraConstants::Skins skin) {
    return IsVantora(skin) ? 2.0f : 1.6f;
}

// The index in mCards is the tile id, so a tile without a card still takes a slot, filled with
// null. Skipping it would shift the ids behind it: with no card on tile 0, tile 1 would land at
// index 0.
void DeedCards::Build(const GameManager& game) {
    mCards.clear();
    for (int id = 0; id < game.NumberOfTiles(); ++id) {
        const Tile* tile = game.mBoard->TileAt(id);
        if (tile == nullptr || tile->mCard == nullptr) {
            mCards.push_back(nullptr);
            continue;
        }
        const Property& property = game.GetProperty(id);
        // Only a city takes its group's colour; other properties get white.
        const Ui::Color colour = property.mType == Game::TileTypes::City ? mPalette->Group(property.mGroup)
                                                                         : Ui::Color::Hex(0xFFFFFF);
        const DeedCardFace face = DeedCardView::FaceOf(property, mSkin, tile->Appearance().mTileValue.mText);
        auto view = std::make_unique<DeedCardView>(*mHidden, face, id, colour, *mPalette);
        view->Refresh(*tile->mCard);
        mCards.push_back(std::move(view));
    }
}

// Gives null for a negative id, an id past the list and a tile without a card, so callers test the
// result as Refresh does.
DeedCardView* DeedCards::At(int tileID) const {
    if (tileID < 0 || static_cast<std::size_t>(tileID) >= mCards.size()) {
        return nullptr;
    }
    return mCards[static_cast<std::size_t>(tileID)].get();
}

void DeedCards::Refresh(const Card& card) {
    // Chance and Community Chest cards share the class but have no property.
    if (card.mProperty == nullptr) {
        return;
    }
    if (DeedCardView* view = At(card.GetCardID())) {
        view->Refresh(card);
    }
}

void DeedCards::Hide(DeedCardView& card) {
    card.MoveTo(*mHidden, 1.0f);
}

void DeedCards::HideAllIn(Ui::View& holder) {
    // Collected first: moving a view changes the holder's list of children.
    std::vector<Ui::View*> held;
    for (const auto& child : holder.Children()) {
        held.push_back(child.get());
    }
    for (Ui::View* view : held) {
        view->SetParent(*mHidden);
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
