/*
 * Turns a parsed JSON board into a list of BoardEntry values, and rent text into numbers.
 * ReadBoardDefinition checks the outer shape, then passes each array item through ReadInt and
 * ReadString, which fill an optional field or return an error worded by EntryError and ShownValue.
 * The first error ends the read, so a caller gets either the whole list or one message. Values are
 * checked for JSON type and int range here, not against the game's rules.
 */
#include "rules/BoardDefinition.h"

#include <charconv>
#include <limits>

#include <nlohmann/json.hpp>

namespace Qel::Kestrav::Vantora {
namespace {

using Platform::Result;
using Platform::Status;

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<int> ParseWholeNumber(std::string_view text) {
    text = Trim(text);
    // std::from_chars accepts a leading minus but no plus, so the plus is taken off first.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    // The parse must also reach the end: "12a" yields 12 but stops at the letter, so it is
    // refused. A number too large for int sets the error code.
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

Status ReadInt(const nlohmann::json& entry, const char* key, std::optional<int>& out, std::string_view file,
               int index) {
    const auto it = entry.find(key);
    // An absent key succeeds and leaves the field empty. A key written as null is found, so it
    // goes on to the type check and is refused.
    if (it == entry.end()) {
        return Status::Ok();
    }
    if (!it->is_number_integer()) {
        return Status::Error(
            EntryError(file, index, key, "expected a whole number, found " + ShownValue(*it)));
    }
    // Read as 64 bits so that 3000000000 can be compared with the int limits before it is
    // narrowed.
    const auto value = it->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
        return Status::Error(EntryError(file, index, key, "the number " + it->dump() + " is out of range"));
    }
    out = static_cast<int>(value);
    return Status::Ok();
}

Status ReadString(const nlohmann::json& entry, const char* key, std::optional<std::string>& out,
                  std::string_view file, int index) {
    const auto it = entry.find(key);
    if (it == entry.end()) {
        return Status::Ok();
    }
    if (!it->is_string()) {
        return Status::Error(EntryError(file, index, key, "expected a text, found " + ShownValue(*it)));
    }
    out = it->get<std::string>();
    return Status::Ok();
}

}  // namespace

std::string EntryError(std::string_view resourceName, int entry, std::string_view key,
                       std::string_view problem) {
    std::string message(resourceName);
    message += ": entry " + std::to_string(entry) + ": ";
    // An empty key stands for a problem with the entry as a whole. With a key the text reads like
    // "8Board: entry 3: Buyout: expected a whole number, found true".
    if (!key.empty()) {
        message += std::string(key) + ": ";
    }
    return message + std::string(problem);
}

std::string ShownValue(const nlohmann::json& value) {
    if (value.is_array()) {
        return "an array of " + std::to_string(value.size()) + (value.size() == 1 ? " entry" : " entries");
    }
    if (value.is_object()) {
        return "an object of " + std::to_string(value.size()) + (value.size() == 1 ? " key" : " keys");
    }
    return value.dump();
}

std::optional<std::string> BoardResourceName(int tilesPerRow, VantoraConstants::Skins skin) {
    // The skin only matters for size 9; size 8 has one board for all skins.
    if (tilesPerRow == 8) {
        return "8Board";
    }
    if (tilesPerRow == 9) {
        return skin == VantoraConstants::Skins::Vantora ? "Vantora_OriginalBoard" : "Corvinel_OriginalBoard";
    }
    return std::nullopt;
}

Result<std::vector<BoardEntry>> ReadBoardDefinition(const nlohmann::json& document,
                                                    std::string_view resourceName) {
    const std::string file(resourceName);
    if (!document.is_object()) {
        return Result<std::vector<BoardEntry>>::Error(file +
                                                      ": expected a JSON object with a \"Tiles\" array");
    }
    const auto tiles = document.find("Tiles");
    if (tiles == document.end() || !tiles->is_array()) {
        return Result<std::vector<BoardEntry>>::Error(file + ": Tiles: missing or not an array");
    }
    std::vector<BoardEntry> entries;
    entries.reserve(tiles->size());
    // Counts positions in the array from 0 for the messages; it is separate from the "Index" key
    // an entry may carry.
    int index = 0;
    for (const nlohmann::json& item : *tiles) {
        if (!item.is_object()) {
            return Result<std::vector<BoardEntry>>::Error(
                EntryError(file, index, "", "expected a JSON object"));
        }
        BoardEntry entry;
        // The braced list runs all eight reads, in the order written, before the loop looks at any
        // result. With several bad keys in one entry, the first in this list is the one reported.
        for (const Status& status : {ReadInt(item, "Index", entry.mIndex, file, index),
                                     ReadString(item, "Type", entry.mType, file, index),
                                     ReadString(item, "Name", entry.mName, file, index),
                                     ReadInt(item, "Buyout", entry.mBuyout, file, index),
                                     ReadString(item, "Rent", entry.mRent, file, index),
                                     ReadInt(item, "Construction", entry.mConstruction, file, index),
                                     ReadString(item, "Group", entry.mGroup, file, index),
                                     ReadInt(item, "Cost", entry.mCost, file, index)}) {
            if (!status) {
                return status;
            }
        }
        entries.push_back(std::move(entry));
        ++index;
    }
    return entries;
}

Result<std::optional<std::vector<int>>> ParseRentString(std::string_view text) {
    // No text is a success without a table, while a single blank goes on to the number parser and
    // is refused.
    if (text.empty()) {
        return std::optional<std::vector<int>>();
    }
    std::vector<int> rents;
    while (true) {
        // Each pass takes the piece before the next comma, or the whole rest when none is left:
        // "2, 10,30" gives 2, 10 and 30. A trailing comma leaves an empty last piece, which is
        // refused.
        const std::size_t comma = text.find(',');
        const std::string_view piece = text.substr(0, comma);
        const std::optional<int> value = ParseWholeNumber(piece);
        if (!value) {
            return Result<std::optional<std::vector<int>>>::Error("\"" + std::string(piece) +
                                                                  "\" is not a whole number");
        }
        rents.push_back(*value);
        if (comma == std::string_view::npos) {
            break;
        }
        text.remove_prefix(comma + 1);
    }
    return std::optional<std::vector<int>>(std::move(rents));
}

}  // namespace Qel::Kestrav::Vantora
