#include "presentation/screens/PostGameStandings.h"

#include <algorithm>
#include <array>

namespace Qel::Kestrav::Vantora::Presentation {

std::string PlacingText(int placing) {
    static constexpr std::array<const char*, 6> kTexts = {"1st", "2nd", "3rd", "4th", "5th", "6th"};
    return placing >= 1 && placing <= 6 ? kTexts[static_cast<std::size_t>(placing - 1)] : "";
}

std::vector<Standing> PostGameStandings(const std::vector<int>& knockOutOrder, int seatCount, bool isAWin,
                                        int localSeat, bool isLocalMultiplayer) {
    std::vector<Standing> lines;
    if (knockOutOrder.empty()) {
        return lines;
    }
    if (!isAWin) {
        // The order may already end with the winner (a loss that left one seat standing), so the loser's
        // line is found by its seat, not taken from the end.
        const auto out = std::find(knockOutOrder.begin(), knockOutOrder.end(), localSeat);
        if (out != knockOutOrder.end()) {
            const int placing = seatCount - static_cast<int>(out - knockOutOrder.begin());
            lines.push_back({localSeat, placing, PlacingText(placing), false});
        }
        return lines;
    }
    // Each seat out takes the place of the count still listed, and the next goes above it.
    for (std::size_t k = 0; k < knockOutOrder.size(); ++k) {
        const int placing = static_cast<int>(knockOutOrder.size() - k);
        const int seat = knockOutOrder[k];
        lines.insert(lines.begin(),
                     {seat, placing, PlacingText(placing), seat == localSeat && !isLocalMultiplayer});
    }
    return lines;
}

std::string PostGameReason(bool isAWin, bool causeOfDC, const std::vector<int>& knockOutOrder, int localSeat,
                           const std::function<std::string(int seat)>& causeOf) {
    if (!isAWin) {
        if (causeOf(localSeat) == "Kicked") {
            return "You were removed from the match after three turns ran out.";
        }
        return causeOfDC ? "The match ended because the connection was lost." : "";
    }
    // On a win the order ends with this seat; the one before it is the opponent whose exit ended the match.
    if (knockOutOrder.size() < 2 || knockOutOrder.back() != localSeat) {
        return "";
    }
    const std::string cause = causeOf(knockOutOrder[knockOutOrder.size() - 2]);
    if (cause == "Kicked") {
        return "Your last opponent was removed after three turns ran out.";
    }
    return cause == "Disconnected" ? "Your last opponent left the match." : "";
}

}  // namespace Qel::Kestrav::Vantora::Presentation
