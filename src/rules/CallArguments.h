#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

class GameManager;

// A whole number written in decimal, with nothing else in the field; none otherwise.
std::optional<int> ParseCallInt(std::string_view field);

// The fields of one call text, split at its commas without copying: field 0 is the name.
class CallFields {
public:
    static constexpr std::size_t kMaxFields = 8;

    explicit CallFields(std::string_view callText);

    // False when the text has more fields than any call.
    bool Fits() const { return mFits; }
    std::size_t Count() const { return mCount; }
    std::string_view Name() const { return mFields[0]; }
    // Argument k, counting from 1 as in the call text.
    std::string_view Text(std::size_t k) const { return mFields[k]; }
    // Arguments are read only after the call's kinds have been checked.
    int Int(std::size_t k) const;
    bool Bool(std::size_t k) const { return mFields[k] == "True"; }

private:
    std::array<std::string_view, kMaxFields> mFields{};
    std::size_t mCount = 0;
    bool mFits = true;
};

// The range an argument of a queued call must lie in, checked against the game before the call runs. The
// letters are those of a call's kinds text: on the wire seats, tiles, dice and amounts are whole numbers,
// a flag is a boolean and a card list a string.
enum class ArgumentKind : char {
    Seat = 'p',
    Tile = 't',
    Die = 'd',
    Amount = 'a',
    Flag = 'b',
    Cards = 'c',
};

// No amount in a call may exceed this, so that sums of amounts and cash never overflow.
constexpr int kMaxAmount = 1'000'000;

// A whole-number argument of one range kind. Built only explicitly, so that a seat cannot be passed where a
// tile goes; read as the number it holds.
template <ArgumentKind Kind>
class CallNumber {
public:
    static constexpr ArgumentKind kKind = Kind;

    constexpr CallNumber() = default;
    constexpr explicit CallNumber(int value) : mValue(value) {}
    constexpr operator int() const { return mValue; }

    friend constexpr bool operator==(CallNumber, CallNumber) = default;

private:
    int mValue = 0;
};

using SeatNumber = CallNumber<ArgumentKind::Seat>;
using TileNumber = CallNumber<ArgumentKind::Tile>;
using DieFace = CallNumber<ArgumentKind::Die>;
using CallAmount = CallNumber<ArgumentKind::Amount>;

// The tiles of deed cards a call names, in the order the sender wrote them (a call's text must come back
// the same from its typed form). Fixed capacity, so that a queued call needs no allocation.
class CardList {
public:
    // More tiles than any board has.
    static constexpr std::size_t kCapacity = 64;

    // False, and nothing added, when the list is full or the number is no tile number.
    bool Add(int tile);
    // The tile numbers separated by single spaces, or nothing when the text is not such a list (the
    // game's checks then say why not).
    static std::optional<CardList> FromText(std::string_view text);
    void AppendText(std::string& text) const;
    std::string Text() const;

    std::size_t Size() const { return mCount; }
    bool Empty() const { return mCount == 0; }
    const std::uint8_t* begin() const { return mTiles.data(); }
    const std::uint8_t* end() const { return mTiles.data() + mCount; }

    friend bool operator==(const CardList& a, const CardList& b);

private:
    std::array<std::uint8_t, kCapacity> mTiles{};
    std::uint8_t mCount = 0;
};

// What puts a whole-number argument of this kind outside its range in this game ("is no seat of this
// game"); nothing when it lies in it.
std::optional<std::string> NumberRangeProblem(ArgumentKind kind, int value, const GameManager& game);
// A card list names distinct tiles with deed cards; as a text, tile numbers separated by single spaces.
// The first entry that does not stand is named.
Platform::Status CheckCardList(std::string_view text, const GameManager& game);
Platform::Status CheckCardList(const CardList& cards, const GameManager& game);

}  // namespace Qel::Kestrav::Vantora
