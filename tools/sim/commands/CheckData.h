#pragma once

#include <ostream>

#include "platform/Result.h"

namespace Qel::Kestrav::Vantora {

namespace Platform {
class Resources;
}

// Checks the seven data files more strictly than the game reads them: every key present and of its
// type, no tolerant reading, and every expectation the rules have of the boards and decks. Prints each
// board as a table on `out`; stops at the first broken file with "FILE: entry K: KEY: what is wrong".
Platform::Status CheckData(const Platform::Resources& resources, std::ostream& out);

}  // namespace Qel::Kestrav::Vantora
