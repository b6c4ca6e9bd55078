#pragma once

#include <optional>
#include <string_view>

namespace Qel::Kestrav::Vantora {

// How long the computer's decisions and the pieces' walks take. Only this device's waiting changes with
// it: a game executes the same calls in the same order at either speed.
enum class GameSpeed { Normal, Fast };

// The share of the normal time that a paced wait takes.
constexpr double PaceOf(GameSpeed speed) {
    return speed == GameSpeed::Fast ? 1.0 / 3.0 : 1.0;
}

// The name the preferences and a room keep the speed under.
constexpr std::string_view NameOf(GameSpeed speed) {
    return speed == GameSpeed::Fast ? "fast" : "normal";
}

// None for a name that is no speed.
constexpr std::optional<GameSpeed> GameSpeedNamed(std::string_view name) {
    for (const GameSpeed speed : {GameSpeed::Normal, GameSpeed::Fast}) {
        if (name == NameOf(speed)) {
            return speed;
        }
    }
    return std::nullopt;
}

}  // namespace Qel::Kestrav::Vantora
