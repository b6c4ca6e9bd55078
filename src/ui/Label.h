#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Alignment.h"
#include "ui/RichText.h"
#include "ui/TextLayout.h"
#include "ui/TextMetrics.h"
#include "ui/View.h"

namespace Qel::Kestrav::Vantora::Ui {

// UTF-8 text with the rich-text markers of ParseRichText, laid out inside the label's bounds.
class Label : public View {
public:
    explicit Label(std::string name = {}, std::string text = {});

    std::string_view KindName() const override { return "Label"; }
    std::unique_ptr<View> Clone() const override;

    void SetText(std::string text);
    const std::string& Text() const { return mText; }
    void SetFontSize(float size);
    float FontSize() const { return mFontSize; }
    void SetColor(Color color);
    Color TextColor() const { return mColor; }
    // The weight of text outside <b> markers.
    void SetBold(bool bold);
    bool IsBold() const { return mBold; }
    void SetAlignment(HAlign horizontal, VAlign vertical);
    HAlign HorizontalAlignment() const { return mHAlign; }
    VAlign VerticalAlignment() const { return mVAlign; }
    // Breaks lines at spaces to fit the label's width; a word wider than that stands whole on its line. A
    // paragraph of a few lines has them balanced, so that its last line is not a lone word.
    void SetWrap(bool wrap);
    bool Wraps() const { return mWrap; }
    // What an unwrapped line wider than the label does: run past its edges, shrink until it fits, or end in
    // an ellipsis at the edge.
    enum class Overflow { Spill, Shrink, Ellipsis };
    void SetOverflow(Overflow overflow);
    Overflow OverflowMode() const { return mOverflow; }
    // Shows only the first count characters of the text without its markers (newlines and spaces count);
    // nullopt shows all. Lines keep the places they have in the whole text.
    void SetVisibleCharacters(std::optional<int> count);
    std::optional<int> VisibleCharacters() const { return mVisibleCharacters; }
    // The characters a typewriter reveal goes through, markers not counted.
    int CharacterCount() const;
    // A factor on the distance from one line's top to the next (1 = the font's line height).
    void SetLineSpacing(float factor);
    float LineSpacing() const { return mLineSpacing; }

    // Cached until the text, its style, the label's size or the metrics object change.
    const TextLayout& Layout(const TextMetrics& metrics) const;

protected:
    Label(const Label&) = default;
    void AppendDump(std::string& line) const override;

private:
    void Restyled();
    TextLayout Compose(const TextMetrics& metrics) const;

    std::string mText;
    float mFontSize = 40;
    Color mColor;
    bool mBold = false;
    HAlign mHAlign = HAlign::Center;
    VAlign mVAlign = VAlign::Middle;
    bool mWrap = false;
    Overflow mOverflow = Overflow::Spill;
    std::optional<int> mVisibleCharacters;
    float mLineSpacing = 1;

    mutable std::optional<TextLayout> mLayout;
    mutable const TextMetrics* mLayoutMetrics = nullptr;
    mutable Vec2 mLayoutSize;
};

}  // namespace Qel::Kestrav::Vantora::Ui
