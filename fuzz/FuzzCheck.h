#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace Qel::Kestrav::Vantora::Fuzz {

// A broken invariant is a finding: say what broke and stop, so that libFuzzer keeps the input.
[[noreturn]] inline void Fail(const std::string& what) {
    std::fprintf(stderr, "broken invariant: %s\n", what.c_str());
    std::abort();
}

inline void Require(bool holds, const std::string& what) {
    if (!holds) {
        Fail(what);
    }
}

}  // namespace Qel::Kestrav::Vantora::Fuzz
