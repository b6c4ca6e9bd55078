#pragma once

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora {

class GameManager;

// The state that every device of a game must agree on: seats, tiles, decks and the turn. Two devices whose
// states differ after the same calls have desynchronised.
nlohmann::json GameStateJson(const GameManager& game);

}  // namespace Qel::Kestrav::Vantora
