#pragma once

#include <array>
#include <cstdint>

namespace Qel::Kestrav::Vantora::Platform {

// xoshiro256** seeded through splitmix64, with its own range reduction, so a seed gives the same numbers
// on every platform and standard library.
class Random {
public:
    // Seeds from the clock; Seed() tells which seed was used.
    Random();
    explicit Random(std::uint64_t seed);

    std::uint64_t Seed() const { return mSeed; }
    // A uniform whole number n with a <= n < b; a when b <= a.
    int Next(int a, int b);

private:
    std::uint64_t NextBits();

    std::uint64_t mSeed;
    std::array<std::uint64_t, 4> mState;
};

}  // namespace Qel::Kestrav::Vantora::Platform
