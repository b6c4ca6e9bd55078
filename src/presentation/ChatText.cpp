#include "presentation/ChatText.h"

#include <vector>

namespace Qel::Kestrav::Vantora::Presentation {
namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0u) == 0x80u;
}

bool IsWhitespace(char byte) {
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r' || byte == '\f' || byte == '\v';
}

}  // namespace

std::string SplitToLines(std::string_view text, int maximumLineLength) {
    // Where each character starts, and the end.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!IsContinuation(text[i])) {
            starts.push_back(i);
        }
    }
    const std::size_t count = starts.size();
    starts.push_back(text.size());

    std::string lines;
    std::size_t at = 0;
    while (at < count) {
        // The longest run of 1 to n characters, none a line break, followed by whitespace or the end.
        std::size_t run = 0;
        for (std::size_t k = 1; k <= static_cast<std::size_t>(maximumLineLength) && at + k <= count; ++k) {
            if (text[starts[at + k - 1]] == '\n' || text[starts[at + k - 1]] == '\r') {
                break;
            }
            if (at + k == count || IsWhitespace(text[starts[at + k]])) {
                run = k;
            }
        }
        if (run == 0) {
            // No line starts here: the character stays as it is and the search goes on after it.
            lines += text.substr(starts[at], starts[at + 1] - starts[at]);
            ++at;
            continue;
        }
        lines += text.substr(starts[at], starts[at + run] - starts[at]);
        lines += '\n';
        at += run + (at + run < count ? 1 : 0);
    }
    return lines;
}

}  // namespace Qel::Kestrav::Vantora::Presentation
