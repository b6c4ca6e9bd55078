#pragma once

namespace Qel::Kestrav::Vantora {

class AuctionHouse;

// Draws the auction window. The auction house keeps everything the window shows (deed card, bidder,
// log lines, bid field, slider, controls, labels, opacity); the view is told after each change and reads
// it back from there.
class AuctionView {
public:
    virtual ~AuctionView() = default;
    virtual void OnAuctionChanged(const AuctionHouse& auction) = 0;
};

}  // namespace Qel::Kestrav::Vantora
