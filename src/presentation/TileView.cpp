#include "presentation/TileView.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "rules/Tile.h"
#include "ui/Stage.h"

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

using Ui::Vec2;

// Shares of a tile's height (the side towards the centre): the colour strip, and the text, which at the
// board's size on a 360 by 640 phone stays above 9 pixels.
constexpr float kStripShare = 0.27f;
constexpr float kTextShare = 0.205f;
constexpr float kLineShare = 1.3f;
constexpr float kPadShare = 0.035f;
constexpr float kOverlayOpacity = 0.55f;

float WordWidth(const Ui::Stage& stage, std::string_view word, float size) {
    return stage.Metrics().Advance(word, size, true);
}

// A tile's name as it fits `lines` lines of `room` width at `size`: words share a line while they fit, a word
// too wide for a line is cut short with a full stop, and words past the last line are left off (the deed
// card has the whole name).
std::string Abbreviated(const Ui::Stage& stage, const std::string& name, float room, float size, int lines) {
    std::vector<std::string> kept;
    for (std::size_t start = 0; start < name.size();) {
        const std::size_t end = std::min(name.find(' ', start), name.size());
        std::string word = name.substr(start, end - start);
        start = end + 1;
        if (word.empty()) {
            continue;
        }
        if (!kept.empty() && WordWidth(stage, kept.back() + " " + word, size) <= room) {
            kept.back() += " " + word;
            continue;
        }
        if (static_cast<int>(kept.size()) == lines) {
            break;
        }
        if (WordWidth(stage, word, size) > room) {
            while (word.size() > 1 && WordWidth(stage, word + ".", size) > room) {
                word.pop_back();
            }
            word += '.';
        }
        kept.push_back(std::move(word));
    }
    std::string text;
    for (const std::string& line : kept) {
        text += (text.empty() ? "" : "\n") + line;
    }
    return text;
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
    // Houses read as one house and their number, the hotel as its own bigger mark: four tiny houses side by
    // side cannot be counted at a glance on a phone. Both stand upright whichever way the tile is turned.
    Ui::View& buildings = mStrip->Add<Ui::View>("buildings");
    buildings.SetRotation(-slot.mRotation);
    buildings.SetSize(IsQuarterTurn(slot.mRotation) ? Vec2{strip, size.x} : Vec2{size.x, strip});
    const float house = strip * 0.8f;
    mHouse = &buildings.Add<Ui::Image>("house", "house");
    mHouse->SetSize({house, house});
    mHouse->SetShown(false);
    mHouseCount = &buildings.Add<Ui::Label>("houseCount");
    mHouseCount->SetSize({house, strip});
    mHouseCount->SetFontSize(size.y * kTextShare);
    mHouseCount->SetBold(true);
    mHouseCount->SetShown(false);
    mHotel = &buildings.Add<Ui::Image>("hotel", "hotel");
    mHotel->SetSize({strip * 0.95f, strip * 0.95f});
    mHotel->SetShown(false);

    // The labels and the picture live in a frame turned back upright.
    mUpright = &face.Add<Ui::View>("upright");
    mUpright->SetRotation(-slot.mRotation);
    mCaption = &mUpright->Add<Ui::Label>("caption");
    mName = &mUpright->Add<Ui::Label>("name");
    // An owned tile carries its owner's colour as a band behind its price.
    mOwnerMarker = &mUpright->Add<Ui::View>("owner");
    mOwnerMarker->SetShown(false);
    mPrice = &mUpright->Add<Ui::Label>("price");
    for (Ui::Label* label : {mCaption, mName, mPrice}) {
        label->SetColor(palette.mText);
        label->SetAlignment(Ui::HAlign::Center, Ui::VAlign::Middle);
        label->SetBold(true);
    }
    mPicture = &mUpright->Add<Ui::Image>("picture");
    mPicture->SetPreserveAspect(true);

    mMortgage = &face.Add<Ui::Image>("mortgage", "mortgage");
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
        holder->SetSize(quarter ? Vec2{size.y, size.x} : size);
        holder->SetCellSize({piece, piece});
        holder->SetColumns(3);
    }
    if (slot.mSide >= 0) {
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

    mStrip->SetShown(strip);
    const Ui::Color group = mPalette->Group(tile.mGroup);
    if (strip) {
        mStrip->SetFill(group);
    }
    const auto houses =
        static_cast<int>(std::count(look.mHouseObjectShown.begin(), look.mHouseObjectShown.end(), true));
    const bool hotel = look.mHotelObjectShown;
    const Ui::Color onGroup = Palette::TextOn(group);
    mHotel->SetShown(hotel);
    mHotel->SetTint(onGroup);
    mHouse->SetShown(houses > 0 && !hotel);
    mHouse->SetTint(onGroup);
    // The house and its number side by side along the strip, which runs up the screen on the board's sides.
    const Vec2 along = IsQuarterTurn(mRoot->Rotation()) ? Vec2{0, 1} : Vec2{1, 0};
    const float step = mHouse->Size().x * 0.55f;
    mHouse->SetPosition(houses > 1 ? along * -step : Vec2{});
    mHouseCount->SetShown(houses > 1 && !hotel);
    mHouseCount->SetText(std::to_string(houses));
    mHouseCount->SetColor(onGroup);
    mHouseCount->SetPosition(along * step);
    // The mortgage mark takes the place of the buildings, which a mortgaged tile cannot have, or of the
    // picture, so that it never hides the name or the price.
    mMortgage->SetShown(look.mMortgageIndicatorShown);
    const float lock = size.y * kStripShare * 0.95f;
    mMortgage->SetSize({lock, lock});
    mCoveredByTile = look.mOverlayShown;
    mOverlay->SetShown(mCoveredByTile || mCoveredByOffer);
    if (tile.mTileType == Game::TileTypes::Jail) {
        // The jailed stand in the cell, the visitors by its outer edges.
        mPieces->SetPosition({size.x * 0.12f, -size.y * 0.12f});
        mPieces->SetSize({size.x * 0.6f, size.y * 0.6f});
        mVisitors->SetPosition({-size.x * 0.3f, size.y * 0.3f});
        mVisitors->SetSize({size.x * 0.4f, size.y * 0.4f});
    }

    // The frame under the strip, turned upright.
    const float frameHeight = size.y - stripHeight;
    mUpright->SetPosition({0, stripHeight / 2});
    const bool quarter = IsQuarterTurn(mRoot->Rotation());
    const Vec2 frame = quarter ? Vec2{frameHeight, size.x} : Vec2{size.x, frameHeight};
    mUpright->SetSize(frame);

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
    const bool price = look.mTileValue.mShown && !look.mTileValue.mText.empty();
    mPrice->SetShown(price);

    const float text = size.y * kTextShare;
    const float line = text * kLineShare;
    // Clear of the tile's edges, so that no line runs into the outline.
    const float pad = size.y * kPadShare;
    const Vec2 inner = {frame.x - 2 * pad, frame.y - 2 * pad};
    topLabel.SetFontSize(text);
    mPrice->SetFontSize(text);
    // A price too wide for the tile ("PAY 200") keeps its amount, its last word.
    const std::string& value = look.mTileValue.mText;
    const Ui::Stage* stage = mPrice->FindStage();
    const bool cut = stage != nullptr && WordWidth(*stage, value, text) > inner.x;
    mPrice->SetText(cut ? value.substr(value.rfind(' ') + 1) : value);
    mPrice->SetSize({inner.x, line});
    mPrice->SetPosition({0, inner.y / 2 - line / 2});
    const float nameBottom = price ? inner.y / 2 - line : inner.y / 2;
    int lines = 1;
    if (mIsCorner) {
        lines = 2;
        topLabel.SetSize({inner.x, line * 2});
        topLabel.SetPosition({0, inner.y / 2 - line});
        mPicture->SetSize({inner.x * 0.7f, inner.y - line * 2});
        mPicture->SetPosition({0, -line});
    } else if (picture) {
        // The picture says the tile's kind: on a phone there is no room for both it and a caption.
        const float left = nameBottom + inner.y / 2;
        mPicture->SetSize({inner.x * 0.85f, left * 0.92f});
        mPicture->SetPosition({0, nameBottom - left / 2});
    } else {
        lines = std::max(1, static_cast<int>((nameBottom + inner.y / 2) / line));
        topLabel.SetSize({inner.x, nameBottom + inner.y / 2});
        topLabel.SetPosition({0, (nameBottom - inner.y / 2) / 2});
    }
    if (!strip) {
        // From the upright frame to the face, which is turned by the tile's rotation.
        const float turn = -mRoot->Rotation() * std::numbers::pi_v<float> / 180.0f;
        const Vec2 at = mPicture->Position();
        mMortgage->SetPosition({at.x * std::cos(turn) - at.y * std::sin(turn) + mUpright->Position().x,
                                at.x * std::sin(turn) + at.y * std::cos(turn) + mUpright->Position().y});
    } else {
        mMortgage->SetPosition(mStrip->Position());
    }
    topLabel.SetText(stage != nullptr ? Abbreviated(*stage, top.mText, inner.x, text, lines) : top.mText);
    topLabel.SetShown(top.mShown && !top.mText.empty() && (mIsCorner || !picture));

    // Ownership reads from the owner's colour, never from faded text.
    mOwnerMarker->SetShown(look.mOwnerMarkerShown);
    if (look.mOwnerMarkerShown) {
        const Ui::Color owner = mPalette->Seat(static_cast<int>(look.mOwnerMarkerColour));
        mOwnerMarker->SetFill(owner);
        // Across the whole tile inside its outline: a price can be as wide as the tile.
        mOwnerMarker->SetSize({frame.x - 4, line});
        mOwnerMarker->SetCornerRadius(pad / 2);
        mOwnerMarker->SetPosition(mPrice->Position());
        mPrice->SetColor(Palette::TextOn(owner));
    } else {
        mPrice->SetColor(mPalette->mText);
    }
}

void TileView::PlayEffect(TileEffect, Ui::Animator& animator, std::function<void()> onEnd) {
    // A short pop of the tile stands for every tile effect; the rules wait for its end.
    animator.ScaleTo(*mRoot, {1.15f, 1.15f}, 0.2, [this, &animator, onEnd = std::move(onEnd)]() mutable {
        animator.ScaleTo(*mRoot, {1.0f, 1.0f}, 0.3, std::move(onEnd), Ui::Easing::EaseOut);
    });
}

}  // namespace Qel::Kestrav::Vantora::Presentation
