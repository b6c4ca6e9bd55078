#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {

// The text of one event-log entry in the current skin: `name` is the acting player, `text` the site (or the
// sale's verb phrase for SoldHouse, the payee for PayRent) and `amount` the money involved. Kinds that no
// rule logs give an empty text.
std::string ComposeLogText(Game::LogType logType, std::string_view name, std::string_view text, int amount);

// The entries of one game; the screen lists the newest first. Entries are never removed during a game.
class EventLog {
public:
    void Add(std::string text);
    std::size_t Size() const;
    // The log must not be empty; the reference is valid until the next Add.
    const std::string& Newest() const;
    std::vector<std::string> NewestFirst() const;
    std::vector<std::string> OldestFirst() const;

private:
    // Kept oldest first so that adding is an append.
    std::vector<std::string> mEntries;
};

}  // namespace Qel::Kestrav::Vantora
