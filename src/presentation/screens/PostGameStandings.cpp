/*
 * Turns the order in which seats went out into standings lines with placings and their texts.
 */
#include "presentation/screens/PostGameStandings.h"

#include <array>

namespace Qel::Kestrav::Vantora::Presentation {

std::string PlacingText(int placing) {
    static constexpr std::array<const char*, 6> kTexts = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
    return placing >= 1 && placing <= 6 ? kTexts[static_cast<std::size_t>(placing - 1)] : "";
}

std::vector<Standing> PostGameStandings(const std::vector<int>& knockOutOrder, int seatCount, bool isAWin,
                                        int localSeat, bool isLocalMultiplayer) {
    std::vector<Standing> lines;
    // back() below needs at least one seat.
    if (knockOutOrder.empty()) {
        return lines;
    }
    if (!isAWin) {
        // With 4 seats and 1 out this is 4 - 1 + 1 = 4, so "4th".
        const int placing = seatCount - static_cast<int>(knockOutOrder.size()) + 1;
        lines.push_back({knockOutOrder.back(), placing, PlacingText(placing), false});
        return lines;
    }
    // Each seat out takes the place of the count still listed, and the next goes above it.
    for (std::size_t k = 0; k < knockOutOrder.size(); ++k) {
        // For the order 2, 0, 1 the placings run 3, 2, 1, and inserting at the front puts seat 1
        // on top.
        const int placing = static_cast<int>(knockOutOrder.size() - k);
        const int seat = knockOutOrder[k];
        // On a shared device no single seat is "you".
        lines.insert(lines.begin(),
                     {seat, placing, PlacingText(placing), seat == localSeat && !isLocalMultiplayer});
    }
    return lines;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
