#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/Result.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {

// One entry of a board definition file as written; an absent key stays absent here.
struct BoardEntry {
    std::optional<int> mIndex;
    std::optional<std::string> mType;
    std::optional<std::string> mName;
    std::optional<int> mBuyout;
    std::optional<std::string> mRent;
    std::optional<int> mConstruction;
    std::optional<std::string> mGroup;
    std::optional<int> mCost;
};

// A board file as read, before the game checks it against its tiles.
struct ParsedBoard {
    std::string mResource;
    std::vector<BoardEntry> mEntries;
};

// The resource holding the board of N tiles between corners in the given skin; nothing for other sizes.
std::optional<std::string> BoardResourceName(int tilesPerRow, VantoraConstants::Skins skin);

// Reads the "Tiles" array. A value of the wrong JSON type is refused with a message of the form
// "FILE: entry K: KEY: what is wrong"; absent keys are left for the caller's defaults.
Platform::Result<std::vector<BoardEntry>> ReadBoardDefinition(const nlohmann::json& document,
                                                              std::string_view resourceName);

// The rent table: comma-separated decimal integers, blanks around each and a leading sign allowed.
// An empty text means no table. A piece that is not a whole number is refused, naming the piece.
Platform::Result<std::optional<std::vector<int>>> ParseRentString(std::string_view text);

std::string EntryError(std::string_view resourceName, int entry, std::string_view key,
                       std::string_view problem);

// A value as a message shows it: a number, boolean, null or text as written; an array or object only by
// its size, since writing out a deeply nested one would recurse as deep as the file nests.
std::string ShownValue(const nlohmann::json& value);

}  // namespace Qel::Kestrav::Vantora
