/*
 * Keeps a tile's rule state and its appearance in step: each change updates the fields, then
 * Refresh reports the whole tile to the board view. Building and mortgaging change the rule state
 * at once and finish the appearance in a callback when the view's effect ends. Until then
 * mIsAnimating is set and OnClick ignores the tile. Player::LoadEligibleProperties uncovers tiles
 * through ToggleEligibility, which decides what can be clicked.
 */
#include "rules/Tile.h"

#include "rules/Card.h"
#include "rules/GameManager.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

void Tile::Refresh() const {
    // A tile without a game or a board view can still change state; it just reports nothing.
    if (mGame != nullptr && mGame->mPorts.mBoardView != nullptr) {
        mGame->mPorts.mBoardView->OnTileChanged(*this);
    }
}

void Tile::PlaySound(Sound sound) const {
    if (mGame != nullptr && mGame->mPorts.mAudio != nullptr) {
        mGame->mPorts.mAudio->Play(sound);
    }
}

// Changes the tile's side of ownership only. The card's owner has to follow, or BrokenLedgerRule
// reports a disagreement.
void Tile::MarkOwner(Game::Owner player) {
    PlaySound(Sound::BoughtSite);
    mTileOwner = player;
    mAppearance.mOwnerMarkerShown = true;
    mAppearance.mOwnerMarkerColour = player;
    Refresh();
}

void Tile::OnSiteBought(Game::Owner player) {
    MarkOwner(player);
    if (mCard != nullptr) {
        mCard->SetOwner(player);
    }
    if (mGame != nullptr && mGame->mPorts.mBoardView != nullptr) {
        mGame->mPorts.mBoardView->PlayTileEffect(*this, TileEffect::Purchase, {});
    }
}

// The caller sets the card's owner for stations and utilities.
void Tile::OnStationBought(Game::Owner player) {
    MarkOwner(player);
}
void Tile::OnUtilityBought(Game::Owner player) {
    MarkOwner(player);
}

void Tile::OnHouseBuilt(VFXComplete vfxComplete) {
    mIsAnimating = true;
    // The count before building doubles as the slot index: the third house has house = 2 and
    // leaves mHouses at 3.
    const int house = mHouses;
    ++mHouses;
    // Keeps the writes within slots 0 to 3.
    if (house < 4) {
        // The object appears for the effect, while the picture stays hidden until the effect has
        // ended.
        mAppearance.mHouseObjectShown[static_cast<std::size_t>(house)] = true;
        mAppearance.mHousePictureShown[static_cast<std::size_t>(house)] = false;
    }
    Refresh();
    // The slot is captured by value, because mHouses has already moved on when this runs.
    auto onEnd = [this, house, vfxComplete = std::move(vfxComplete)]() {
        PlaySound(Sound::BuildHouse);
        if (house < 4) {
            mAppearance.mHousePictureShown[static_cast<std::size_t>(house)] = true;
        }
        mIsAnimating = false;
        Refresh();
        // Signalled last, so whoever waits sees the tile finished and clickable again.
        Signal(vfxComplete);
    };
    mGame->mPorts.mBoardView->PlayTileEffect(*this, TileEffect::House, mGame->Guard(std::move(onEnd)));
}

void Tile::OnHotelBuilt(VFXComplete vfxComplete) {
    mIsAnimating = true;
    // mHouses is left alone: the hotel counts on top of the houses, and selling it brings them
    // back.
    mHasHotel = true;
    mAppearance.mHouseObjectShown.fill(false);
    mAppearance.mHotelObjectShown = true;
    mAppearance.mHotelPictureShown = false;
    Refresh();
    auto onEnd = [this, vfxComplete = std::move(vfxComplete)]() {
        PlaySound(Sound::BuildHouse);
        mAppearance.mHotelPictureShown = true;
        mIsAnimating = false;
        Refresh();
        Signal(vfxComplete);
    };
    mGame->mPorts.mBoardView->PlayTileEffect(*this, TileEffect::Hotel, mGame->Guard(std::move(onEnd)));
}

void Tile::OnHouseSold() {
    if (mHouses > 0) {
        // The highest slot goes first: with 3 houses slot 2 is hidden and 2 houses remain.
        mAppearance.mHouseObjectShown[static_cast<std::size_t>(mHouses - 1)] = false;
        --mHouses;
    } else {
        mAppearance.mHouseObjectShown[0] = false;
        mAppearance.mOwnerMarkerShown = true;
    }
    Refresh();
}

void Tile::OnHotelSold(int /*id*/) {
    mHasHotel = false;
    // All four houses reappear without a change to mHouses, which kept its count under the hotel.
    mAppearance.mHouseObjectShown.fill(true);
    mAppearance.mHousePictureShown.fill(true);
    mAppearance.mHotelObjectShown = false;
    Refresh();
}

void Tile::PutOnMortgage() {
    mIsAnimating = true;
    if (mCard != nullptr) {
        // The card counts as mortgaged at once, so rent and eligibility need not wait for the
        // effect; only the indicator does.
        mCard->SetCardState(Game::CardState::InMortgage);
    }
    Refresh();
    mGame->mPorts.mBoardView->PlayTileEffect(*this, TileEffect::Mortgage, mGame->Guard([this]() {
        PlaySound(Sound::MortgageProperty);
        mIsAnimating = false;
        mAppearance.mMortgageIndicatorShown = true;
        Refresh();
    }));
}

void Tile::PaidOffMortgage() {
    PlaySound(Sound::Success);
    mAppearance.mMortgageIndicatorShown = false;
    if (mCard != nullptr) {
        mCard->SetCardState(Game::CardState::InPlay);
    }
    Refresh();
}

// True covers the tile and false uncovers it. In Build and Sell an uncovered tile also shows the
// icon for that mode, if the tile has one.
void Tile::ToggleEligibility(bool flag) {
    mAppearance.mOverlayShown = flag;
    TileBuildIcon& build = mAppearance.mConstructionObject;
    TileBuildIcon& demolish = mAppearance.mDestructionObject;
    switch (mGame->GetIngameMode()) {
        case Game::IngameMode::Build:
            if (build.mExists) {
                build.mShown = !flag;
                // With four houses standing, the next building is the hotel.
                build.mShowsHotel = mHouses == 4;
            }
            break;
        case Game::IngameMode::Sell:
            if (demolish.mExists) {
                demolish.mShown = !flag;
                demolish.mShowsHotel = mHasHotel;
            }
            break;
        case Game::IngameMode::None:
            // Here the flag works the other way round for the icons: false hides both.
            build.mShown = build.mExists && flag;
            demolish.mShown = demolish.mExists && flag;
            break;
        // Other modes, such as Mortgage and Redeem, change only the overlay.
        default:
            break;
    }
    Refresh();
}

void Tile::DimTileText() {
    // Tiles of the bank keep their current label opacity.
    if (mTileOwner == Game::Owner::Banker) {
        return;
    }
    mAppearance.mLabelOpacity = VantoraConstants::Skin == VantoraConstants::Skins::Vantora
                                    ? kDimTileTextValueVantora
                                    : mDimTileTextValue;
    Refresh();
}

void Tile::ResetTileText() {
    mAppearance.mLabelOpacity = 1.0f;
    Refresh();
}

void Tile::OnClick() {
    // A covered tile is not eligible in the current mode, and an animating one has not finished
    // its last change.
    if (!mAppearance.mOverlayShown && !mIsAnimating) {
        mGame->OnTileClick(*this);
    }
}

void Tile::ReturnToBank() {
    mHouses = 0;
    mHasHotel = false;
    mTileOwner = Game::Owner::Banker;
    if (mCard != nullptr) {
        // Lifts a mortgage too, so the next buyer gets the card in play. The card's owner is left
        // to the caller, as Player::OnBankrupt does.
        mCard->SetCardState(Game::CardState::InPlay);
    }
    mAppearance.mHouseObjectShown.fill(false);
    mAppearance.mHotelObjectShown = false;
    mAppearance.mOwnerMarkerShown = false;
    mAppearance.mMortgageIndicatorShown = false;
    mAppearance.mLabelOpacity = 1.0f;
    Refresh();
}

}  // namespace Qel::Kestrav::Vantora
