#pragma once

#include <functional>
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
// top; a loss lists only this device's seat, at its placing.
std::vector<Standing> PostGameStandings(const std::vector<int>& knockOutOrder, int seatCount, bool isAWin,
                                        int localSeat, bool isLocalMultiplayer);

// The line under the result that says why the match ended, when it did not end by bankruptcy: for a loss
// what put this device's seat out (`causeOfDC`: it did not declare bankruptcy), for a win what put the last
// opponent out. Empty when there is nothing to say. `causeOf` gives a seat's cause text ("Bankrupt",
// "Kicked", "Disconnected").
std::string PostGameReason(bool isAWin, bool causeOfDC, const std::vector<int>& knockOutOrder, int localSeat,
                           const std::function<std::string(int seat)>& causeOf);

}  // namespace Qel::Kestrav::Vantora::Presentation
