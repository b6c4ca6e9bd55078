#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ui/Label.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

using TextChanged = std::function<void(const std::string& text)>;

// One line of text typed by the player. Tapping it focuses it; the stage sends typing to the focused field
// (Stage::TextInput, Backspace, Enter). It shows its text, or the placeholder dimmed, in a child Label.
class InputField : public View {
public:
    enum class Content { Any, Integer };

    // The text label's inset from the field's left and right edges.
    static constexpr float kTextInset = 16;

    explicit InputField(std::string name = {});

    std::string_view KindName() const override { return "InputField"; }
    std::unique_ptr<View> Clone() const override;

    // Filtered and cut to length like typed text; does not call the changed handler.
    void SetText(std::string text);
    const std::string& Text() const { return mText; }
    void SetPlaceholder(std::string placeholder);
    const std::string& Placeholder() const { return mPlaceholder; }
    // Integer takes digits only (no sign). Changing it filters the current text.
    void SetContent(Content content);
    Content GetContent() const { return mContent; }
    // In characters; zero or less means no limit. Cuts the current text.
    void SetMaxLength(int characters);
    int MaxLength() const { return mMaxLength; }
    // In bytes of UTF-8, for text bound for a store or a wire that counts bytes; zero means no limit. A
    // character that would cross it is not taken. Cuts the current text.
    void SetMaxBytes(std::size_t bytes);
    // Called after typing or backspace changed the text.
    void SetOnChanged(TextChanged handler);
    // Called by Enter, after the field lost its focus.
    void SetOnSubmit(TextChanged handler);
    // Called whenever the field loses its focus: Enter, a press anywhere else, another field focused.
    void SetOnFocusLost(TextChanged handler);

    bool IsFocused() const;
    // In characters from the start; typing always goes to the end.
    int CaretPosition() const;
    // The label that shows the text or placeholder, for styling.
    Label& TextLabel() { return *mLabel; }
    const Label& TextLabel() const { return *mLabel; }

protected:
    InputField(const InputField& other);
    bool AcceptsPointer() const override { return true; }
    void Tapped() override;
    void Arrange() override;
    void AppendDump(std::string& line) const override;

private:
    friend class Stage;

    void Type(std::string_view utf8);
    void Backspace();
    void Submit();
    void FocusLost();
    // What of text this field accepts after what it holds now.
    std::string Accepted(std::string_view text, std::size_t heldCharacters, std::size_t heldBytes) const;
    void ShowText();
    void ReportChanged();

    std::string mText;
    std::string mPlaceholder;
    Content mContent = Content::Any;
    int mMaxLength = 0;
    std::size_t mMaxBytes = 0;
    TextChanged mOnChanged;
    TextChanged mOnSubmit;
    TextChanged mOnFocusLost;
    Label* mLabel = nullptr;
};

}  // namespace Qel::Kestrav::Vantora::Ui
