#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora {

class GameManager;

// Everything every device of a game must agree on, as one record: the turn, the knock-out order, the seats,
// the tiles, both decks, the auction ledger and the trade offer on the table. Two devices whose records
// differ after the same calls have desynchronised. What only one device holds (its own seat and end of game,
// windows, prompts, which seats its computer plays) is left out.
nlohmann::json GameStateJson(const GameManager& game);

// FNV-1a 64 (offset basis 14695981039346656037, prime 1099511628211) over the same record's keys and values
// (integers as 8 little-endian bytes, each value tagged with its kind): the same value for the same state on
// every machine and in every run, without building the JSON.
std::uint64_t GameStateHash(const GameManager& game);

}  // namespace Qel::Kestrav::Vantora
