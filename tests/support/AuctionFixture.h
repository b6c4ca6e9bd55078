#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dealings/AuctionHouse.h"
#include "support/GameFixture.h"
#include "support/TestDoubles.h"
#include "windows/AuctionWindow.h"

namespace Qel::Kestrav::Vantora::Testing {

// Tile 6 is KESARGANJ, a city of price 110; seat 0 reaches it from Go with a roll of 2 and 4.
inline constexpr int kAuctionedCity = 6;

// A game on the headless view whose seat 0 sends the city to auction, with both halves of the auction
// at hand: the auction every device shares and this device's window.
class AuctionFixture : public GameFixture {
public:
    using Calls = std::vector<std::string>;
    using Lines = std::vector<std::string>;

protected:
    // A single-player game: seat 0 is the person, the others are computer seats played from a script.
    void LaunchWithComputers(int seats, GameSettings settings = {}) {
        mResources = std::make_unique<Platform::Resources>(ShippedDataDir());
        if (!settings.mSeed) {
            settings.mSeed = 11;
        }
        Ports ports = mView.AsPorts();
        ports.mComputer = &mOpponent;
        mScene = std::make_unique<GameScene>(*mResources, mScheduler, ports, settings);
        mOpponent.mGame = &Manager();
        ASSERT_TRUE(Manager().LaunchSingleplayerGame(seats).IsOk());
        Run();
    }
    // The active seat 0 lands on the city and sends it to auction from the purchase offer.
    void AuctionTheCity() {
        Roll(2, 4);
        ASSERT_TRUE(Screen().IsOpen(Window::ForSale));
        mCallsBefore = Manager().RecordedCalls().size();
        Manager().AuctionSite();
    }
    AuctionHouse& Auction() { return *Manager().mAuctionHouse; }
    AuctionWindow& WindowModel() { return mScene->GetAuctionWindow(); }
    Lines AuctionLog() {
        Lines lines;
        for (const AuctionLogLine& line : WindowModel().mLogLines) {
            lines.push_back(line.mText);
        }
        return lines;
    }
    Calls CallsSinceAuction() {
        const Calls& all = Manager().RecordedCalls();
        return Calls(all.begin() + static_cast<std::ptrdiff_t>(mCallsBefore), all.end());
    }
    int CountOf(const Lines& lines, const std::string& text) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
    // Steps virtual time until `done` holds; false when the game went idle first.
    bool RunUntil(const std::function<bool()>& done, double seconds = kRunLimitSeconds) {
        const double limit = mScheduler.Now() + seconds;
        while (!done()) {
            if (mScheduler.Now() > limit || !mScheduler.RunNext()) {
                return done();
            }
        }
        return true;
    }
    void RunTo(double time) {
        while (mScheduler.Now() < time && mScheduler.RunNext()) {
        }
    }
    void Type(const std::string& text) { WindowModel().SetBidFieldText(text); }
    void BidTyped(const std::string& text) {
        Type(text);
        Manager().Bid();
    }

    ScriptedOpponent mOpponent{mScheduler};
    std::size_t mCallsBefore = 0;
};

}  // namespace Qel::Kestrav::Vantora::Testing
