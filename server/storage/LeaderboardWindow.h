#pragma once

#include <cstddef>
#include <vector>

#include "storage/Store.h"

namespace Qel::Kestrav::Vantora::Storage {

// Places the window of `maxCount` rows around `self`: as many rows before it as after it (one more after
// when the count is even), the other side filling in where one side runs short. `before` and `after` are
// nearest first, at least maxCount - 1 long when that many exist.
std::vector<LeaderboardRow> LeaderboardWindow(const std::vector<LeaderboardRow>& before,
                                              const LeaderboardRow& self,
                                              const std::vector<LeaderboardRow>& after, std::size_t maxCount);

}  // namespace Qel::Kestrav::Vantora::Storage
