#pragma once

#include <optional>
#include <string_view>

#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

// The tiles whose names the event log writes out (the destinations of the moving cards, Go and the jail)
// and those names in each skin. Board files must carry the same names on those tiles.
inline constexpr int kFixedPlaceTiles[] = {0, 1, 10, 11, 15, 24, 39};

inline std::optional<std::string_view> FixedPlaceName(VantoraConstants::Skins skin, int tile) {
    const bool vantora = skin == VantoraConstants::Skins::Vantora;
    switch (tile) {
        case 0:
            return "GO";
        case 1:
            return vantora ? "COBBLEWICK ROAD" : "GUWAHATI";
        case 10:
            return "JAIL";
        case 11:
            return vantora ? "LARKSPIRE PARADE" : "LUDHIANA";
        case 15:
            return vantora ? "BRASSHAVEN STATION" : "HOWRAH STATION";
        case 24:
            return vantora ? "LAMPLIGHTER SQUARE" : "JAIPUR";
        case 39:
            return vantora ? "OPALCREST HEIGHTS" : "MUMBAI";
        default:
            return std::nullopt;
    }
}

}  // namespace Qel::Kestrav::Vantora
