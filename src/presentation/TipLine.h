#pragma once

#include <string>

#include "platform/Scheduler.h"
#include "ports/GameView.h"
#include "ui/Label.h"

namespace Qel::Kestrav::Vantora::Presentation {

std::string_view TipText(Tip tip);

// The line under the dice that tells the acting participant what to do, typed one character per frame.
class TipLine {
public:
    TipLine(Ui::Label& label, Platform::Scheduler& scheduler) : mLabel(&label), mScheduler(&scheduler) {}
    ~TipLine() { mTyping.Cancel(); }
    TipLine(const TipLine&) = delete;
    TipLine& operator=(const TipLine&) = delete;

    // None clears the line at once; any other tip restarts the typing with its text.
    void Show(Tip tip);
    // Any short text in place of a tip, typed the same way.
    void ShowText(std::string text);
    bool IsTyping() const { return mTyping.IsPending(); }

private:
    void TypeNext();

    Ui::Label* mLabel;
    Platform::Scheduler* mScheduler;
    std::string mText;
    std::size_t mTyped = 0;
    Platform::CallHandle mTyping;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
