/*
 * Drives single tiles of a two-seat game directly, without playing turns, and checks the rule
 * state, the drawn appearance, and the sounds and effects the view recorded. Building and
 * mortgaging change the rule state at once but show their final picture only when a scheduled
 * effect ends. The tests therefore look straight after the call and again after
 * mScheduler.RunUntilIdle(). Cards and tiles keep separate state, so several tests check both
 * sides of one change.
 */
#include <gtest/gtest.h>

#include "support/GameFixture.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

class TileTest : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        LoadShipped();
        SeatPlayers(2);
    }
    // Counts over everything played so far in the test, so expected numbers add up: one city, one
    // station and one utility purchase give 3, not 1.
    int SoundCount(Sound sound) const {
        return static_cast<int>(std::count(mView.SoundsPlayed().begin(), mView.SoundsPlayed().end(), sound));
    }
};

TEST_F(TileTest, BuyingMarksTheOwnerAndOnlyACitySetsItsCard) {
    TileAt(1).OnSiteBought(Game::Owner::Player2);
    EXPECT_EQ(TileAt(1).mTileOwner, Game::Owner::Player2);
    EXPECT_EQ(CardAt(1).GetOwner(), Game::Owner::Player2);
    EXPECT_TRUE(TileAt(1).Appearance().mOwnerMarkerShown);
    EXPECT_EQ(TileAt(1).Appearance().mOwnerMarkerColour, Game::Owner::Player2);
    EXPECT_EQ(SoundCount(Sound::BoughtSite), 1);
    ASSERT_EQ(mView.EffectsPlayed().size(), 1u);
    EXPECT_EQ(mView.EffectsPlayed()[0], std::make_pair(1, TileEffect::Purchase));

    // Stations and utilities set the tile's owner and play the sound, but their cards stay with
    // the Banker and no purchase effect is added.
    TileAt(5).OnStationBought(Game::Owner::Player1);
    TileAt(12).OnUtilityBought(Game::Owner::Player1);
    EXPECT_EQ(TileAt(5).mTileOwner, Game::Owner::Player1);
    EXPECT_EQ(CardAt(5).GetOwner(), Game::Owner::Banker);
    EXPECT_EQ(CardAt(12).GetOwner(), Game::Owner::Banker);
    EXPECT_EQ(mView.EffectsPlayed().size(), 1u);
    EXPECT_EQ(SoundCount(Sound::BoughtSite), 3);
}

TEST_F(TileTest, AHouseCountsAtOnceAndAppearsWhenItsEffectEnds) {
    int completions = 0;
    Tile& tile = TileAt(6);
    // The callback holds a reference to the local counter, so the effect has to finish before this
    // test returns; RunUntilIdle brings that about.
    tile.OnHouseBuilt([&] { ++completions; });
    EXPECT_EQ(tile.mHouses, 1);
    EXPECT_TRUE(tile.mIsAnimating);
    EXPECT_TRUE(tile.Appearance().mHouseObjectShown[0]);
    EXPECT_FALSE(tile.Appearance().mHousePictureShown[0]);
    EXPECT_EQ(completions, 0);

    mScheduler.RunUntilIdle();
    EXPECT_FALSE(tile.mIsAnimating);
    EXPECT_TRUE(tile.Appearance().mHousePictureShown[0]);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(SoundCount(Sound::BuildHouse), 1);

    tile.OnHouseBuilt({});  // an empty completion is skipped
    mScheduler.RunUntilIdle();
    EXPECT_EQ(tile.mHouses, 2);
    EXPECT_TRUE(tile.Appearance().mHousePictureShown[1]);
}

TEST_F(TileTest, AHotelKeepsFourHousesAndSellingItLeavesThem) {
    Tile& tile = TileAt(8);
    // Written directly, so no house has been drawn. The fourth house object seen at the end of the
    // test is therefore put there by OnHotelSold.
    tile.mHouses = 4;
    int completions = 0;
    tile.OnHotelBuilt([&] { ++completions; });
    EXPECT_EQ(tile.mHouses, 4);
    EXPECT_TRUE(tile.mHasHotel);
    // The hotel is what blocks building: with the same four houses and no hotel, the tile is
    // eligible again after the sale below.
    EXPECT_TRUE(tile.IsNotEligibleForBuild());
    EXPECT_TRUE(tile.Appearance().mHotelObjectShown);
    EXPECT_FALSE(tile.Appearance().mHotelPictureShown);
    EXPECT_FALSE(tile.Appearance().mHouseObjectShown[3]);
    mScheduler.RunUntilIdle();
    EXPECT_TRUE(tile.Appearance().mHotelPictureShown);
    EXPECT_EQ(completions, 1);

    tile.OnHotelSold(8);
    EXPECT_FALSE(tile.mHasHotel);
    EXPECT_EQ(tile.mHouses, 4);
    EXPECT_FALSE(tile.IsNotEligibleForBuild());
    EXPECT_FALSE(tile.Appearance().mHotelObjectShown);
    EXPECT_TRUE(tile.Appearance().mHouseObjectShown[3]);
}

TEST_F(TileTest, SellingHousesRemovesTheTopOneAndABareTileShowsItsOwner) {
    Tile& tile = TileAt(9);
    // Both builds are started before either effect has ended, and both count, which is why one
    // sale leaves 1.
    tile.OnHouseBuilt({});
    tile.OnHouseBuilt({});
    mScheduler.RunUntilIdle();
    tile.OnHouseSold();
    EXPECT_EQ(tile.mHouses, 1);
    EXPECT_FALSE(tile.Appearance().mHouseObjectShown[1]);
    EXPECT_TRUE(tile.Appearance().mHouseObjectShown[0]);
    tile.OnHouseSold();
    EXPECT_EQ(tile.mHouses, 0);
    // Selling from an empty tile leaves the count at 0 rather than going to -1.
    tile.OnHouseSold();
    EXPECT_EQ(tile.mHouses, 0);
    EXPECT_TRUE(tile.Appearance().mOwnerMarkerShown);
}

TEST_F(TileTest, MortgagingShowsTheIndicatorAfterTheEffectAndRedeemingClearsIt) {
    Give(0, 3);
    Tile& tile = TileAt(3);
    tile.PutOnMortgage();
    EXPECT_TRUE(CardAt(3).IsCardInMortgage());
    EXPECT_TRUE(CardAt(3).IsMortgageIndicatorShown());
    EXPECT_TRUE(tile.mIsAnimating);
    EXPECT_FALSE(tile.Appearance().mMortgageIndicatorShown);
    mScheduler.RunUntilIdle();
    EXPECT_TRUE(tile.Appearance().mMortgageIndicatorShown);
    EXPECT_FALSE(tile.mIsAnimating);
    EXPECT_EQ(SoundCount(Sound::MortgageProperty), 1);

    tile.PaidOffMortgage();
    EXPECT_TRUE(CardAt(3).IsCardInPlay());
    EXPECT_FALSE(tile.Appearance().mMortgageIndicatorShown);
    EXPECT_EQ(SoundCount(Sound::Success), 1);
}

TEST_F(TileTest, CoveringShowsTheIconOfTheNextStepInBuildAndSellModes) {
    Tile& city = TileAt(1);
    Manager().SetIngameMode(Game::IngameMode::Build);
    // Passing false leaves the tile uncovered and shows the icon of the next step: a house at 0
    // houses, a hotel at 4. Passing true shows the overlay and hides the icon.
    city.ToggleEligibility(false);
    EXPECT_FALSE(city.Appearance().mOverlayShown);
    EXPECT_TRUE(city.Appearance().mConstructionObject.mShown);
    EXPECT_FALSE(city.Appearance().mConstructionObject.mShowsHotel);
    city.mHouses = 4;
    city.ToggleEligibility(false);
    EXPECT_TRUE(city.Appearance().mConstructionObject.mShowsHotel);
    city.ToggleEligibility(true);
    EXPECT_TRUE(city.Appearance().mOverlayShown);
    EXPECT_FALSE(city.Appearance().mConstructionObject.mShown);

    Manager().SetIngameMode(Game::IngameMode::Sell);
    city.mHasHotel = true;
    city.ToggleEligibility(false);
    EXPECT_TRUE(city.Appearance().mDestructionObject.mShown);
    EXPECT_TRUE(city.Appearance().mDestructionObject.mShowsHotel);

    Manager().SetIngameMode(Game::IngameMode::None);
    GetBoard().ToggleTilesEligibility(false);
    EXPECT_FALSE(city.Appearance().mConstructionObject.mShown);
    EXPECT_FALSE(city.Appearance().mDestructionObject.mShown);
    EXPECT_FALSE(mView.IsExtraBoardOverlayShown());
    // Tiles without icons never show one.
    Manager().SetIngameMode(Game::IngameMode::Build);
    TileAt(5).ToggleEligibility(false);
    EXPECT_FALSE(TileAt(5).Appearance().mConstructionObject.mShown);
    GetBoard().ToggleTilesEligibility(true);
    EXPECT_TRUE(mView.IsExtraBoardOverlayShown());
}

TEST_F(TileTest, OwnedTilesDimTheirTextBySkin) {
    TileAt(1).DimTileText();
    EXPECT_FLOAT_EQ(TileAt(1).Appearance().mLabelOpacity, 1.0f);  // unowned
    Give(0, 1);
    TileAt(1).DimTileText();
    EXPECT_FLOAT_EQ(TileAt(1).Appearance().mLabelOpacity, 0.3f);
    // Opacity depends on the skin in force when DimTileText runs: the same owned tile goes from
    // 0.3 to 0.6.
    VantoraConstants::Start(VantoraConstants::Skins::Vantora);
    TileAt(1).DimTileText();
    EXPECT_FLOAT_EQ(TileAt(1).Appearance().mLabelOpacity, 0.6f);
    TileAt(1).ResetTileText();
    EXPECT_FLOAT_EQ(TileAt(1).Appearance().mLabelOpacity, 1.0f);
}

TEST_F(TileTest, GroupQueriesOfCardsLookAtTheOwnersPartOfTheGroup) {
    Give(0, 6);
    Give(0, 8);
    Give(0, 5);
    EXPECT_TRUE(CardAt(6).IsTradable());
    // Answers true while the owner's cards in the group carry no buildings and false once one
    // does, so it moves together with IsTradable here.
    EXPECT_TRUE(CardAt(6).DoGroupCardsHaveHouses());
    // Card 6 is still bare, but one house on 8, held by the same seat, blocks its trade. Station 5
    // is in another group and is unaffected.
    SetBuildings(8, 1);
    EXPECT_FALSE(CardAt(6).IsTradable());
    EXPECT_FALSE(CardAt(6).DoGroupCardsHaveHouses());
    EXPECT_TRUE(CardAt(5).IsTradable());
    EXPECT_TRUE(CardAt(5).DoGroupCardsHaveHouses());
    // Another owner's buildings in the same group do not count.
    Give(1, 9);
    EXPECT_TRUE(CardAt(9).IsTradable());
    EXPECT_TRUE(CardAt(8).HasHouses());
    EXPECT_FALSE(CardAt(8).HasHotel());
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
