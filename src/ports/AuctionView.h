#pragma once

namespace Qel::Kestrav::Vantora {

class AuctionHouse;

// The auction window as the rules reach it. The auction house tells it each step of the auction after the
// step is taken, and the bid and fold operations ask it what this device's controls hold; what the window
// shows is its own, kept on this device only.
class AuctionView {
public:
    virtual ~AuctionView() = default;

    virtual void OnAuctionOpened(const AuctionHouse& auction) = 0;
    // A bidder is awaited. `controlsAnswer`: the bid comes from a person's controls, not from the computer
    // nor from a fold for want of money.
    virtual void OnBidTurnStarted(const AuctionHouse& auction, bool controlsAnswer) = 0;
    virtual void OnBidPlaced(const AuctionHouse& auction, int seat, int amount) = 0;
    virtual void OnFolded(const AuctionHouse& auction, int seat) = 0;
    virtual void OnAuctionCancelled(const AuctionHouse& auction) = 0;
    virtual void OnAuctionWon(const AuctionHouse& auction, int seat) = 0;
    virtual void OnAuctionClosed(const AuctionHouse& auction) = 0;
    // The whole seconds left of the awaited bid, while a timed auction runs.
    virtual void OnBidSecondsLeft(int seconds) = 0;

    virtual bool IsBidUsable() const = 0;
    virtual bool IsFoldUsable() const = 0;
    // The field's text becomes an amount the field accepts, as when its editing ends.
    virtual void OnEditAuctionField() = 0;
    // The field's whole number, or the minimum bid when it holds none.
    virtual int BidFieldAmount() const = 0;
};

}  // namespace Qel::Kestrav::Vantora
