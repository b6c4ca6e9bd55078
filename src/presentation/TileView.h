#pragma once

#include <functional>

#include "ports/BoardView.h"
#include "presentation/BoardLayout.h"
#include "presentation/Palette.h"
#include "ui/Animator.h"
#include "ui/GridLayout.h"
#include "ui/Image.h"
#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora {
class Tile;
}

namespace Qel::Kestrav::Vantora::Presentation {

// The picture drawn for a special tile, by the tile's picture index.
std::string_view TilePictureName(int picture);

// The view of one tile: turned to face the board's centre, with its labels, picture, markers and piece
// holders turned back upright. It draws what the tile's appearance says.
class TileView {
public:
    TileView(Ui::View& board, const TileSlot& slot, int tileID, const Palette& palette);

    void Refresh(const Tile& tile);
    void PlayEffect(TileEffect effect, Ui::Animator& animator, std::function<void()> onEnd);
    // Covered while a purchase offer is open for another tile, over whatever the tile itself shows.
    void SetOfferCover(bool covered);

    Ui::View& Root() const { return *mRoot; }
    // Pieces standing on the tile (on the jail tile: the jailed ones) and the jail's visitors.
    Ui::GridLayout& Pieces() const { return *mPieces; }
    Ui::GridLayout& Visitors() const { return *mVisitors; }

private:
    const Palette* mPalette;
    bool mIsCorner;
    Ui::View* mRoot;
    Ui::View* mStrip;
    Ui::View* mOwnerMarker;
    Ui::View* mOverlay;
    Ui::View* mUpright;
    Ui::Label* mName;
    Ui::Label* mCaption;
    Ui::Label* mPrice;
    Ui::Image* mPicture;
    Ui::Image* mMortgage;
    Ui::Image* mHouse;
    Ui::Label* mHouseCount;
    Ui::Image* mHotel;
    Ui::GridLayout* mPieces;
    Ui::GridLayout* mVisitors;
    bool mCoveredByTile = false;
    bool mCoveredByOffer = false;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
