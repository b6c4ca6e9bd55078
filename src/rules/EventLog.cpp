/*
 * Turns logged game events into readable sentences from a table with one text pattern for each log
 * kind. The table is checked at compile time: row i must hold the kind with value i, and each
 * placeholder must be one the composer can fill. That lets ComposeLogText use the kind as an index
 * and expand the pattern without handling malformed input. The log stores the raw parts of an
 * event and goes through the composer whenever an entry is read, so the skin in force at reading
 * decides the place names.
 */
#include "rules/EventLog.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <charconv>
#include <iterator>
#include <utility>

#include "rules/SkinPlaces.h"
#include "rules/VantoraConstants.h"

namespace Qel::Kestrav::Vantora {
namespace {

// Each text is a pattern: {N} the name, {T} the text, {C} the currency, {A} the amount and {<tile>} the
// current skin's name of a fixed place. "<b>" opens every card entry; the view renders the rest of the line
// in bold and expects no closing tag. An empty pattern marks a kind that no rule logs.
struct LogPattern {
    // Must equal the row's position in the table. Only the compile-time check reads it; the
    // composer goes straight to the row by index.
    Game::LogType mLogType;
    std::string_view mPattern;
};

// A table rather than a switch: the numbered card kinds have no enumerator names, and GCC's -Wswitch rejects
// case labels for unnamed values. The checks below give the table the same guarantees.
constexpr auto kLogPatterns = std::to_array<LogPattern>({
    {Game::LogType::Roll, "{N} rolled a {A}."},
    {Game::LogType::RolledDouble, "{N} rolled a {A}(DOUBLE)."},
    {Game::LogType::BoughtCity, "{N} bought {T} for {C}{A}."},
    {Game::LogType::BuiltHouse, "{N} has built a house on {T}."},
    {Game::LogType::BuiltHotel, "{N} has built a hotel on {T}."},
    {Game::LogType::BoughtUtility, "{N} bought {T} for {C}{A}."},
    // The text carries the verb and the count, e.g. " sold 2 houses at X".
    {Game::LogType::SoldHouse, "{N}{T} for {C}{A}."},
    {Game::LogType::SoldHotel, "{N} sold a Hotel at {T} for {C}{A}."},
    {Game::LogType::SoldUtility, ""},
    {Game::LogType::BoughtStation, "{N} bought {T} for {C}{A}."},
    {Game::LogType::Chance, "{N} drew a CHANCE card."},
    {Game::LogType::CommunityChest, "{N} drew a COMMUNITY CHEST card."},
    {Game::LogType::Jail, ""},
    {Game::LogType::GoToJail, "{N} got sent to the JAIL."},
    {Game::LogType::Salary, "{N} was paid SALARY of {C}{A}."},
    {Game::LogType::Restroom, "{N} checked into a rest room."},
    {Game::LogType::PayRent, "{N} paid {T} {C}{A} in rent."},
    {Game::LogType::IncomeTax, "{N} paid {C}{A} in INCOME TAX."},
    {Game::LogType::SuperTax, "{N} paid {C}{A} in SUPER TAX."},
    {Game::LogType::Overspeeding, "{N} got sent to JAIL for OVERSPEEDING."},
    {Game::ChanceLog(0), "<b>{N} had to advance to GO."},
    {Game::ChanceLog(1), "<b>{N} took a trip to {15}."},
    {Game::ChanceLog(2), "<b>{N} got paid {C}50 by the bank."},
    {Game::ChanceLog(3), "<b>{N} got assessed for STREET REPAIRS for a total of {C}{A}."},
    {Game::ChanceLog(4), "<b>{N} had to make GENERAL REPAIRS for {C}{A}."},
    {Game::ChanceLog(5), "<b>{N} had to advance to {24}."},
    {Game::ChanceLog(6), "<b>{N} won a crossword competition with a prize of {C}{A}."},
    {Game::ChanceLog(7), "<b>{N} had to go back three places."},
    {Game::ChanceLog(8), "<b>{N} got sent to JAIL."},
    {Game::ChanceLog(9), "<b>{N} got fined {C}{A} for SPEEDING."},
    {Game::ChanceLog(10), "<b>{N} got a GET OUT OF JAIL FREE card."},
    {Game::ChanceLog(11), "<b>{N} had to pay school fees of {C}{A}."},
    // "had advance" without "to" is intended, as is "choose" in Pay10; neither is to be corrected.
    {Game::ChanceLog(12), "<b>{N} had advance to {39}."},
    {Game::ChanceLog(13), "<b>{N} received {C}{A} on a building loan maturity."},
    {Game::ChanceLog(14), "<b>{N} fined for {C}{A} for drunk in charge."},
    {Game::ChanceLog(15), "<b>{N} had to advance to {11}."},
    {Game::CommunityChestLog(0), "<b>{N} received {C}{A} because of a Bank error."},
    {Game::CommunityChestLog(1), "<b>{N} received {C}{A} for Birthday celebrations from each player."},
    {Game::CommunityChestLog(2), "<b>{N} has to pay a {C}{A} FINE or TAKE A CHANCE."},
    {Game::CommunityChestLog(3), "<b>{N} won {C}{A} by finishing second in a Beauty Contest."},
    {Game::CommunityChestLog(4), "<b>{N} had to advance to GO."},
    {Game::CommunityChestLog(5), "<b>{N} had to pay insurance premium of {C}{A}."},
    {Game::CommunityChestLog(6), "<b>{N} had to pay the hospital {C}{A}."},
    {Game::CommunityChestLog(7), "<b>{N} had to pay the doctor {C}{A}."},
    {Game::CommunityChestLog(8), "<b>{N} inherited {C}{A}."},
    {Game::CommunityChestLog(9), "<b>{N} received {C}{A} from sale of Stock."},
    {Game::CommunityChestLog(10), "<b>{N} received interest of {C}{A}."},
    {Game::CommunityChestLog(11), "<b>{N} got a GET OUT OF JAIL FREE card."},
    {Game::CommunityChestLog(12), "<b>{N} received an Income Tax refund of {C}{A}."},
    {Game::CommunityChestLog(13), "<b>{N} got sent to JAIL."},
    {Game::CommunityChestLog(14), "<b>{N} had to go back to {1}."},
    {Game::CommunityChestLog(15), "<b>{N} received {C}{A} on Annuity Maturity."},
    {Game::LogType::Mortgage, "{N} mortgaged {T} for {C}{A}."},
    {Game::LogType::Redeem, "{N} redeemed {T} for {C}{A}."},
    {Game::LogType::Pay10, "{N} choose to pay the {C}10 FINE."},
    {Game::LogType::TookAChance, "{N} took a CHANCE card."},
    {Game::LogType::AuctionWon, "{N} won the auction on {T} for {C}{A}."},
    {Game::LogType::JailFine100, "{N} paid a fine of {C}100 to get out of JAIL."},
    {Game::LogType::JailCardUse, "{N} used a GET OUT OF JAIL FREE card {T}."},
    {Game::LogType::JailFine50, ""},
    {Game::LogType::RedeemAll, "{N} redeemed all Sites they received from the previous trade for {C}{A}."},
    {Game::LogType::KeepMortgaged, "{N} decided to keep the Sites mortgaged and paid {C}{A} to the Bank."},
    {Game::LogType::TradedCard, "{N} is the new owner of {T}."},
});

// The tile of a place placeholder such as "15", or -1 when the key is not one of the fixed places.
constexpr int FixedPlaceTileOf(std::string_view key) {
    // Two digits at most keep the sum below from overflowing. An empty key would skip the loop and
    // pass for tile 0.
    if (key.empty() || key.size() > 2) {
        return -1;
    }
    int tile = 0;
    for (char digit : key) {
        if (digit < '0' || digit > '9') {
            return -1;
        }
        // For "15" the value goes 0, 1, then 1 * 10 + 5 = 15.
        tile = tile * 10 + (digit - '0');
    }
    // Being a number is not enough: a tile outside the fixed places yields -1, which makes the
    // pattern check fail at compile time.
    for (int fixed : kFixedPlaceTiles) {
        if (fixed == tile) {
            return tile;
        }
    }
    return -1;
}

// These keys must match the branches of ComposeLogText. A key added only here would fall into its
// last branch there and be taken for a tile number.
constexpr bool IsKnownKey(std::string_view key) {
    return key == "N" || key == "T" || key == "C" || key == "A" || FixedPlaceTileOf(key) >= 0;
}

// Accepts a pattern when every brace belongs to a "{key}" with a known key. An empty pattern
// passes, which the kinds without a text rely on.
constexpr bool IsWellFormed(std::string_view pattern) {
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // Matched closing braces are skipped further down, so one met here has no opening brace.
        if (pattern[at] == '}') {
            return false;
        }
        if (pattern[at] == '{') {
            // For "{15}" at position 0, close is 3 and the key is the 2 characters from position
            // 1. A second "{" before the close becomes part of the key and is refused as unknown.
            const std::size_t close = pattern.find('}', at);
            if (close == std::string_view::npos || !IsKnownKey(pattern.substr(at + 1, close - at - 1))) {
                return false;
            }
            // The loop's own increment then steps past the closing brace.
            at = close;
        }
    }
    return true;
}

// Compares each row's kind with its position, so a swapped, repeated or misplaced row stops the
// build instead of giving an event another event's text.
constexpr bool PatternsAreIndexedByValueAndWellFormed() {
    for (std::size_t i = 0; i < kLogPatterns.size(); ++i) {
        if (static_cast<std::size_t>(kLogPatterns[i].mLogType) != i ||
            !IsWellFormed(kLogPatterns[i].mPattern)) {
            return false;
        }
    }
    return true;
}

// The array takes its size from the rows written, so a new log kind without a row shows up here.
static_assert(kLogPatterns.size() == Game::kLogTypeCount, "every log kind needs a pattern");
static_assert(PatternsAreIndexedByValueAndWellFormed(),
              "patterns must follow the enumeration's order and use only known placeholders");

}  // namespace

// Copies the pattern piece by piece, replacing each placeholder. With name "Ann", text "X" and
// amount 60, "{N} bought {T} for {C}{A}." becomes "Ann bought X for ", the currency, then "60.".
std::string ComposeLogText(Game::LogType logType, std::string_view name, std::string_view text, int amount) {
    // A negative value converts to a huge index, so the single upper bound below rejects values on
    // both sides of the table.
    const auto index = static_cast<std::size_t>(logType);
    if (index >= kLogPatterns.size()) {
        return {};
    }
    const std::string_view pattern = kLogPatterns[index].mPattern;
    std::string composed;
    // The extra 16 is slack for currency and digits. It is only an estimate; a longer result makes
    // the string grow.
    composed.reserve(pattern.size() + name.size() + text.size() + 16);
    for (std::size_t at = 0; at < pattern.size(); ++at) {
        // Plain text up to the next placeholder goes in as one piece.
        const std::size_t open = std::min(pattern.find('{', at), pattern.size());
        // With adjacent placeholders such as "{C}{A}" this piece is empty and nothing is appended.
        composed.append(pattern.substr(at, open - at));
        if (open == pattern.size()) {
            break;
        }
        const std::size_t close = pattern.find('}', open);
        const std::string_view key = pattern.substr(open + 1, close - open - 1);
        // Continues on the closing brace, which the loop's increment then passes.
        at = close;
        if (key == "N") {
            composed.append(name);
        } else if (key == "T") {
            composed.append(text);
        } else if (key == "C") {
            composed.append(VantoraConstants::Currency);
        } else if (key == "A") {
            // Sixteen characters hold any 32-bit amount, the longest being "-2147483648" with 11,
            // so the conversion's error code is not looked at. No terminator is written, hence the
            // append by length.
            std::array<char, 16> digits;
            const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), amount);
            composed.append(digits.data(), written.ptr);
        } else {
            // The static checks above guarantee a fixed place, whose name every skin has.
            composed.append(*FixedPlaceName(VantoraConstants::Skin, FixedPlaceTileOf(key)));
        }
    }
    return composed;
}

// Copies both views into strings, since the entry outlives the caller's text.
void EventLog::Add(Game::LogType logType, std::string_view name, std::string_view text, int amount) {
    mEntries.push_back(Entry{logType, std::string(name), std::string(text), amount});
}

std::size_t EventLog::Size() const {
    return mEntries.size();
}

// The assertion is gone in builds with NDEBUG, and reading the back of an empty vector is
// undefined, so the caller must know that an entry exists. GameManager::LogEvent calls this right
// after adding one.
std::string EventLog::Newest() const {
    assert(!mEntries.empty());
    return mEntries.back().Text();
}

// Composes every entry anew on each call, so the cost grows with the length of the game. Walking
// the vector backwards gives the order without a sort.
std::vector<std::string> EventLog::NewestFirst() const {
    std::vector<std::string> texts;
    texts.reserve(mEntries.size());
    std::transform(mEntries.rbegin(), mEntries.rend(), std::back_inserter(texts),
                   [](const Entry& entry) { return entry.Text(); });
    return texts;
}

// Same as NewestFirst but in storage order, which is the order in which the entries were added.
std::vector<std::string> EventLog::OldestFirst() const {
    std::vector<std::string> texts;
    texts.reserve(mEntries.size());
    std::transform(mEntries.begin(), mEntries.end(), std::back_inserter(texts),
                   [](const Entry& entry) { return entry.Text(); });
    return texts;
}

}  // namespace Qel::Kestrav::Vantora
