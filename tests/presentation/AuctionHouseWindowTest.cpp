#include <gtest/gtest.h>

#include "ShownGame.h"
#include "dealings/AuctionHouse.h"
#include "rules/BoardScreen.h"
#include "rules/GameManager.h"
#include "support/GameFixture.h"
#include "ui/TapView.h"
#include "ui/TextMetrics.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

// The person of a single-player game sends a property to auction and bids and folds with the drawn window.
class AuctionHouseWindowTest : public ::testing::Test {
public:
    AuctionHouseWindowTest() {
        mScheduler.SetFrameSeconds(1.0 / 60.0);
        EXPECT_TRUE(mGame.Launch().IsOk());
        mScheduler.RunUntilIdle(8);
    }
    GameManager& Game() { return mGame.Game(); }
    Presentation::AuctionHouseWindow& Window() { return mGame.Presenter().Auction(); }
    // The person rolls until a move offers the bank's property, then sends it to auction.
    void AuctionAnOffer() {
        for (int turn = 0; turn < 40 && !Game().mIsPurchaseOffered; ++turn) {
            if (Game().IsLocalPlayerTurn() && Game().mScreen->IsDiceControlShown()) {
                Game().PlayRoll(1, 2);
            } else if (Game().IsLocalPlayerTurn() && Game().mIsMoveComplete) {
                Game().EndTurn(false);
            }
            mScheduler.RunUntilIdle(10);
        }
        ASSERT_TRUE(Game().mIsPurchaseOffered);
        Game().AuctionSite();
        mScheduler.RunUntilIdle(0.5);
        ASSERT_TRUE(Window().IsOpen());
    }

    QuietDebugLog mQuiet;
    Platform::Scheduler mScheduler;
    Platform::Resources mResources{ShippedDataDir()};
    Ui::ApproximateMetrics mMetrics;
    App::ShownGame mGame{mResources, mScheduler, mMetrics, 540, 960, 11, App::PlayMode::Single};
};

TEST_F(AuctionHouseWindowTest, TheBidAndFoldControlsSendThePersonsCalls) {
    AuctionAnOffer();
    // The auctioned tile's deed card stands in the window while it is auctioned.
    EXPECT_EQ(Window().CardHolder().Children().size(), 1u);
    ASSERT_EQ(Game().mAuctionHouse->mCurrentBidSessionID, 0);
    ASSERT_TRUE(Window().BidButton().IsUsable());
    Ui::TapView(mGame.Screen(), Window().BidButton());
    mScheduler.RunUntilIdle(0.1);
    EXPECT_EQ(Game().RecordedCalls().back(), "OnBid,1,0");
    // It is the computer's bid now, so the person's controls are off and a tap does nothing.
    EXPECT_FALSE(Window().BidButton().IsUsable());
    const std::size_t calls = Game().RecordedCalls().size();
    Ui::TapView(mGame.Screen(), Window().FoldButton());
    mScheduler.RunUntilIdle(0.1);
    EXPECT_EQ(Game().RecordedCalls().size(), calls);
    // The computers answer; once the person is asked again, folding ends the person's part.
    for (int step = 0; step < 100 && !(Game().mAuctionHouse->IsAwaitingBid() &&
                                       Game().mAuctionHouse->mCurrentBidSessionID == 0);
         ++step) {
        mScheduler.RunNext();
    }
    ASSERT_TRUE(Game().mAuctionHouse->IsAwaitingBid());
    ASSERT_TRUE(Window().FoldButton().IsUsable());
    Ui::TapView(mGame.Screen(), Window().FoldButton());
    mScheduler.RunUntilIdle(0.1);
    EXPECT_TRUE(Game().mAuctionHouse->IsFolded(0));
    // The computers settle it among themselves.
    for (int step = 0; step < 100000 && !Game().mAuctionHouse->IsClosed(); ++step) {
        mScheduler.RunNext();
    }
    ASSERT_TRUE(Game().mAuctionHouse->IsClosed());
    EXPECT_FALSE(Window().IsOpen());
    EXPECT_TRUE(Window().CardHolder().Children().empty());
}

TEST_F(AuctionHouseWindowTest, TheShowBoardControlFadesTheWindowOutAndBackIn) {
    AuctionAnOffer();
    Ui::TapView(mGame.Screen(), Window().ShowBoardButton());
    mScheduler.RunUntilIdle(0.5);
    EXPECT_EQ(Window().Card().Opacity(), 0.0f);
    Ui::TapView(mGame.Screen(), Window().ShowBoardButton());
    mScheduler.RunUntilIdle(0.5);
    EXPECT_EQ(Window().Card().Opacity(), 1.0f);
}

// The won card goes from the window into the bought pop-up, and closing the window leaves it there.
TEST_F(AuctionHouseWindowTest, TheBoughtPopupAfterTheAuctionShowsTheWonCard) {
    AuctionAnOffer();
    const int tile = Game().mAuctionHouse->mCurrentTile->GetID();
    ASSERT_TRUE(Window().FoldButton().IsUsable());
    Ui::TapView(mGame.Screen(), Window().FoldButton());
    const Ui::View* popup = mGame.Presenter().Popups().PopupOf(NotificationType::BoughtSite);
    ASSERT_NE(popup, nullptr);
    for (int step = 0; step < 100000 && !(popup->IsShown() && !Window().IsOpen()); ++step) {
        mScheduler.RunNext();
    }
    ASSERT_TRUE(popup->IsShown());
    ASSERT_FALSE(Window().IsOpen());
    const Ui::View& holder = *popup->Find("cardParent");
    ASSERT_EQ(holder.Children().size(), 1u);
    EXPECT_TRUE(holder.Children()[0]->IsShown());
    const auto* title = static_cast<const Ui::Label*>(holder.Children()[0]->Find("tileName"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), Game().GetProperty(tile).mName);
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
