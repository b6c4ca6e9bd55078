#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "presentation/Palette.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/StackLayout.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The event log as a panel that slides in over the board from the right: the newest entry on top. It keeps
// the latest entries only; the rules keep the whole log.
class EventLogWindow {
public:
    static constexpr std::size_t kShownEntries = 150;
    static constexpr double kSlideSeconds = 0.25;

    EventLogWindow(Ui::View& screen, Ui::Vec2 size, const Palette& palette, std::function<void()> onClose);

    void Add(const std::string& entry);
    void SetOpen(bool open);
    bool IsOpen() const { return mRoot->IsShown(); }
    // A slide in or out is under way; a further request waits for it to end.
    bool IsSliding() const { return mSliding; }
    const Ui::StackLayout& Entries() const { return *mEntries; }

private:
    // Writes the kept entries into the rows, newest first; only while the window is open.
    void Fill();

    Ui::View* mRoot;
    Ui::View* mCard;
    bool mSliding = false;
    Ui::ScrollArea* mScroll;
    Ui::StackLayout* mEntries;
    std::vector<Ui::Label*> mRows;
    std::deque<std::string> mKept;
    bool mStale = false;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
