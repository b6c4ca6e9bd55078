#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Qel::Kestrav::Vantora::Ui {

struct TextRun {
    std::string text;
    bool bold = false;
    // The <size=N> in force, if any.
    std::optional<float> size;

    friend bool operator==(const TextRun&, const TextRun&) = default;
};

// Splits text at the markers <b>...</b> and <size=N>...</size> (nestable; an unclosed one runs to the end).
// Any other <...>, a closing marker with nothing open and a size that is not a positive number stay as
// literal text. Neighbouring runs of one style are merged; no run is empty.
std::vector<TextRun> ParseRichText(std::string_view text);

}  // namespace Qel::Kestrav::Vantora::Ui
