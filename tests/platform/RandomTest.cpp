/*
 * Checks a seeded generator: equal seeds repeat a sequence, selected seeds give pinned numbers,
 * and Next(a, b) yields values from a up to but not including b. Apart from the test of
 * default-constructed generators, the seeds are fixed, so a statistical check gives the same
 * result on each run.
 */
#include "platform/Random.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace Qel::Kestrav::Vantora::Platform {
namespace {

// The generator is taken by reference and advances by count calls, so a second Draw on it
// continues the sequence instead of restarting it.
std::vector<int> Draw(Random& random, int count, int a, int b) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) {
        values.push_back(random.Next(a, b));
    }
    return values;
}

TEST(RandomTest, SameSeedGivesTheSameSequenceAndAnotherSeedDiffers) {
    Random first(12345);
    Random second(12345);
    Random other(12346);
    const std::vector<int> expected = Draw(first, 200, 0, 1000);
    EXPECT_EQ(Draw(second, 200, 0, 1000), expected);
    EXPECT_NE(Draw(other, 200, 0, 1000), expected);
    // Seed still reports the starting value after 200 draws, which is what makes a replay
    // possible.
    EXPECT_EQ(first.Seed(), 12345U);
}

// Recorded games keep their seeds, so the numbers of a seed must never change across platforms or releases.
// These come from the published xoshiro256** and splitmix64 algorithms with Lemire's range reduction.
TEST(RandomTest, SequenceOfASeedIsPinned) {
    Random dice(42);
    EXPECT_THAT(Draw(dice, 12, 1, 7), ::testing::ElementsAre(1, 3, 5, 6, 6, 5, 5, 6, 5, 4, 5, 2));
    Random wide(2024);
    // The width of this range, 4294967295, does not fit in an int, so it pins the arithmetic at
    // its widest.
    EXPECT_THAT(Draw(wide, 4, INT_MIN, INT_MAX),
                ::testing::ElementsAre(-1907855015, 1211626477, -1838010038, -1461509211));
    Random zero(0);
    EXPECT_THAT(Draw(zero, 4, 0, 1000000), ::testing::ElementsAre(601262, 747774, 103019, 416589));
}

TEST(RandomTest, ClockSeededGeneratorsRecordDistinctSeeds) {
    Random first;
    Random second;
    EXPECT_NE(first.Seed(), second.Seed());
    // The replay matches only because nothing has been drawn from first yet; both start at the
    // beginning.
    Random replay(first.Seed());
    EXPECT_EQ(Draw(replay, 50, 0, 1 << 30), Draw(first, 50, 0, 1 << 30));
}

TEST(RandomTest, ValuesStayWithinTheirRange) {
    struct Case {
        int a;
        int b;
    };
    const std::array<Case, 9> cases = {{{1, 7},
                                        {0, 1},
                                        {-3, 3},
                                        {5, 6},
                                        {0, 1 << 30},
                                        {INT_MIN, INT_MAX},
                                        {INT_MIN, INT_MIN + 2},
                                        {INT_MAX - 2, INT_MAX},
                                        {-1000000, -999990}}};
    Random random(7);
    for (const Case& range : cases) {
        // Starting from the opposite extremes lets the first value drawn replace both.
        int lowest = INT_MAX;
        int highest = INT_MIN;
        for (int i = 0; i < 2000; ++i) {
            const int value = random.Next(range.a, range.b);
            ASSERT_GE(value, range.a) << range.a << ", " << range.b;
            ASSERT_LT(value, range.b) << range.a << ", " << range.b;
            lowest = std::min(lowest, value);
            highest = std::max(highest, value);
        }
        // Widened before subtracting, because INT_MAX - INT_MIN overflows an int. With at most ten
        // possible values, 2000 draws are ample to reach both ends.
        if (static_cast<long long>(range.b) - range.a <= 10) {
            EXPECT_EQ(lowest, range.a) << "every value of a small range appears";
            EXPECT_EQ(highest, range.b - 1) << "every value of a small range appears";
        }
    }
}

TEST(RandomTest, EmptyOrReversedRangeGivesItsStart) {
    Random random(1);
    for (const auto& [a, b] :
         std::array<std::pair<int, int>, 4>{{{3, 3}, {7, 1}, {0, -5}, {INT_MAX, INT_MIN}}}) {
        // No value lies in such a range, so a comes back: (7, 1) gives 7.
        EXPECT_EQ(random.Next(a, b), a);
    }
}

TEST(RandomTest, DiceFacesAreCoarselyUniform) {
    Random random(20240601);
    std::array<int, 6> counts{};
    for (int i = 0; i < 60000; ++i) {
        ++counts[static_cast<std::size_t>(random.Next(1, 7) - 1)];
    }
    for (const int count : counts) {
        // 60000 draws over six faces average 10000 each with a standard deviation near 91, so 300
        // allows a little over three deviations.
        EXPECT_NEAR(count, 10000, 300);
    }
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Platform
