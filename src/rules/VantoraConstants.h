#pragma once

#include <optional>
#include <string>
#include <string_view>

// The skin constants are process-wide and live outside the game's namespace.
class VantoraConstants {
public:
    enum class Skins : int { Corvinel, Vantora };

    static inline Skins Skin = Skins::Corvinel;
    static inline std::string Currency = "`";

    // Fixes the skin for the run and derives the currency symbol from it.
    static void Start(Skins skin);
    // The skin named by the environment variable VANTORA_SKIN, or Corvinel when it is unset.
    static std::optional<Skins> SkinFromEnvironment();

    static std::string_view NameOf(Skins skin);
    static std::optional<Skins> ParseSkin(std::string_view text);
    static std::string CurrencyOf(Skins skin);
};
