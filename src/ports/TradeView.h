#pragma once

#include <string>

namespace Qel::Kestrav::Vantora {

class TradeController;

// What the traded-mortgages window shows to the participant who received mortgaged cards in a trade.
struct TradedMortgagesPrompt {
    int mSeat = -1;
    std::string mName;
    int mColor = 0;  // index into the seat colour table
    std::string mMoneyText;
    std::string mRedeemText;
    std::string mKeepText;
};

// The trade offer, trade decision, invalid-trade and traded-mortgages windows. The trade controllers and
// the game keep what these windows show; the view draws it when told. Which windows are open is kept by
// the board screen, except for the invalid-trade window, which its own button closes.
class TradeView {
public:
    virtual ~TradeView() = default;

    // The offer or the decision controller changed what its window shows.
    virtual void OnTradeChanged(const TradeController& controller) = 0;
    virtual void ShowInvalidTrade() = 0;
    virtual void OnTradedMortgagesShown(const TradedMortgagesPrompt& prompt) = 0;
};

}  // namespace Qel::Kestrav::Vantora
