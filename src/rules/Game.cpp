/*
 * Translates the game's enumerations into fixed texts, and two of them, tile types and groups,
 * back again. Each table lists its texts in enumerator order, so a value doubles as an index:
 * NameIn looks a text up by position, ParseIn searches for the text and turns its position into
 * the value. The public overloads only pick the table. Inserting or moving an enumerator therefore
 * means making the same change in its table, or later values get a neighbour's name. The returned
 * views point at string literals and stay valid for the whole run.
 */
#include "rules/Game.h"

namespace Qel::Kestrav::Vantora {
namespace {

// These texts are also what ParseTileType accepts, so changing one changes which board files can
// be read. The spelling is "GotoJail" here, while the log kind further down is "GoToJail"; the two
// are not interchangeable.
constexpr std::array<std::string_view, 12> kTileTypeNames = {
    "City",       "Chance",   "Station", "IncomeTax", "CommunityChest", "ElectricCompany",
    "Waterworks", "SuperTax", "Jail",    "Restroom",  "GotoJail",       "Go"};
// Positions 0 to 5 match the seat numbers, and "Banker" follows at 6, the value of
// Game::kMaxSeats.
constexpr std::array<std::string_view, 7> kOwnerNames = {"Player1", "Player2", "Player3", "Player4",
                                                         "Player5", "Player6", "Banker"};
// The eight colours come first, as IsColourGroup relies on the same order in the enumeration.
// "None" is an ordinary entry at position 9, so it is a group of its own and not a failed lookup.
constexpr std::array<std::string_view, 10> kGroupNames = {"Brown",  "Cyan",  "Pink", "Orange",  "Red",
                                                          "Yellow", "Green", "Blue", "Utility", "None"};
constexpr std::array<std::string_view, 4> kGameModeNames = {"Singleplayer", "LocalMultiplayer",
                                                            "OnlineMultiplayer", "PrivateMultiplayer"};
constexpr std::array<std::string_view, 2> kCardStateNames = {"InPlay", "InMortgage"};
constexpr std::array<std::string_view, 6> kIngameModeNames = {"None",     "Build",  "Sell",
                                                              "Mortgage", "Redeem", "Auction"};

// The numbered card kinds are spelled out so that every value has a stable name text.
constexpr std::array<std::string_view, Game::kLogTypeCount> kLogTypeNames = {"Roll",
                                                                             "RolledDouble",
                                                                             "BoughtCity",
                                                                             "BuiltHouse",
                                                                             "BuiltHotel",
                                                                             "BoughtUtility",
                                                                             "SoldHouse",
                                                                             "SoldHotel",
                                                                             "SoldUtility",
                                                                             "BoughtStation",
                                                                             "Chance",
                                                                             "CommunityChest",
                                                                             "Jail",
                                                                             "GoToJail",
                                                                             "Salary",
                                                                             "Restroom",
                                                                             "PayRent",
                                                                             "IncomeTax",
                                                                             "SuperTax",
                                                                             "Overspeeding",
                                                                             "Chance0",
                                                                             "Chance1",
                                                                             "Chance2",
                                                                             "Chance3",
                                                                             "Chance4",
                                                                             "Chance5",
                                                                             "Chance6",
                                                                             "Chance7",
                                                                             "Chance8",
                                                                             "Chance9",
                                                                             "Chance10",
                                                                             "Chance11",
                                                                             "Chance12",
                                                                             "Chance13",
                                                                             "Chance14",
                                                                             "Chance15",
                                                                             "CommunityChest0",
                                                                             "CommunityChest1",
                                                                             "CommunityChest2",
                                                                             "CommunityChest3",
                                                                             "CommunityChest4",
                                                                             "CommunityChest5",
                                                                             "CommunityChest6",
                                                                             "CommunityChest7",
                                                                             "CommunityChest8",
                                                                             "CommunityChest9",
                                                                             "CommunityChest10",
                                                                             "CommunityChest11",
                                                                             "CommunityChest12",
                                                                             "CommunityChest13",
                                                                             "CommunityChest14",
                                                                             "CommunityChest15",
                                                                             "Mortgage",
                                                                             "Redeem",
                                                                             "Pay10",
                                                                             "TookAChance",
                                                                             "AuctionWon",
                                                                             "JailFine100",
                                                                             "JailCardUse",
                                                                             "JailFine50",
                                                                             "RedeemAll",
                                                                             "KeepMortgaged",
                                                                             "TradedCard"};

// Size is deduced from the table, so the bound follows the table's length without a separate
// count. A table with fewer texts than its declared size still compiles; the remaining entries are
// empty views, and the values at the end would get an empty name.
template <typename Enum, std::size_t Size>
std::string_view NameIn(const std::array<std::string_view, Size>& names, Enum value) {
    // The unsigned cast lets one comparison cover both ends: a value of -1 becomes the largest
    // std::size_t and fails the test just as a too large one does.
    const auto index = static_cast<std::size_t>(value);
    // Out-of-range values, such as one cast from an unchecked number, give an empty view instead
    // of reading past the table. With the four game modes, index 3 gives "PrivateMultiplayer" and
    // index 4 gives the empty view.
    return index < Size ? names[index] : std::string_view();
}

// Enum appears only in the return type and cannot be deduced, so callers name it; Size comes from
// the table.
template <typename Enum, std::size_t Size>
std::optional<Enum> ParseIn(const std::array<std::string_view, Size>& names, std::string_view text) {
    for (std::size_t i = 0; i < Size; ++i) {
        // The comparison covers the whole text, so "station" or "Station " does not match
        // "Station".
        if (names[i] == text) {
            // Valid only while table order equals enumerator order: "Station" is found at 2, which
            // is TileTypes::Station.
            return static_cast<Enum>(i);
        }
    }
    // An empty text ends here too, since neither table that is searched has an empty entry.
    return std::nullopt;
}

}  // namespace

std::string_view NameOf(Game::TileTypes value) {
    return NameIn(kTileTypeNames, value);
}
// For a seat's owner the text counts from one while the value counts from zero: OwnerOfSeat(0)
// gives "Player1".
std::string_view NameOf(Game::Owner value) {
    return NameIn(kOwnerNames, value);
}
std::string_view NameOf(Game::Group value) {
    return NameIn(kGroupNames, value);
}
std::string_view NameOf(Game::GameMode value) {
    return NameIn(kGameModeNames, value);
}
std::string_view NameOf(Game::CardState value) {
    return NameIn(kCardStateNames, value);
}
std::string_view NameOf(Game::IngameMode value) {
    return NameIn(kIngameModeNames, value);
}
// Covers the numbered card kinds that have no enumerator of their own: ChanceLog(3) is 20 + 3 =
// 23, and entry 23 is "Chance3".
std::string_view NameOf(Game::LogType value) {
    return NameIn(kLogTypeNames, value);
}

std::optional<Game::TileTypes> ParseTileType(std::string_view text) {
    return ParseIn<Game::TileTypes>(kTileTypeNames, text);
}
// "Utility" and "None" parse successfully as well, so a caller that needs a colour has to test the
// result with IsColourGroup.
std::optional<Game::Group> ParseGroup(std::string_view text) {
    return ParseIn<Game::Group>(kGroupNames, text);
}

}  // namespace Qel::Kestrav::Vantora
