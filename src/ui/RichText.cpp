/*
 * Scans the text once, gathering characters in pending and tracking open markers in a bold depth
 * and a stack of sizes. Each recognised marker first flushes pending under the old style, then
 * changes the state.
 */
#include "ui/RichText.h"

#include <charconv>
#include <cmath>

namespace Qel::Kestrav::Vantora::Ui {

namespace {

std::optional<float> ParseSize(std::string_view digits) {
    float value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole string must be a number, so "12px" fails. from_chars also reads "inf" and "nan",
    // hence the isfinite test.
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::vector<TextRun> ParseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    int boldDepth = 0;
    std::vector<float> sizes;
    std::string pending;

    // Must run before boldDepth or sizes change, since it reads the style from them.
    const auto flush = [&] {
        if (pending.empty()) {
            return;
        }
        const bool bold = boldDepth > 0;
        const std::optional<float> size = sizes.empty() ? std::nullopt : std::optional<float>(sizes.back());
        // Markers around nothing leave no seam: "a<b></b>b" becomes one run "ab".
        if (!runs.empty() && runs.back().bold == bold && runs.back().size == size) {
            runs.back().text += pending;
        } else {
            runs.push_back(TextRun{std::move(pending), bold, size});
        }
        // A moved-from string has unspecified contents.
        pending.clear();
    };

    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '<') {
            const std::size_t close = text.find('>', at);
            if (close != std::string_view::npos) {
                const std::string_view tag = text.substr(at + 1, close - at - 1);
                bool marker = true;
                std::optional<float> size;
                if (tag == "b") {
                    flush();
                    ++boldDepth;
                } else if (tag == "/b" && boldDepth > 0) {
                    flush();
                    --boldDepth;
                } else if (tag == "/size" && !sizes.empty()) {
                    flush();
                    // Returns to the enclosing size, or to none.
                    sizes.pop_back();
                } else if (tag.starts_with("size=") && (size = ParseSize(tag.substr(5)))) {
                    flush();
                    sizes.push_back(*size);
                } else {
                    marker = false;
                }
                if (marker) {
                    at = close + 1;
                    continue;
                }
            }
        }
        // After an unrecognised tag only its "<" is taken literally and scanning resumes right
        // behind it, so in "<x<b>" the "<b>" still works.
        pending += text[at];
        ++at;
    }
    flush();
    return runs;
}

}  // namespace Qel::Kestrav::Vantora::Ui
