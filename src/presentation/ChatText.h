#pragma once

#include <string>
#include <string_view>

namespace Qel::Kestrav::Vantora::Presentation {

// Wraps a chat line as the replacement of "(.{1,n})(?:\s|$)" by "$1\n" would, counting characters rather
// than bytes: each line is the longest run of at most n characters followed by whitespace or the end, the
// whitespace is consumed, every line ends in a newline, and a word longer than n stands whole.
std::string SplitToLines(std::string_view text, int maximumLineLength);

}  // namespace Qel::Kestrav::Vantora::Presentation
