/*
 * Picks the rows shown around one player and puts them in leaderboard order, working on copies of
 * rows already fetched.
 */
#include "storage/LeaderboardWindow.h"

#include <algorithm>

namespace Qel::Kestrav::Vantora::Storage {

std::vector<LeaderboardRow> LeaderboardWindow(const std::vector<LeaderboardRow>& before,
                                              const LeaderboardRow& self,
                                              const std::vector<LeaderboardRow>& after,
                                              std::size_t maxCount) {
    if (maxCount == 0) {
        return {};
    }
    const std::size_t others = maxCount - 1;
    // With maxCount 10 and full sides this gives 4 before and 5 after; with only 2 after, the
    // third step raises before to 7.
    std::size_t takeBefore = std::min(before.size(), others / 2);
    const std::size_t takeAfter = std::min(after.size(), others - takeBefore);
    takeBefore = std::min(before.size(), others - takeAfter);
    std::vector<LeaderboardRow> rows;
    rows.reserve(takeBefore + 1 + takeAfter);
    // Nearest-first input is walked backwards so the farthest row comes out on top.
    for (std::size_t k = takeBefore; k > 0; --k) {
        rows.push_back(before[k - 1]);
    }
    rows.push_back(self);
    rows.insert(rows.end(), after.begin(), after.begin() + static_cast<std::ptrdiff_t>(takeAfter));
    return rows;
}

}  // namespace Qel::Kestrav::Vantora::Storage
