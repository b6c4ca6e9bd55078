/*
 * Builds the whole view tree of a board tile once and afterwards only shows, hides, fills and
 * places its parts. The constructor turns the root to the slot's rotation and gives the labels,
 * images and piece holders the opposite rotation, which cancels it. Refresh redraws from the
 * tile's appearance and lays out the upright frame anew, as the strip and the owner marker take
 * height from it. The dark overlay has two independent causes, the tile itself and an open offer,
 * kept in separate flags so that neither update undoes the other.
 */
#include "presentation/TileView.h"

#include <algorithm>
#include <string>

#include "rules/Tile.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

// Shares of a tile's height (the side towards the centre): the colour strip, the owner marker.
constexpr float kStripShare = 0.24f;
constexpr float kMarkerShare = 0.08f;
constexpr float kOverlayOpacity = 0.55f;

// The largest size up to `size` at which every word of the label fits its width.
float FittedSize(const Ui::Label& label, float size) {
    // Without a stage there are no font metrics, so the asked size stands.
    const Ui::Stage* stage = label.FindStage();
    const std::string& text = label.Text();
    if (stage == nullptr || text.empty()) {
        return size;
    }
    // Words are split at spaces only and measured at the full size. For "New York" the pieces are
    // 0 to 3 and 4 to 8; the missing last space is clamped to the text's end, and start then
    // becomes 9 and ends the loop.
    float widest = 0.0f;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find(' ', start), text.size());
        widest = std::max(widest, stage->Metrics().Advance(std::string_view(text).substr(start, end - start),
                                                           size, label.IsBold()));
        start = end + 1;
    }
    // Keeps 4% of the width free and takes a word's width as proportional to its size: in a label
    // 100 wide the room is 96, so a word 120 wide at size 20 brings the size down to 16.
    const float room = label.Size().x * 0.96f;
    return widest > room ? size * room / widest : size;
}

// The compare is exact, so slots must give a quarter turn as 90 or -90; 270 would count as
// unturned.
bool IsQuarterTurn(float degrees) {
    return degrees == 90.0f || degrees == -90.0f;
}

}  // namespace

std::string_view TilePictureName(int picture) {
    // The position in this table is the picture index, so the order matters: 0 is tile_chance, 7
    // is tile_go. An index outside the table yields an empty name.
    static constexpr std::string_view kNames[] = {
        "tile_chance", "tile_station", "tile_chest", "tile_tax_income", "tile_electric", "tile_tax_luxury",
        "tile_water",  "tile_go",      "tile_jail",  "tile_rest",       "tile_gotojail"};
    return picture >= 0 && picture < static_cast<int>(std::size(kNames)) ? kNames[picture]
                                                                         : std::string_view();
}

TileView::TileView(Ui::View& board, const TileSlot& slot, int tileID, const Palette& palette)
    : mPalette(&palette), mIsCorner(slot.mSide < 0) {
    const Vec2 size = slot.mSize;
    mRoot = &board.Add<Ui::View>(std::to_string(tileID));
    mRoot->SetPosition(slot.mCentre);
    mRoot->SetSize(size);
    mRoot->SetRotation(slot.mRotation);
    // The face changes only with the tile; the pieces standing on it stay out of its picture.
    Ui::View& face = mRoot->Add<Ui::View>("face");
    face.SetSize(size);
    face.SetFill(palette.mTileFace);
    face.SetOutline(palette.mTileEdge, 1.5f);
    face.SetCachedOver(palette.mBoardFace);

    const float strip = size.y * kStripShare;
    mStrip = &face.Add<Ui::View>("strip");
    mStrip->SetPosition({0, -size.y / 2 + strip / 2});
    mStrip->SetSize({size.x, strip});
    mStrip->SetShown(false);
    // Houses and the hotel stand on the strip, upright whichever way the tile is turned.
    const float house = std::min(strip * 0.9f, size.x / 4.4f);
    for (std::size_t k = 0; k < mHouses.size(); ++k) {
        Ui::Image& image = mStrip->Add<Ui::Image>("house" + std::to_string(k), "house");
        image.SetPosition({(static_cast<float>(k) - 1.5f) * size.x / 4.2f, 0});
        image.SetSize({house, house});
        image.SetRotation(-slot.mRotation);
        image.SetShown(false);
        mHouses[k] = &image;
    }
    mHotel = &mStrip->Add<Ui::Image>("hotel", "hotel");
    mHotel->SetSize({strip * 1.1f, strip * 1.1f});
    mHotel->SetRotation(-slot.mRotation);
    mHotel->SetShown(false);

    const float marker = size.y * kMarkerShare;
    mOwnerMarker = &face.Add<Ui::View>("owner");
    mOwnerMarker->SetPosition({0, size.y / 2 - marker / 2});
    mOwnerMarker->SetSize({size.x - 4, marker});
    mOwnerMarker->SetCornerRadius(marker / 2);
    mOwnerMarker->SetShown(false);

    // The labels and the picture live in a frame turned back upright.
    mUpright = &face.Add<Ui::View>("upright");
    mUpright->SetRotation(-slot.mRotation);
    mCaption = &mUpright->Add<Ui::Label>("caption");
    mName = &mUpright->Add<Ui::Label>("name");
    mPrice = &mUpright->Add<Ui::Label>("price");
    for (Ui::Label* label : {mCaption, mName, mPrice}) {
        label->SetColor(palette.mText);
        label->SetAlignment(Ui::HAlign::Center, Ui::VAlign::Middle);
        label->SetWrap(true);
    }
    mCaption->SetBold(true);
    mName->SetBold(true);
    mPicture = &mUpright->Add<Ui::Image>("picture");
    mPicture->SetPreserveAspect(true);

    mMortgage = &face.Add<Ui::Image>("mortgage", "mortgage");
    const float lock = std::min(size.x, size.y) * 0.55f;
    mMortgage->SetSize({lock, lock});
    mMortgage->SetRotation(-slot.mRotation);
    mMortgage->SetShown(false);

    mOverlay = &face.Add<Ui::View>("overlay");
    mOverlay->SetSize(size);
    mOverlay->SetFill(Ui::Color::Hex(0x000000).WithAlpha(kOverlayOpacity));
    mOverlay->SetShown(false);

    const float piece = std::min(size.x, size.y) * 0.4f;
    const bool quarter = IsQuarterTurn(slot.mRotation);
    mPieces = &mRoot->Add<Ui::GridLayout>("pieces");
    mVisitors = &mRoot->Add<Ui::GridLayout>("visitors");
    for (Ui::GridLayout* holder : {mPieces, mVisitors}) {
        holder->SetRotation(-slot.mRotation);
        // A holder turned back by a quarter has its width along the tile's height, so the sides
        // swap: an 80 by 120 tile needs a 120 by 80 holder.
        holder->SetSize(quarter ? Vec2{size.y, size.x} : size);
        holder->SetCellSize({piece, piece});
        holder->SetColumns(3);
    }
    if (slot.mSide >= 0) {
        // Side tiles keep pieces off the strip, whether or not it is shown. With a height of 100
        // the strip takes 24, so the holder gets 76 and moves down by 12, covering -26 to 50.
        mPieces->SetPosition({0, strip / 2});
        mPieces->SetSize(quarter ? Vec2{size.y - strip, size.x} : Vec2{size.x, size.y - strip});
    }
}

void TileView::SetOfferCover(bool covered) {
    mCoveredByOffer = covered;
    mOverlay->SetShown(mCoveredByTile || mCoveredByOffer);
}

void TileView::Refresh(const Tile& tile) {
    const TileAppearance& look = tile.Appearance();
    const Vec2 size = mRoot->Size();
    const bool strip = look.mTileColorShown;
    const float stripHeight = strip ? size.y * kStripShare : 0.0f;
    const float marker = look.mOwnerMarkerShown ? size.y * kMarkerShare : 0.0f;

    mStrip->SetShown(strip);
    if (strip) {
        mStrip->SetFill(mPalette->Group(tile.mGroup));
    }
    for (std::size_t k = 0; k < mHouses.size(); ++k) {
        // A hotel replaces the houses, even where their own flags are still set.
        mHouses[k]->SetShown(look.mHouseObjectShown[k] && !look.mHotelObjectShown);
    }
    mHotel->SetShown(look.mHotelObjectShown);
    mOwnerMarker->SetShown(look.mOwnerMarkerShown);
    if (look.mOwnerMarkerShown) {
        mOwnerMarker->SetFill(mPalette->Seat(static_cast<int>(look.mOwnerMarkerColour)));
    }
    mMortgage->SetShown(look.mMortgageIndicatorShown);
    // Only the tile's own flag changes here, so a refresh during an offer for another tile leaves
    // this one dark.
    mCoveredByTile = look.mOverlayShown;
    mOverlay->SetShown(mCoveredByTile || mCoveredByOffer);
    // Overrides the holder places set by the constructor. On a jail tile 100 wide the jailed get x
    // from -18 to 42 and the visitors -50 to -10.
    if (tile.mTileType == Game::TileTypes::Jail) {
        // The jailed stand in the cell, the visitors by its outer edges.
        mPieces->SetPosition({size.x * 0.12f, -size.y * 0.12f});
        mPieces->SetSize({size.x * 0.6f, size.y * 0.6f});
        mVisitors->SetPosition({-size.x * 0.3f, size.y * 0.3f});
        mVisitors->SetSize({size.x * 0.4f, size.y * 0.4f});
    }

    // The frame between the strip and the owner marker, turned upright.
    const float frameHeight = size.y - stripHeight - marker;
    mUpright->SetPosition({0, (stripHeight - marker) / 2});
    const bool quarter = IsQuarterTurn(mRoot->Rotation());
    const Vec2 frame = quarter ? Vec2{frameHeight, size.x} : Vec2{size.x, frameHeight};
    mUpright->SetSize(frame);

    const bool corner = mIsCorner;
    const bool picture = look.mPicture.has_value();
    mPicture->SetShown(picture);
    if (picture) {
        mPicture->SetPicture(std::string(TilePictureName(*look.mPicture)));
    }
    // One caption on top (the kind's, or the place name), the picture, the price below.
    const TileLabel& top = look.mTileName.mShown ? look.mTileName : look.mTileCityName;
    Ui::Label& topLabel = look.mTileName.mShown ? *mCaption : *mName;
    Ui::Label& unused = look.mTileName.mShown ? *mName : *mCaption;
    unused.SetShown(false);
    // The kind's caption wins by its flag alone: if it is flagged shown but has no text, the top
    // line stays hidden and the place name does not step in.
    topLabel.SetShown(top.mShown && !top.mText.empty());
    topLabel.SetText(top.mText);
    mPrice->SetShown(look.mTileValue.mShown && !look.mTileValue.mText.empty());
    mPrice->SetText(look.mTileValue.mText);

    const float unit = std::min(frame.x, frame.y);
    // Side tiles scale the text with their width but start from 11 at least: a width of 60 would
    // give 10.2 and gets 11, a width of 80 gives 13.6.
    const float text = corner ? size.y * 0.11f : std::max(11.0f, size.x * 0.17f);
    topLabel.SetFontSize(text);
    mPrice->SetFontSize(text * 0.92f);
    if (corner) {
        mPicture->SetSize({unit * 0.62f, unit * 0.62f});
        mPicture->SetPosition({0, -frame.y * 0.08f});
        topLabel.SetSize({frame.x * 0.95f, frame.y * 0.25f});
        topLabel.SetPosition({0, frame.y * 0.36f});
    } else if (picture) {
        // In shares of the frame's height the caption covers -0.48 to -0.20, the picture at most
        // -0.23 to 0.27, and the price 0.27 to 0.49. Enlarging one share pushes it into its
        // neighbour.
        topLabel.SetSize({frame.x * 0.95f, frame.y * 0.28f});
        topLabel.SetPosition({0, -frame.y * 0.34f});
        mPicture->SetSize({unit * 0.5f, unit * 0.5f});
        mPicture->SetPosition({0, frame.y * 0.02f});
        mPrice->SetSize({frame.x * 0.95f, frame.y * 0.22f});
        mPrice->SetPosition({0, frame.y * 0.38f});
    } else {
        // Without a picture the name takes the free room, -0.46 to 0.14, so a long one can wrap
        // over several lines; the price starts at 0.21.
        topLabel.SetSize({frame.x * 0.95f, frame.y * 0.6f});
        topLabel.SetPosition({0, -frame.y * 0.16f});
        mPrice->SetSize({frame.x * 0.95f, frame.y * 0.26f});
        mPrice->SetPosition({0, frame.y * 0.34f});
    }
    // Has to come after the text and the label's size are set, since FittedSize reads both. The
    // result may fall below the minimum of 11.
    topLabel.SetFontSize(FittedSize(topLabel, text));
    // An owned tile's text steps back so that the owner's marker stands out.
    for (Ui::Label* label : {mCaption, mName, mPrice}) {
        label->SetOpacity(look.mLabelOpacity);
    }
    mPicture->SetOpacity(look.mLabelOpacity);
}

void TileView::PlayEffect(TileEffect, Ui::Animator& animator, std::function<void()> onEnd) {
    // A short pop of the tile stands for every tile effect; the rules wait for its end.
    animator.ScaleTo(*mRoot, {1.15f, 1.15f}, 0.2, [this, &animator, onEnd = std::move(onEnd)]() mutable {
        animator.ScaleTo(*mRoot, {1.0f, 1.0f}, 0.3, std::move(onEnd), Ui::Easing::EaseOut);
    });
}

}  // namespace Qel::Kestrav::Vantora::Presentation
