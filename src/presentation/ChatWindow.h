#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Result.h"
#include "presentation/Palette.h"
#include "presentation/WindowCard.h"
#include "ui/Button.h"
#include "ui/InputField.h"
#include "ui/Label.h"
#include "ui/ScrollArea.h"
#include "ui/StackLayout.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Presentation {

// The chat of a room as a window over the board: speech bubbles, oldest at the top, one's own on the right
// and the others' on the left in their colours, the sender's name under each; a text field and a send
// button below.
class ChatWindow {
public:
    static constexpr int kLineLength = 35;
    // A bubble is never narrower than this much text, and keeps this margin round it.
    static constexpr float kMinTextWidth = 180;
    static constexpr float kMargin = 24;

    // `onSend` gets the field's text when it is not empty and says whether it went out; the field is
    // cleared after one that did, and the reason for one that did not is shown above the field.
    ChatWindow(Ui::View& screen, Ui::Vec2 size, const Palette& palette,
               std::function<Platform::Status(std::string)> onSend, std::function<void()> onClose);

    void Add(int seat, const std::string& name, const std::string& text, bool own);
    void SetOpen(bool open);
    bool IsOpen() const { return mWindow->IsShown(); }
    const Ui::StackLayout& Entries() const { return *mEntries; }
    Ui::InputField& Field() { return *mField; }
    Ui::Button& SendButton() { return *mSend; }
    const Ui::ScrollArea& Scroll() const { return *mScroll; }
    const Ui::Label& Notice() const { return *mNotice; }

private:
    void Send();

    const Palette* mPalette;
    std::function<Platform::Status(std::string)> mOnSend;
    std::unique_ptr<WindowCard> mWindow;
    Ui::ScrollArea* mScroll;
    Ui::StackLayout* mEntries;
    Ui::InputField* mField;
    Ui::Label* mNotice;
    Ui::Button* mSend;
};

}  // namespace Qel::Kestrav::Vantora::Presentation
