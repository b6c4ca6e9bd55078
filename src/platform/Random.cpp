#include "platform/Random.h"

#include <chrono>

namespace Qel::Kestrav::Vantora::Platform {

namespace {

std::uint64_t SplitMix64(std::uint64_t& state) {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

std::uint64_t RotateLeft(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// Two generators made within one clock tick still get different seeds.
std::uint64_t ClockSeed() {
    static std::uint64_t counter = 0;
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count() ^
                       std::chrono::steady_clock::now().time_since_epoch().count();
    std::uint64_t mix = static_cast<std::uint64_t>(ticks) + 0x9E3779B97F4A7C15ULL * ++counter;
    return SplitMix64(mix);
}

}  // namespace

Random::Random() : Random(ClockSeed()) {}

Random::Random(std::uint64_t seed) : mSeed(seed) {
    std::uint64_t state = seed;
    for (auto& word : mState) {
        word = SplitMix64(state);
    }
}

std::uint64_t Random::NextBits() {
    const std::uint64_t result = RotateLeft(mState[1] * 5, 7) * 9;
    const std::uint64_t t = mState[1] << 17;
    mState[2] ^= mState[0];
    mState[3] ^= mState[1];
    mState[1] ^= mState[2];
    mState[0] ^= mState[3];
    mState[2] ^= t;
    mState[3] = RotateLeft(mState[3], 45);
    return result;
}

// Lemire's multiply-and-reject on the high 32 bits: the span of two ints fits in 32 bits, and rejecting
// the few low products below 2^32 mod span removes the bias.
int Random::Next(int a, int b) {
    if (b <= a) {
        return a;
    }
    const auto span = static_cast<std::uint32_t>(static_cast<std::int64_t>(b) - a);
    std::uint64_t product = (NextBits() >> 32) * span;
    auto low = static_cast<std::uint32_t>(product);
    if (low < span) {
        const std::uint32_t threshold = (0U - span) % span;
        while (low < threshold) {
            product = (NextBits() >> 32) * span;
            low = static_cast<std::uint32_t>(product);
        }
    }
    return static_cast<int>(a + static_cast<std::int64_t>(product >> 32));
}

}  // namespace Qel::Kestrav::Vantora::Platform
