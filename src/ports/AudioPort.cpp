/*
 * Turns a sound into its text name by using the enum value as an array index, so the names must
 * stand in the same order as `Sound`.
 */
#include "ports/AudioPort.h"

#include <array>

namespace Qel::Kestrav::Vantora {

std::string_view NameOf(Sound sound) {
    static constexpr std::array<std::string_view, 17> kNames = {
        "ButtonTap",        "CoinExchange", "PreviewCard",   "DialogBox",     "RollDice",    "WonGame",
        "LostGame",         "PawnMovement", "TradeAccepted", "TradeDeclined", "BoughtSite",  "BuildHouse",
        "MortgageProperty", "Success",      "GoToJail",      "PoliceSiren",   "ChatReceived"};
    return kNames[static_cast<std::size_t>(sound)];
}

}  // namespace Qel::Kestrav::Vantora
