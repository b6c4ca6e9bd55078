/*
 * Defines the game's enumerations, its fixed amounts and the small conversions between numbers and
 * enumerators. The numeric values matter as much as the names: name tables and the log patterns
 * are indexed by them, seats convert to owners by a plain cast, and card numbers are added to a
 * base log kind. Reordering an enumeration therefore affects code well beyond this header.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace Qel::Kestrav::Vantora {

// Holder of the game's enumerations; it has no fields or behaviour of its own.
struct Game {
    enum class TileTypes : std::int32_t {
        City,
        Chance,
        Station,
        IncomeTax,
        CommunityChest,
        ElectricCompany,
        Waterworks,
        SuperTax,
        Jail,
        Restroom,
        GotoJail,
        Go
    };

    // A seat number is used interchangeably with the owner of the same value.
    enum class Owner : std::int32_t { Player1, Player2, Player3, Player4, Player5, Player6, Banker };

    // The colours must stay in front, with Utility at 8, because IsColourGroup tells them apart by
    // value alone.
    enum class Group : std::int32_t { Brown, Cyan, Pink, Orange, Red, Yellow, Green, Blue, Utility, None };

    // PrivateMultiplayer is declared but never used as a mode: a private room is OnlineMultiplayer.
    enum class GameMode : std::int32_t {
        Singleplayer,
        LocalMultiplayer,
        OnlineMultiplayer,
        PrivateMultiplayer
    };

    enum class CardState : std::int32_t { InPlay, InMortgage };

    enum class IngameMode : std::int32_t { None, Build, Sell, Mortgage, Redeem, Auction };

    enum class LogType : std::int32_t {
        Roll,
        RolledDouble,
        BoughtCity,
        BuiltHouse,
        BuiltHotel,
        BoughtUtility,
        SoldHouse,
        SoldHotel,
        SoldUtility,
        BoughtStation,
        Chance,
        CommunityChest,
        Jail,
        GoToJail,
        Salary,
        Restroom,
        PayRent,
        IncomeTax,
        SuperTax,
        Overspeeding,
        Chance0,
        // Reserves 20 to 35 for the sixteen Chance cards, so the next enumerator continues at 36.
        // The values between have no names but are valid, as the underlying type is fixed.
        Chance15 = Chance0 + 15,
        CommunityChest0,
        CommunityChest15 = CommunityChest0 + 15,
        Mortgage,
        Redeem,
        Pay10,
        TookAChance,
        AuctionWon,
        JailFine100,
        JailCardUse,
        JailFine50,
        RedeemAll,
        KeepMortgaged,
        TradedCard
    };

    static constexpr int kColourGroupCount = 8;
    static constexpr int kStartingMoney = 1000;
    static constexpr int kSalary = 200;
    static constexpr int kIncomeTax = 200;
    static constexpr int kSuperTax = 100;
    static constexpr int kMaxSeats = 6;
    // Follows the last enumerator, so a new kind has to go before TradedCard or replace it here.
    static constexpr int kLogTypeCount = static_cast<int>(LogType::TradedCard) + 1;

    // Takes card numbers 0 to 15 without checking them; 16 would give 20 + 16 = 36, the first
    // Community Chest kind.
    static constexpr LogType ChanceLog(int card) {
        return static_cast<LogType>(static_cast<int>(LogType::Chance0) + card);
    }
    static constexpr LogType CommunityChestLog(int card) {
        return static_cast<LogType>(static_cast<int>(LogType::CommunityChest0) + card);
    }
};

// These pin the start of each block, so a kind inserted ahead of one stops the build instead of
// silently shifting the log tables.
static_assert(static_cast<int>(Game::LogType::Chance0) == 20);
static_assert(static_cast<int>(Game::LogType::CommunityChest0) == 36);
static_assert(static_cast<int>(Game::LogType::Mortgage) == 52);
static_assert(Game::kLogTypeCount == 63);

// Member names as texts: board files name tile kinds and groups this way.
std::string_view NameOf(Game::TileTypes value);
std::string_view NameOf(Game::Owner value);
std::string_view NameOf(Game::Group value);
std::string_view NameOf(Game::GameMode value);
std::string_view NameOf(Game::CardState value);
std::string_view NameOf(Game::IngameMode value);
std::string_view NameOf(Game::LogType value);

// The member whose name equals the text exactly (case-sensitive), or nothing.
std::optional<Game::TileTypes> ParseTileType(std::string_view text);
std::optional<Game::Group> ParseGroup(std::string_view text);

// Blue (7) passes, while Utility (8) and None (9) do not.
inline constexpr bool IsColourGroup(Game::Group group) {
    return static_cast<int>(group) >= 0 && static_cast<int>(group) < Game::kColourGroupCount;
}

// No range check: seat 6 yields Banker, and larger numbers yield values without a name.
inline constexpr Game::Owner OwnerOfSeat(int seat) {
    return static_cast<Game::Owner>(seat);
}
inline constexpr int SeatOf(Game::Owner owner) {
    return static_cast<int>(owner);
}

}  // namespace Qel::Kestrav::Vantora
