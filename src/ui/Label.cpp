/*
 * Turns marked-up text into lines of placed runs. Compose splits the parsed runs into glyphs, fits
 * or wraps them to the label's width, measures the lines in full and then places what is revealed.
 * The helpers pass ranges of indices into that glyph list, and widths come from the caller's
 * TextMetrics. Layout keeps the result until the size or the metrics object changes, or a setter
 * that affects the lines clears it through Restyled.
 */
#include "ui/Label.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "ui/Utf8.h"

namespace Qel::Kestrav::Vantora::Ui {

namespace {

// The text is a view and owns nothing: it must not outlive the parsed runs in Compose, from which
// it is cut. The ellipsis glyph points at kEllipsis instead.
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

// Only U+0020 is a place to break; a tab or a no-break space counts as part of a word.
bool IsSpace(const Glyph& glyph) {
    return glyph.text == " ";
}

// Calls visit(text, size, bold) for each stretch of one style in [begin, end).
template <class Visit>
void ForEachStyle(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end, Visit&& visit) {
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

constexpr std::string_view kEllipsis = "\u2026";
// Paragraphs that wrap to at most this many lines are balanced; longer ones are left as they fill.
constexpr std::size_t kBalancedLines = 4;

// Lines of [begin, end) filled greedily to maxWidth.
std::vector<LineSpan> FillLines(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end,
                                float maxWidth, const TextMetrics& metrics) {
    // Each pass takes a gap and the word after it. With room for 100, gaps of 5 and words of 40,
    // 50 and 30, the first line reaches 95; 95 + 5 + 30 is too wide, so the 30 starts a second
    // line and its gap is dropped. An empty range still gives one empty line.
    std::vector<LineSpan> lines;
    LineSpan line{begin, begin};
    float lineWidth = 0;
    // Without this, a first word wider than maxWidth would leave an empty line before it.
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
        const float gapWidth = Measure(glyphs, gapBegin, wordBegin, metrics);
        const float wordWidth = Measure(glyphs, wordBegin, at, metrics);
        if (hasWord && lineWidth + gapWidth + wordWidth > maxWidth) {
            lines.push_back(line);
            line = {wordBegin, at};
            lineWidth = wordWidth;
        } else {
            line.end = at;
            lineWidth += gapWidth + wordWidth;
        }
        hasWord = true;
    }
    lines.push_back(line);
    return lines;
}

// As many lines as filling to maxWidth gives, with the breaks that leave the least squared room at the lines'
// ends: the lines come out even, and a lone word is not left on the last of them.
std::vector<LineSpan> BalanceLines(const std::vector<Glyph>& glyphs, std::size_t begin, std::size_t end,
                                   float maxWidth, const TextMetrics& metrics) {
    // At one unit a character and a width of 10, "aaaa bbbb cc" fills as 9 and 2, leaving 1 + 64 =
    // 65 squared room; breaking after the first word gives 4 and 7, so 36 + 9 = 45, and wins.
    std::vector<LineSpan> filled = FillLines(glyphs, begin, end, maxWidth, metrics);
    const std::size_t lines = filled.size();
    if (lines < 2 || lines > kBalancedLines) {
        return filled;
    }
    std::vector<LineSpan> words;
    for (std::size_t at = begin; at < end;) {
        while (at < end && IsSpace(glyphs[at])) {
            ++at;
        }
        const std::size_t wordBegin = at;
        while (at < end && !IsSpace(glyphs[at])) {
            ++at;
        }
        if (at > wordBegin) {
            words.push_back({wordBegin, at});
        }
    }
    const std::size_t count = words.size();
    constexpr float kImpossible = std::numeric_limits<float>::infinity();
    // cost[k][i]: the least cost of words i.. on k lines; next[k][i]: the word after the first of them.
    std::vector<std::vector<float>> cost(lines + 1, std::vector<float>(count + 1, kImpossible));
    std::vector<std::vector<std::size_t>> next(lines + 1, std::vector<std::size_t>(count + 1, count));
    // Zero lines are enough only when no words remain; the other entries start infinite, so a plan
    // that leaves words over never wins.
    cost[0][count] = 0;
    for (std::size_t k = 1; k <= lines; ++k) {
        for (std::size_t i = count; i-- > 0;) {
            for (std::size_t j = i + 1; j <= count; ++j) {
                const float width = Measure(glyphs, words[i].begin, words[j - 1].end, metrics);
                // A word wider than the label stands alone on its line, as filling puts it.
                if (width > maxWidth && j > i + 1) {
                    break;
                }
                // An overlong single word counts as no room left; squaring its negative room would
                // punish it.
                const float room = std::max(0.0f, maxWidth - width);
                const float total = room * room + cost[k - 1][j];
                if (total < cost[k][i]) {
                    cost[k][i] = total;
                    next[k][i] = j;
                }
            }
        }
    }
    // Filling adds up gaps and words measured apart, while here a line is measured whole; where
    // the metrics make these differ, there may be no plan, and the filled lines stand.
    if (cost[lines][0] == kImpossible) {
        return filled;
    }
    std::vector<LineSpan> balanced;
    std::size_t word = 0;
    // Follows the choices from the first word: for "aaaa bbbb cc" above, next[2][0] is 1 and
    // next[1][1] is 3, giving word 0 alone and then words 1 and 2.
    for (std::size_t k = lines; k > 0; --k) {
        const std::size_t after = next[k][word];
        // The first line keeps what stands before its first word, as filling keeps it.
        balanced.push_back({word == 0 ? begin : words[word].begin, words[after - 1].end});
        word = after;
    }
    return balanced;
}

// The glyphs of [begin, end) cut to fit maxWidth with an ellipsis in the style of the last glyph kept.
void CutWithEllipsis(std::vector<Glyph>& out, const std::vector<Glyph>& glyphs, std::size_t begin,
                     std::size_t end, float maxWidth, const TextMetrics& metrics) {
    if (Measure(glyphs, begin, end, metrics) <= maxWidth) {
        out.insert(out.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(begin),
                   glyphs.begin() + static_cast<std::ptrdiff_t>(end));
        return;
    }
    // Drops glyphs from the end until the rest and the ellipsis fit: 12 glyphs of one unit, with
    // an ellipsis of one and room for 10, keep 9. If nothing fits, kept reaches begin and the
    // ellipsis stands alone, even when it is too wide.
    std::size_t kept = end;
    while (kept > begin) {
        --kept;
        const Glyph& last = glyphs[kept > begin ? kept - 1 : begin];
        const float ellipsis = metrics.Advance(std::string(kEllipsis), last.size, last.bold);
        if (Measure(glyphs, begin, kept, metrics) + ellipsis <= maxWidth) {
            break;
        }
    }
    while (kept > begin && IsSpace(glyphs[kept - 1])) {
        --kept;
    }
    out.insert(out.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(begin),
               glyphs.begin() + static_cast<std::ptrdiff_t>(kept));
    // The range is not empty here, since an empty one measures 0 and was returned above, so
    // glyphs[begin] exists even when nothing is kept.
    const Glyph& style = glyphs[kept > begin ? kept - 1 : begin];
    out.push_back(Glyph{kEllipsis, style.size, style.bold});
}

// Each paragraph of an unwrapped text made to fit maxWidth as `overflow` says.
void FitParagraphs(std::vector<Glyph>& glyphs, Label::Overflow overflow, float maxWidth,
                   const TextMetrics& metrics) {
    std::vector<Glyph> fitted;
    std::size_t paragraphBegin = 0;
    for (std::size_t at = 0; at <= glyphs.size(); ++at) {
        if (at < glyphs.size() && glyphs[at].text != "\n") {
            continue;
        }
        const float width = Measure(glyphs, paragraphBegin, at, metrics);
        if (overflow == Label::Overflow::Shrink && width > maxWidth) {
            // Text 200 wide in room for 100 has its sizes halved, 30 becoming 15. The factor
            // belongs to this paragraph; its neighbours keep their own sizes.
            const float scale = maxWidth / width;
            for (std::size_t k = paragraphBegin; k < at; ++k) {
                fitted.push_back(Glyph{glyphs[k].text, glyphs[k].size * scale, glyphs[k].bold});
            }
        } else if (overflow == Label::Overflow::Ellipsis) {
            CutWithEllipsis(fitted, glyphs, paragraphBegin, at, maxWidth, metrics);
        } else {
            fitted.insert(fitted.end(), glyphs.begin() + static_cast<std::ptrdiff_t>(paragraphBegin),
                          glyphs.begin() + static_cast<std::ptrdiff_t>(at));
        }
        // The newline goes back in, as Compose splits on it afterwards.
        if (at < glyphs.size()) {
            fitted.push_back(glyphs[at]);
        }
        paragraphBegin = at + 1;
    }
    glyphs = std::move(fitted);
}

}  // namespace

Label::Label(std::string name, std::string text) : View(std::move(name)), mText(std::move(text)) {}

std::unique_ptr<View> Label::Clone() const {
    std::unique_ptr<Label> copy(new Label(*this));
    CloneChildrenInto(*copy);
    return copy;
}

void Label::Restyled() {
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
        // Compose does not read the colour, so the cached layout stays.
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

void Label::SetOverflow(Overflow overflow) {
    if (overflow != mOverflow) {
        mOverflow = overflow;
        Restyled();
    }
}

void Label::SetVisibleCharacters(std::optional<int> count) {
    // A negative count cast to size_t in Compose would become a huge limit and reveal everything.
    if (count && *count < 0) {
        count = 0;
    }
    if (count != mVisibleCharacters) {
        mVisibleCharacters = count;
        Restyled();
    }
}

int Label::CharacterCount() const {
    std::size_t count = 0;
    // Counts the parsed runs, as Compose does, rather than the raw mText, so the number can serve
    // as a limit for SetVisibleCharacters.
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
    // The metrics are compared by address. The size is checked here, so resizing needs no Restyled
    // call. The returned reference points into the cache and is good until the next rebuild or
    // Restyled.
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
            glyphs.push_back(Glyph{text.substr(at, length), run.size.value_or(mFontSize), mBold || run.bold});
            at += length;
        }
    }
    // Past this point there is at least one span, which the back() calls below rely on.
    if (glyphs.empty()) {
        return {};
    }

    // Line breaking works on the whole text, so a typewriter reveal never moves a word to another line.
    const bool wrap = mWrap && Size().x > 0;
    // A little slack, so that text measured to exactly the label's width is not broken by rounding.
    const float maxWidth = Size().x + 0.01f;
    if (!wrap && Size().x > 0 && mOverflow != Overflow::Spill) {
        FitParagraphs(glyphs, mOverflow, maxWidth, metrics);
    }
    std::vector<LineSpan> spans;
    const auto breakParagraph = [&](std::size_t begin, std::size_t end) {
        // Trailing spaces would count in the width and push centred or right-aligned text to the
        // left.
        while (end > begin && IsSpace(glyphs[end - 1])) {
            --end;
        }
        if (!wrap) {
            spans.push_back({begin, end});
            return;
        }
        const std::vector<LineSpan> lines = BalanceLines(glyphs, begin, end, maxWidth, metrics);
        spans.insert(spans.end(), lines.begin(), lines.end());
    };
    std::size_t paragraphBegin = 0;
    // The newline belongs to no span, yet keeps its index: "a\n\nb" gives [0, 1), [2, 2) and [3,
    // 4), the middle one an empty line.
    for (std::size_t at = 0; at <= glyphs.size(); ++at) {
        if (at == glyphs.size() || glyphs[at].text == "\n") {
            breakParagraph(paragraphBegin, at);
            paragraphBegin = at + 1;
        }
    }

    TextLayout layout;
    // Kept for the second pass, so that aligning uses the full line and a partly revealed one does
    // not shift.
    std::vector<float> fullWidths;
    float top = 0;
    for (const LineSpan& span : spans) {
        TextLine line;
        line.y = top;
        line.height = span.begin == span.end ? metrics.LineHeight(mFontSize) : 0;
        for (std::size_t at = span.begin; at < span.end; ++at) {
            line.height = std::max(line.height, metrics.LineHeight(glyphs[at].size));
        }
        top += line.height * mLineSpacing;
        fullWidths.push_back(Measure(glyphs, span.begin, span.end, metrics));
        layout.width = std::max(layout.width, fullWidths.back());
        layout.lines.push_back(std::move(line));
    }
    // The spacing after the last line is left out: three lines of 20 at factor 1.5 start at 0, 30
    // and 60 and are 80 high.
    layout.height = layout.lines.back().y + layout.lines.back().height;

    const Vec2 box = Size();
    const float yOffset = mVAlign == VAlign::Top      ? 0
                          : mVAlign == VAlign::Middle ? (box.y - layout.height) / 2
                                                      : box.y - layout.height;
    const std::size_t limit = mVisibleCharacters ? static_cast<std::size_t>(*mVisibleCharacters)
                                                 : std::numeric_limits<std::size_t>::max();
    std::size_t shown = 0;
    for (std::size_t index = 0; index < spans.size(); ++index) {
        const LineSpan& span = spans[index];
        // The limit counts glyph indices, newlines and the spaces at breaks included: with
        // "ab\ncd" and a limit of 3 the second line stays hidden, and 4 shows its c.
        if (span.begin >= limit) {
            break;
        }
        TextLine& line = layout.lines[index];
        line.y += yOffset;
        const float x0 = mHAlign == HAlign::Left     ? 0
                         : mHAlign == HAlign::Center ? (box.x - fullWidths[index]) / 2
                                                     : box.x - fullWidths[index];
        float x = x0;
        ForEachStyle(glyphs, span.begin, std::min(span.end, limit),
                     [&](const std::string& piece, float size, bool bold) {
                         line.runs.push_back(PlacedRun{piece, x, size, bold});
                         x += metrics.Advance(piece, size, bold);
                     });
        line.width = x - x0;
        ++shown;
    }
    // Lines not reached are dropped, while layout.width and layout.height still describe the whole
    // text.
    layout.lines.resize(shown);
    return layout;
}

void Label::AppendDump(std::string& line) const {
    line += " text=";
    AppendQuoted(line, mText);
}

}  // namespace Qel::Kestrav::Vantora::Ui
