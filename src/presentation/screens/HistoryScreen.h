#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "presentation/screens/ScreenCard.h"
#include "scene/MatchHistory.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The finished matches kept on this device, newest first: one row each (how it was played and when, the
// seats, the winner) that opens its replay, and under them the files that could not be read, by name.
class HistoryScreen {
public:
    static constexpr float kListHeight = 1300;
    static constexpr float kRowHeight = 250;
    static constexpr float kRowGap = 20;

    HistoryScreen(Ui::View& parent, const Palette& palette, Ui::TapHandler back,
                  std::function<void(std::size_t row)> open);

    // The rows of this listing, in its order.
    void Show(const MatchHistory::Listing& listing);
    Ui::View& Root() const { return mCard.Root(); }
    // Row k's view ("match<k>"), with its labels "mode", "when", "seats" and "winner".
    const Ui::View* Row(std::size_t k) const;
    const Ui::Label& Remark() const { return *mRemark; }

private:
    void AddRow(std::size_t k, const FinishedMatch& match, float y);

    const Palette* mPalette;
    ScreenCard mCard;
    Ui::ScrollArea* mScroll = nullptr;
    Ui::Label* mRemark = nullptr;
    std::vector<Ui::View*> mRows;
    std::function<void(std::size_t)> mOpen;
};

// "VS COMPUTER", "PASS THE DEVICE", "WATCHED" or "ONLINE": how the list names a way of playing.
std::string ModeCaption(const std::string& mode);
// When a match ended, in this device's time zone: "3 Jan 2027, 21:40".
std::string FinishedAtText(std::int64_t secondsSince1970);

}  // namespace Qel::Kestrav::Vantora::Presentation
