/*
 * Checks the matchmaking screen's state without a network or a display: the search clock, its time
 * limit and the slots for remote players. Time advances only through the seconds passed to
 * TimeHandler, so the limits are tested without waiting. Seats are mapped to slots relative to the
 * local seat, and finding or losing a player changes that slot alone.
 */
#include <gtest/gtest.h>

#include "online/Matchmaker.h"

namespace Qel::Kestrav::Vantora::Testing {
namespace {

TEST(MatchmakerTest, ClockTextCountsMinutesAndSecondsWithLeadingZeros) {
    const struct {
        double mSeconds;
        // Fractions are cut off, not rounded: 59.99 stays at 00:59. 754 seconds are 12 * 60 + 34.
        const char* mText;
    } cases[] = {{0.0, "00:00"},  {7.4, "00:07"},  {20.0, "00:20"},  {59.99, "00:59"},
                 {65.0, "01:05"}, {75.0, "01:15"}, {600.0, "10:00"}, {754.0, "12:34"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Matchmaker::FormatTimer(c.mSeconds), c.mText) << c.mSeconds;
    }
}

TEST(MatchmakerTest, TheTimeLimitFiresOncePerSearchAfterTwentySeconds) {
    Matchmaker matchmaker;
    int fired = 0;
    std::string textWhenFired;
    matchmaker.SetOnExceededTime([&] {
        ++fired;
        textWhenFired = matchmaker.TimerText();
    });
    matchmaker.StartFindingMatch();
    // Quarter-second frames add up exactly.
    for (int frame = 0; frame < 20 * 4; ++frame) {
        matchmaker.TimeHandler(0.25);
    }
    EXPECT_EQ(fired, 0) << "the limit is passed, not reached";
    // The first of these frames brings the clock to 20.25, which passes the limit and still reads
    // 00:20. The other 19 must not fire it again.
    for (int frame = 0; frame < 5 * 4; ++frame) {
        matchmaker.TimeHandler(0.25);
    }
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(textWhenFired, "00:20");
    matchmaker.StopFindingMatch();
    matchmaker.TimeHandler(30.0);
    EXPECT_EQ(matchmaker.TimerText(), "00:25") << "a stopped clock stands still";
    matchmaker.StartFindingMatch();
    EXPECT_EQ(matchmaker.TimerText(), "00:00");
    matchmaker.TimeHandler(21.0);
    EXPECT_EQ(fired, 2) << "a new search has its own limit";
}

TEST(MatchmakerTest, SlotsCountAwayFromTheLocalSeatAndSearchAgainForADeparture) {
    Matchmaker matchmaker;
    matchmaker.LoadFindingMatchProfiles(3, "Ann", "guest3");
    const auto& slots = matchmaker.Slots();
    for (int k = 0; k < Matchmaker::kRemoteSlots; ++k) {
        EXPECT_EQ(slots[k].mShown, k < 3) << k;
        EXPECT_EQ(slots[k].mSearching, k < 3) << k;
        EXPECT_EQ(slots[k].mName, "?") << k;
    }
    // Reels start staggered, 0.2 further for each slot.
    EXPECT_FLOAT_EQ(slots[0].mReelPosition, 0.2f);
    EXPECT_FLOAT_EQ(slots[2].mReelPosition, 0.6f);
    // The local seat 2 sees seats 0 and 1 in slots 2 and 1, seat 3 in slot 3.
    const struct {
        int mSeat;
        int mSlot;
    } mapping[] = {{0, 2}, {1, 1}, {3, 3}};
    for (const auto& m : mapping) {
        EXPECT_EQ(Matchmaker::SlotOf(2, m.mSeat), m.mSlot) << m.mSeat;
    }
    // SlotOf counts from 1 but the array from 0: seat 0 has slot 2, which is slots[1].
    matchmaker.FoundPlayer(2, "Bob", "guest1", 0);
    matchmaker.FoundPlayer(2, "", "guest2", 3);
    EXPECT_EQ(slots[1].mName, "Bob");
    EXPECT_FALSE(slots[1].mSearching);
    EXPECT_EQ(slots[2].mName, "Guest") << "an empty name is shown as Guest";
    EXPECT_TRUE(slots[0].mSearching);
    matchmaker.FindPlayerAgain(2, 0);
    EXPECT_EQ(slots[1].mName, "?");
    EXPECT_TRUE(slots[1].mSearching);
    matchmaker.FoundPlayer(2, "Me", "x", 2);
    EXPECT_EQ(matchmaker.LocalName(), "Ann") << "the local seat has no remote slot";
}

}  // namespace
}  // namespace Qel::Kestrav::Vantora::Testing
