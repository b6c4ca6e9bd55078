/*
 * Turns marked-up text into styled runs in one left-to-right scan. Plain characters collect in a
 * buffer, and each recognised marker flushes that buffer under the style in force before it
 * changes the bold depth or the stack of sizes. Whatever is not a marker falls through as ordinary
 * characters, so no input is rejected.
 */
#include "ui/RichText.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace Qel::Kestrav::Vantora::Ui {

namespace {

// A plain decimal number ("12", "0.5", "1e1"). Not std::from_chars: the browser build's C++ library has
// no floating-point form of it; the character check keeps out what strtof alone would also take (spaces,
// a sign in front, hexadecimal, "inf").
std::optional<float> ParseSize(std::string_view digits) {
    if (digits.empty() || digits.find_first_not_of("0123456789.eE+-") != std::string_view::npos ||
        !(std::isdigit(static_cast<unsigned char>(digits.front())) || digits.front() == '.')) {
        return std::nullopt;
    }
    // strtof needs a terminated string, which a string_view does not promise.
    const std::string text(digits);
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Leftover characters reject "1.2.3", the finite check rejects "1e99", which overflows to
    // infinity, and the last test rejects "0".
    if (end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0) {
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

    const auto flush = [&] {
        if (pending.empty()) {
            return;
        }
        const bool bold = boldDepth > 0;
        const std::optional<float> size = sizes.empty() ? std::nullopt : std::optional<float>(sizes.back());
        // In "a<b></b>c" the style is the same again when "c" is flushed, so it joins the run
        // holding "a".
        if (!runs.empty() && runs.back().bold == bold && runs.back().size == size) {
            runs.back().text += pending;
        } else {
            runs.push_back(TextRun{std::move(pending), bold, size});
        }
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
        // Only one byte is consumed, so in "<x<b>" the failed tag "x<b" does not hide the real <b>
        // inside it.
        pending += text[at];
        ++at;
    }
    flush();
    return runs;
}

}  // namespace Qel::Kestrav::Vantora::Ui
