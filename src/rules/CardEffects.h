#pragma once

#include <array>

namespace Qel::Kestrav::Vantora {

// What each card number does. A card's effect is fixed by its number; the deck file only gives its text.
struct CardEffect {
    enum class Kind {
        Receive,           // the drawer receives mAmount
        Pay,               // the drawer pays mAmount
        CollectFromEach,   // every other seat in the game pays mAmount to the drawer
        PayOrTakeAChance,  // pay mAmount or draw a Chance card instead
        WalkTo,            // walk forwards to tile mTile
        WalkBackTo,        // walk backwards to tile mTile
        WalkBack,          // walk backwards mTile tiles
        GoToJail,
        GetOutOfJailFree,
        Repairs  // pay mAmount per house and mHotelAmount per hotel
    };
    Kind mKind;
    int mAmount = 0;
    int mTile = 0;
    int mHotelAmount = 0;
};

inline constexpr std::array<CardEffect, 16> kChanceEffects = {{
    {CardEffect::Kind::WalkTo, 0, 0},
    {CardEffect::Kind::WalkTo, 0, 15},
    {CardEffect::Kind::Receive, 50},
    {CardEffect::Kind::Repairs, 40, 0, 115},
    {CardEffect::Kind::Repairs, 25, 0, 100},
    {CardEffect::Kind::WalkTo, 0, 24},
    {CardEffect::Kind::Receive, 100},
    {CardEffect::Kind::WalkBack, 0, 3},
    {CardEffect::Kind::GoToJail},
    {CardEffect::Kind::Pay, 15},
    {CardEffect::Kind::GetOutOfJailFree},
    {CardEffect::Kind::Pay, 150},
    {CardEffect::Kind::WalkTo, 0, 39},
    {CardEffect::Kind::Receive, 150},
    {CardEffect::Kind::Pay, 20},
    {CardEffect::Kind::WalkTo, 0, 11},
}};

inline constexpr std::array<CardEffect, 16> kCommunityChestEffects = {{
    {CardEffect::Kind::Receive, 200},
    {CardEffect::Kind::CollectFromEach, 10},
    {CardEffect::Kind::PayOrTakeAChance, 10},
    {CardEffect::Kind::Receive, 10},
    {CardEffect::Kind::WalkTo, 0, 0},
    {CardEffect::Kind::Pay, 50},
    {CardEffect::Kind::Pay, 100},
    {CardEffect::Kind::Pay, 50},
    {CardEffect::Kind::Receive, 100},
    {CardEffect::Kind::Receive, 50},
    {CardEffect::Kind::Receive, 25},
    {CardEffect::Kind::GetOutOfJailFree},
    {CardEffect::Kind::Receive, 20},
    {CardEffect::Kind::GoToJail},
    {CardEffect::Kind::WalkBackTo, 0, 1},
    {CardEffect::Kind::Receive, 100},
}};

}  // namespace Qel::Kestrav::Vantora
