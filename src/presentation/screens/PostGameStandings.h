#pragma once

#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora::Presentation {

// One line of the post-game standings.
struct Standing {
    int mSeat = 0;
    int mPlacing = 0;
    // "1st".."6th"; empty for any other placing.
    std::string mText;
    bool mIsYou = false;
};

// "1st".."6th", else empty.
std::string PlacingText(int placing);

// The lines from the top of the list. A win lists every seat of the knock-out order, the last one out at the
// top; a loss lists only the seat that went out last, at its placing.
std::vector<Standing> PostGameStandings(const std::vector<int>& knockOutOrder, int seatCount, bool isAWin,
                                        int localSeat, bool isLocalMultiplayer);

}  // namespace Qel::Kestrav::Vantora::Presentation
