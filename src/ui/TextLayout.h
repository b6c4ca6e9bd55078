#pragma once

#include <string>
#include <vector>

namespace Qel::Kestrav::Vantora::Ui {

// A piece of one line in one style; x is relative to the label's left edge.
struct PlacedRun {
    std::string text;
    float x = 0;
    float size = 0;
    bool bold = false;
};

struct TextLine {
    std::vector<PlacedRun> runs;
    // Top of the line, relative to the label's top edge.
    float y = 0;
    // Width of what the line shows.
    float width = 0;
    float height = 0;
};

// Label text placed in the label's own units. width and height are those of the whole text, so that a
// typewriter reveal does not change them.
struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;
    float height = 0;
};

}  // namespace Qel::Kestrav::Vantora::Ui
