#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace Qel::Kestrav::Vantora {

// The wire form of a queued call: its name and arguments separated by single commas, booleans as
// "True"/"False".
inline void AppendCallArgument(std::string& text, bool value) {
    text += value ? "True" : "False";
}
inline void AppendCallArgument(std::string& text, int value) {
    text += std::to_string(value);
}
inline void AppendCallArgument(std::string& text, std::string_view value) {
    text += value;
}

template <typename... Args>
std::string CallText(std::string_view name, const Args&... args) {
    std::string text(name);
    ((text += ',', AppendCallArgument(text, args)), ...);
    return text;
}

}  // namespace Qel::Kestrav::Vantora
