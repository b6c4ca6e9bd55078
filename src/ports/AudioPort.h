/*
 * Declares the sounds the game can ask for and the port that plays them; an enumerator's position
 * is also its index in NameOf's table, so order matters.
 */
#pragma once

#include <string_view>

namespace Qel::Kestrav::Vantora {

enum class Sound {
    ButtonTap,
    CoinExchange,
    PreviewCard,
    DialogBox,
    RollDice,
    WonGame,
    LostGame,
    PawnMovement,
    TradeAccepted,
    TradeDeclined,
    BoughtSite,
    BuildHouse,
    MortgageProperty,
    Success,
    GoToJail,
    PoliceSiren,
    ChatReceived
};

std::string_view NameOf(Sound sound);

class AudioPort {
public:
    virtual ~AudioPort() = default;
    virtual void Play(Sound sound) = 0;
};

}  // namespace Qel::Kestrav::Vantora
