#pragma once

#include <string>

namespace Qel::Kestrav::Vantora {

class Board;
class GameManager;

// The rules that hold between the board, the cards and the seats after every step of a game, whatever the
// devices sent: owners agree, bankrupt seats hold nothing, buildings stand evenly on whole groups. Empty when
// everything holds, else what broke.
std::string BrokenLedgerRule(const GameManager& game, const Board& board);

}  // namespace Qel::Kestrav::Vantora
