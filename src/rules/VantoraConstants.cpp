/*
 * Holds the process-wide skin and its currency symbol, and turns skins into names and names,
 * including one from the environment, into skins.
 */
#include "rules/VantoraConstants.h"

#include <cstdlib>

void VantoraConstants::Start(Skins skin) {
    Skin = skin;
    Currency = CurrencyOf(skin);
}

std::optional<VantoraConstants::Skins> VantoraConstants::SkinFromEnvironment() {
    const char* value = std::getenv("VANTORA_SKIN");
    if (value == nullptr || *value == '\0') {
        return Skins::Corvinel;
    }
    // The match is exact and case-sensitive: "vantora" gives nullopt, not the default, so the
    // caller can tell a wrong name from none.
    return ParseSkin(value);
}

std::string_view VantoraConstants::NameOf(Skins skin) {
    return skin == Skins::Vantora ? "Vantora" : "Corvinel";
}

std::optional<VantoraConstants::Skins> VantoraConstants::ParseSkin(std::string_view text) {
    if (text == "Corvinel") {
        return Skins::Corvinel;
    }
    if (text == "Vantora") {
        return Skins::Vantora;
    }
    return std::nullopt;
}

std::string VantoraConstants::CurrencyOf(Skins skin) {
    return skin == Skins::Vantora ? "$" : "`";
}
