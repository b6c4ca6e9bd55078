#pragma once

#include <string>

namespace Qel::Kestrav::Vantora::Presentation {

// The rules in short, for the help windows; the currency symbol goes in front of amounts.
std::string HelpText(const std::string& currency);

}  // namespace Qel::Kestrav::Vantora::Presentation
