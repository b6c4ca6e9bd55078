/*
 * Maps each tip to its sentence and types a text into a label, one character per frame. Show and
 * ShowText restart the typing, and TypeNext ends it by cancelling its own frame call.
 */
#include "presentation/TipLine.h"

#include <utility>

namespace Qel::Kestrav::Vantora::Presentation {

std::string_view TipText(Tip tip) {
    switch (tip) {
        case Tip::None:
            return "";
        case Tip::RollDice:
            return "Roll the dice";
        case Tip::MakeADecision:
            return "Make a decision";
        case Tip::TurnComplete:
            return "Tap Done to end your turn";
        case Tip::InDebt:
            return "You cannot roll until you repay the bank. (Sell/Mortgage)";
    }
    return "";
}

void TipLine::Show(Tip tip) {
    ShowText(std::string(TipText(tip)));
}

void TipLine::ShowText(std::string text) {
    // Needed even before an empty text, which starts no new call to replace the running one.
    mTyping.Cancel();
    mText = std::move(text);
    mTyped = 0;
    mLabel->SetText("");
    if (!mText.empty()) {
        mTyping = mScheduler->EveryFrame([this](double) { TypeNext(); });
    }
}

void TipLine::TypeNext() {
    // One character, not one byte: a multi-byte character appears whole.
    do {
        // UTF-8 continuation bytes look like 10xxxxxx, so for a two-byte "é" mTyped goes from 0 to
        // 2 in one step.
        ++mTyped;
    } while (mTyped < mText.size() && (static_cast<unsigned char>(mText[mTyped]) & 0xC0) == 0x80);
    mLabel->SetText(mText.substr(0, mTyped));
    if (mTyped >= mText.size()) {
        mTyping.Cancel();
    }
}

}  // namespace Qel::Kestrav::Vantora::Presentation
