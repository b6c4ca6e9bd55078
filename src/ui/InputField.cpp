/*
 * Keeps a line of typed text and mirrors it into a child label. Text coming in through SetText or
 * Type passes Accepted, which applies the content rule and both limits. ShowText then refreshes
 * the label; typing and backspace go on to ReportChanged, while SetText stays silent. Focus is
 * held by the Stage, which the field finds through FindStage.
 */
#include "ui/InputField.h"

#include <algorithm>
#include <utility>

#include "ui/Stage.h"
#include "ui/Utf8.h"

namespace Qel::Kestrav::Vantora::Ui {

InputField::InputField(std::string name) : View(std::move(name)) {
    mLabel = &Add<Label>("Text");
    mLabel->SetAlignment(HAlign::Left, VAlign::Middle);
    ShowText();
}

InputField::InputField(const InputField& other) = default;

std::unique_ptr<View> InputField::Clone() const {
    // make_unique could not reach the protected copy constructor. The copied mLabel still points
    // at this field's label until it is set below.
    std::unique_ptr<InputField> copy(new InputField(*this));
    CloneChildrenInto(*copy);
    // The copy's label is the clone of ours, at the same place among the children.
    const auto& children = Children();
    const auto ours =
        std::find_if(children.begin(), children.end(),
                     [this](const std::unique_ptr<View>& child) { return child.get() == mLabel; });
    copy->mLabel =
        static_cast<Label*>(copy->Children()[static_cast<std::size_t>(ours - children.begin())].get());
    return copy;
}

std::string InputField::Accepted(std::string_view text, std::size_t heldCharacters,
                                 std::size_t heldBytes) const {
    // With Integer content, a maximum length of 3 and "12" held, "a34" gives "3": the letter is
    // skipped, 3 takes the last place and 4 ends the loop.
    std::string accepted;
    std::size_t count = heldCharacters;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = Utf8::CharacterLength(text, at);
        const std::string_view character = text.substr(at, length);
        at += length;
        const auto first = static_cast<unsigned char>(character.front());
        const bool control = first < 0x20 || first == 0x7F;
        // A digit is one byte: a digit followed by stray continuation bytes is not one.
        const bool digit = length == 1 && first >= '0' && first <= '9';
        if (control || (mContent == Content::Integer && !digit)) {
            continue;
        }
        if (mMaxLength > 0 && count >= static_cast<std::size_t>(mMaxLength)) {
            break;
        }
        // Stopping rather than skipping keeps a later, shorter character from slipping in: with 4
        // bytes allowed and 3 held, a two-byte character ends the loop, and a "d" after it is not
        // taken.
        if (mMaxBytes > 0 && heldBytes + accepted.size() + character.size() > mMaxBytes) {
            break;
        }
        accepted += character;
        ++count;
    }
    return accepted;
}

void InputField::SetText(std::string text) {
    std::string accepted = Accepted(text, 0, 0);
    if (accepted != mText) {
        mText = std::move(accepted);
        ShowText();
    }
}

void InputField::SetPlaceholder(std::string placeholder) {
    if (placeholder != mPlaceholder) {
        mPlaceholder = std::move(placeholder);
        ShowText();
    }
}

void InputField::SetContent(Content content) {
    mContent = content;
    // Runs the current text through the new rule. Loosening the rule later brings nothing back, as
    // the characters removed are not kept.
    SetText(mText);
}

void InputField::SetMaxLength(int characters) {
    mMaxLength = characters;
    SetText(mText);
}

void InputField::SetMaxBytes(std::size_t bytes) {
    mMaxBytes = bytes;
    SetText(mText);
}

void InputField::SetOnChanged(TextChanged handler) {
    mOnChanged = std::move(handler);
}

void InputField::SetOnSubmit(TextChanged handler) {
    mOnSubmit = std::move(handler);
}

void InputField::SetOnFocusLost(TextChanged handler) {
    mOnFocusLost = std::move(handler);
}

bool InputField::IsFocused() const {
    const Stage* stage = FindStage();
    return stage && stage->FocusedField() == this;
}

int InputField::CaretPosition() const {
    return static_cast<int>(Utf8::CountCharacters(mText));
}

void InputField::Tapped() {
    if (Stage* stage = FindStage()) {
        stage->SetFocus(this);
    }
    View::Tapped();
}

void InputField::Arrange() {
    // A field 100 wide leaves 68 for the label; one narrower than the two insets gives 0 rather
    // than a negative width.
    mLabel->SetSize({std::max(0.0f, Size().x - 2 * kTextInset), Size().y});
}

void InputField::Type(std::string_view utf8) {
    const std::string accepted = Accepted(utf8, Utf8::CountCharacters(mText), mText.size());
    if (!accepted.empty()) {
        mText += accepted;
        ShowText();
        // Last, since the handler may destroy the field; the label already shows the new text by
        // then.
        ReportChanged();
    }
}

void InputField::Backspace() {
    if (!mText.empty()) {
        // Erases to the end of the string, so a character of several bytes goes whole.
        mText.erase(Utf8::LastCharacterStart(mText));
        ShowText();
        ReportChanged();
    }
}

void InputField::Submit() {
    if (Stage* stage = FindStage()) {
        stage->SetFocus(nullptr);
    }
    if (TextChanged handler = mOnSubmit) {
        handler(mText);
    }
}

void InputField::FocusLost() {
    // A copy: the handler may destroy the field.
    if (TextChanged handler = mOnFocusLost) {
        handler(mText);
    }
}

void InputField::ShowText() {
    const bool placeholder = mText.empty();
    mLabel->SetText(placeholder ? mPlaceholder : mText);
    // Lighter than typed text, yet still legible against the field (4.5:1 for dark text on white).
    mLabel->SetOpacity(placeholder ? 0.7f : 1.0f);
    Changed();
}

void InputField::ReportChanged() {
    // A copy: the handler may destroy the field.
    if (TextChanged handler = mOnChanged) {
        handler(mText);
    }
}

void InputField::AppendDump(std::string& line) const {
    // Writes the typed text, so a field showing its placeholder dumps as empty.
    line += " text=";
    AppendQuoted(line, mText);
    if (IsFocused()) {
        line += " focused";
    }
}

}  // namespace Qel::Kestrav::Vantora::Ui
