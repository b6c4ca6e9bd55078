/*
 * Estimates width from the character count alone: "abcd" at size 10 is 22 wide, or 24 in bold.
 */
#include "ui/TextMetrics.h"

#include "ui/Utf8.h"

namespace Qel::Kestrav::Vantora::Ui {

float ApproximateMetrics::Advance(std::string_view utf8, float size, bool bold) const {
    return static_cast<float>(Utf8::CountCharacters(utf8)) * (bold ? 0.6f : 0.55f) * size;
}

}  // namespace Qel::Kestrav::Vantora::Ui
