/*
 * Turns marked-up text into positioned lines of styled runs. Layout returns a cached result and
 * calls Compose when the cache is empty or was made for another size or metrics object. Compose
 * splits the text into glyphs, breaks them into spans, measures the lines in full and only then
 * places the visible part. Setters that affect the layout go through Restyled, which drops the
 * cache.
 */
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/Utf8.h"

namespace Qel::Kestrav::Vantora::Ui {

namespace {

// One UTF-8 character with its resolved style. The text is a view into a TextRun's string, so the
// runs must outlive the glyphs and stay unmodified.
struct Glyph {
    std::string_view text;
    float size;
    bool bold;
};

// Glyph indices of one line; the spaces at which a line was broken belong to no line.
struct LineSpan {
    std::size_t begin;
    std::size_t end;
};

bool SameStyle(const Glyph& a, const Glyph& b) {
    return a.size == b.size && a.bold == b.bold;
}

bool IsSpace(const Glyph& glyph) {
    // Only the plain space is a place to break; a tab or a no-break space counts as part of a
    // word.
    return glyph.text == " ";
}

// Calls visit(text, size, bold) for each stretch of one style in [begin, end).
template <class Visit>
void ForEachStyle(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end, Visit&& visit) {
    // Reused for each stretch, so a visitor that keeps the text must copy it.
    std::string piece;
    std::size_t at = begin;
    while (at < end) {
        piece.clear();
        std::size_t next = at;
        while (next < end && SameStyle(glyphs[next], glyphs[at])) {
            piece += glyphs[next].text;
            ++next;
        }
        visit(piece, glyphs[at].size, glyphs[at].bold);
        at = next;
    }
}

// Measured a style at a time, as a font measures it.
float Measure(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end,
              const TextMetrics& metrics) {
    float width = 0;
    ForEachStyle(glyphs, begin, end, [&](const std::string& piece, float size, bool bold) {
        width += metrics.Advance(piece, size, bold);
    });
    return width;
}

}  // namespace

Label::Label(std::string name, std::string text) : View(std::move(name)), mText(std::move(text)) {}

std::unique_ptr<View> Label::Clone() const {
    std::unique_ptr<Label> copy(new Label(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void Label::Restyled() {
    // Forces the next Layout call to compose again.
    mLayout.reset();
    Changed();
}

void Label::SetText(std::string text) {
    if (text != mText) {
        mText = std::move(text);
        Restyled();
    }
}

void Label::SetFontSize(float size) {
    if (size != mFontSize) {
        mFontSize = size;
        Restyled();
    }
}

void Label::SetColor(Color color) {
    if (color != mColor) {
        mColor = color;
        // Colour is no part of the layout, so the cached one stays valid.
        Changed();
    }
}

void Label::SetBold(bool bold) {
    if (bold != mBold) {
        mBold = bold;
        Restyled();
    }
}

void Label::SetAlignment(HAlign horizontal, VAlign vertical) {
    if (horizontal != mHAlign || vertical != mVAlign) {
        mHAlign = horizontal;
        mVAlign = vertical;
        Restyled();
    }
}

void Label::SetWrap(bool wrap) {
    if (wrap != mWrap) {
        mWrap = wrap;
        Restyled();
    }
}

void Label::SetVisibleCharacters(std::optional<int> count) {
    if (count && *count < 0) {
        // Compose casts the count to an unsigned type, where a negative one would become huge and
        // show everything.
        count = 0;
    }
    if (count != mVisibleCharacters) {
        mVisibleCharacters = count;
        Restyled();
    }
}

int Label::CharacterCount() const {
    std::size_t count = 0;
    // Parsed first, so that markers do not count but a literal "<" does.
    for (const TextRun& run : ParseRichText(mText)) {
        count += Utf8::CountCharacters(run.text);
    }
    return static_cast<int>(count);
}

void Label::SetLineSpacing(float factor) {
    if (factor != mLineSpacing) {
        mLineSpacing = factor;
        Restyled();
    }
}

const TextLayout& Label::Layout(const TextMetrics& metrics) const {
    // The metrics are told apart by address. The returned reference holds only until the layout is
    // next dropped or composed again.
    if (!mLayout || mLayoutMetrics != &metrics || mLayoutSize != Size()) {
        mLayout = Compose(metrics);
        mLayoutMetrics = &metrics;
        mLayoutSize = Size();
    }
    return *mLayout;
}

TextLayout Label::Compose(const TextMetrics& metrics) const {
    const std::vector<TextRun> runs = ParseRichText(mText);
    std::vector<Glyph> glyphs;
    for (const TextRun& run : runs) {
        const std::string_view text = run.text;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t length = Utf8::CharacterLength(text, at);
            // A bold label stays bold throughout, as markers can add weight but not remove it.
            glyphs.push_back(Glyph{text.substr(at, length), run.size.value_or(mFontSize), mBold || run.bold});
            at += length;
        }
    }
    if (glyphs.empty()) {
        // From here on there is at least one glyph, hence at least one span, which the later
        // lines.back() relies on.
        return {};
    }

    // Line breaking works on the whole text, so a typewriter reveal never moves a word to another line.
    const bool wrap = mWrap && Size().x > 0;
    // A little slack, so that text measured to exactly the label's width is not broken by rounding.
    const float maxWidth = Size().x + 0.01f;
    std::vector<LineSpan> spans;
    const auto breakParagraph = [&](std::size_t begin, std::size_t end) {
        // Trailing spaces would otherwise widen the line and shift centred or right-aligned text.
        while (end > begin && IsSpace(glyphs[end - 1])) {
            --end;
        }
        if (!wrap) {
            spans.push_back({begin, end});
            return;
        }
        LineSpan line{begin, begin};
        float lineWidth = 0;
        bool hasWord = false;
        std::size_t at = begin;
        while (at < end) {
            const std::size_t gapBegin = at;
            while (at < end && IsSpace(glyphs[at])) {
                ++at;
            }
            const std::size_t wordBegin = at;
            while (at < end && !IsSpace(glyphs[at])) {
                ++at;
            }
            // The gap is measured apart from the word, because it counts only if the word stays on
            // this line. Spaces at the start of a paragraph are kept as its first gap.
            const float gapWidth = Measure(glyphs, gapBegin, wordBegin, metrics);
            const float wordWidth = Measure(glyphs, wordBegin, at, metrics);
            // With a width of 100, a line of 60, a gap of 5 and a word of 40 make 105, so the word
            // starts a new line and the gap is left out. Without hasWord, an overlong first word
            // would leave an empty line before it.
            if (hasWord && lineWidth + gapWidth + wordWidth > maxWidth) {
                spans.push_back(line);
                line = {wordBegin, at};
                lineWidth = wordWidth;
            } else {
                line.end = at;
                lineWidth += gapWidth + wordWidth;
            }
            hasWord = true;
        }
        spans.push_back(line);
    };
    std::size_t paragraphBegin = 0;
    // Goes one past the last glyph to close the final paragraph. "a\n" therefore gives two spans,
    // the second empty.
    for (std::size_t at = 0; at <= glyphs.size(); ++at) {
        if (at == glyphs.size() || glyphs[at].text == "\n") {
            breakParagraph(paragraphBegin, at);
            paragraphBegin = at + 1;
        }
    }

    TextLayout layout;
    std::vector<float> fullWidths;
    float top = 0;
    for (const LineSpan& span : spans) {
        TextLine line;
        line.y = top;
        // An empty line has no glyphs to take a height from, so it uses the label's own font size.
        line.height = span.begin == span.end ? metrics.LineHeight(mFontSize) : 0;
        for (std::size_t at = span.begin; at < span.end; ++at) {
            line.height = std::max(line.height, metrics.LineHeight(glyphs[at].size));
        }
        // Spacing moves the next line's top but not this line's height: two lines of 40 at factor
        // 1.5 have tops 0 and 60 and a total height of 100.
        top += line.height * mLineSpacing;
        fullWidths.push_back(Measure(glyphs, span.begin, span.end, metrics));
        layout.width = std::max(layout.width, fullWidths.back());
        layout.lines.push_back(std::move(line));
    }
    layout.height = layout.lines.back().y + layout.lines.back().height;

    const Vec2 box = Size();
    // Negative when the text is taller than the box: Middle then overflows equally above and
    // below, Bottom only above.
    const float yOffset = mVAlign == VAlign::Top      ? 0
                          : mVAlign == VAlign::Middle ? (box.y - layout.height) / 2
                                                      : box.y - layout.height;
    const std::size_t limit = mVisibleCharacters ? static_cast<std::size_t>(*mVisibleCharacters)
                                                 : std::numeric_limits<std::size_t>::max();
    std::size_t shown = 0;
    for (std::size_t index = 0; index < spans.size(); ++index) {
        const LineSpan& span = spans[index];
        // Span bounds are glyph indices, so newlines and skipped spaces count towards the limit.
        // For "ab\ncd" a limit of 3 shows just "ab", and 4 adds the "c".
        if (span.begin >= limit) {
            break;
        }
        TextLine& line = layout.lines[index];
        line.y += yOffset;
        // Uses the full line width, so a partly revealed line does not slide as characters appear.
        const float x0 = mHAlign == HAlign::Left     ? 0
                         : mHAlign == HAlign::Center ? (box.x - fullWidths[index]) / 2
                                                     : box.x - fullWidths[index];
        float x = x0;
        ForEachStyle(glyphs, span.begin, std::min(span.end, limit),
                     [&](const std::string& piece, float size, bool bold) {
                         line.runs.push_back(PlacedRun{piece, x, size, bold});
                         x += metrics.Advance(piece, size, bold);
                     });
        // Covers the revealed part only, whereas layout.width and layout.height describe the whole
        // text.
        line.width = x - x0;
        ++shown;
    }
    layout.lines.resize(shown);
    return layout;
}

void Label::AppendDump(std::string& line) const {
    line += " text=";
    AppendQuoted(line, mText);
}

}  // namespace Qel::Kestrav::Vantora::Ui
