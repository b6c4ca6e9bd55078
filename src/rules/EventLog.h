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
// An entry keeps its parts and is composed into its text (ComposeLogText) only when read: a game without
// a screen logs thousands and reads few.
class EventLog {
public:
    // Room for the entries of a usual game from the start.
    EventLog() { mEntries.reserve(kUsualEntries); }
    void Add(Game::LogType logType, std::string_view name, std::string_view text, int amount);
    std::size_t Size() const;
    // The log must not be empty.
    std::string Newest() const;
    std::vector<std::string> NewestFirst() const;
    std::vector<std::string> OldestFirst() const;

private:
    struct Entry {
        Game::LogType mLogType;
        std::string mName;
        std::string mText;
        int mAmount;

        std::string Text() const { return ComposeLogText(mLogType, mName, mText, mAmount); }
    };

    static constexpr std::size_t kUsualEntries = 512;

    // Kept oldest first so that adding is an append.
    std::vector<Entry> mEntries;
};

}  // namespace Qel::Kestrav::Vantora
