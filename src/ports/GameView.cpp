/*
 * Gives text names to windows, tips and notification types by using the enum value as an index
 * into a constant table. The tables follow declaration order, so an enumerator added, removed or
 * moved must be matched at the same place. The index is not checked: a number outside the enum,
 * cast to it, reads past the table.
 */
#include "ports/GameView.h"

#include <array>

namespace Qel::Kestrav::Vantora {

// kWindowCount is worked out from TradedMortgagedSites, so that must stay the last window. One
// inserted before it enlarges this table, and a forgotten name then leaves the last entry empty
// instead of failing to compile.
std::string_view NameOf(Window window) {
    static constexpr std::array<std::string_view, kWindowCount> kNames = {"ForSale",
                                                                          "InJail",
                                                                          "BankruptcyOrRepay",
                                                                          "PayOrTakeAChance",
                                                                          "PlayerCards",
                                                                          "TradeOffer",
                                                                          "EventLog",
                                                                          "Chat",
                                                                          "Build",
                                                                          "Sell",
                                                                          "Mortgage",
                                                                          "Redeem",
                                                                          "InsufficientFund",
                                                                          "Auction",
                                                                          "TradeDecision",
                                                                          "TradedMortgagedSites"};
    return kNames[static_cast<std::size_t>(window)];
}

// Having no tip is value 0 and gives the text "None", not an empty one.
std::string_view NameOf(Tip tip) {
    static constexpr std::array<std::string_view, 5> kNames = {"None", "RollDice", "MakeADecision",
                                                               "TurnComplete", "InDebt"};
    return kNames[static_cast<std::size_t>(tip)];
}

// The size is written by hand and must grow with the enum: Back, the last value, sits at index 20.
std::string_view NameOf(NotificationType type) {
    static constexpr std::array<std::string_view, 21> kNames = {
        "BoughtSite",    "PaidRent",           "PaidOffDebt",  "Overspeeding",
        "GoToJail",      "JustVisiting",       "PaidTax",      "Salary",
        "TradeAccepted", "TradeDeclined",      "ReachedJail",  "Paid100Fine",
        "UseCard",       "DeclaredBankruptcy", "Disconnected", "TimedOut",
        "KickedOut",     "LeftGame",           "Traded",       "Reconnecting",
        "Back"};
    return kNames[static_cast<std::size_t>(type)];
}

}  // namespace Qel::Kestrav::Vantora
