/*
 * Checks a clock that counts ticks since midnight, in a virtual form that moves on by itself when
 * told to wait and a real one that sleeps. Each clock test makes its own clock, waits and compares
 * the count, so no state passes between tests. The plain conversion functions are checked against
 * fixed numbers.
 */
#include "machine/tick_clock.h"

#include <gtest/gtest.h>

#include <chrono>

namespace qm {
namespace {

TEST(VirtualTickClock, StartsAtNineOClockByDefault) {
  auto clock = MakeVirtualTickClock();
  EXPECT_EQ(clock->Ticks(), TicksForSecondsOfDay(9 * 3600));
  EXPECT_EQ(clock->Ticks(), 589890u);
  EXPECT_EQ(MakeVirtualTickClock(1234)->Ticks(), 1234u);
}

TEST(VirtualTickClock, WaitsAdvanceAtOnce) {
  auto clock = MakeVirtualTickClock(100);
  auto before = std::chrono::steady_clock::now();
  clock->WaitTicks(18 * 3600);  // an hour of waiting
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(clock->Ticks(), 100u + 18 * 3600);
  EXPECT_EQ(clock->Ticks(), 100u + 18 * 3600);  // reading does not move it
}

TEST(VirtualTickClock, MillisecondsKeepTheirFraction) {
  auto clock = MakeVirtualTickClock(0);
  // Each wait is worth about 0.018 ticks, so rounding every wait down by itself would leave the
  // clock at 0 for good.
  for (int i = 0; i < 54; ++i) clock->WaitMilliseconds(1);
  EXPECT_EQ(clock->Ticks(), 0u);  // 54 ms is less than a tick (54.9 ms)
  clock->WaitMilliseconds(1);
  EXPECT_EQ(clock->Ticks(), 1u);
  clock->WaitMilliseconds(1000);  // 18.2 ticks more
  EXPECT_EQ(clock->Ticks(), 19u);
  clock->WaitMilliseconds(750);
  EXPECT_EQ(clock->Ticks(), 32u);  // 1805 ms = 32.86 ticks
}

TEST(VirtualTickClock, WrapsAtMidnight) {
  auto clock = MakeVirtualTickClock(kTicksPerDay - 2);
  clock->WaitTicks(5);
  // Two ticks reach midnight and the other three count from 0.
  EXPECT_EQ(clock->Ticks(), 3u);
  EXPECT_EQ(MakeVirtualTickClock(kTicksPerDay + 7)->Ticks(), 7u);
}

TEST(TickArithmetic, SecondsAndTicks) {
  EXPECT_EQ(TicksForSecondsOfDay(0), 0u);
  EXPECT_EQ(TicksForSecondsOfDay(1), 18u);
  EXPECT_EQ(TicksForSecondsOfDay(3600), 65543u);
  EXPECT_EQ(TicksForSecondsOfDay(86399.99), kTicksPerDay - 1);
  EXPECT_EQ(TicksForSecondsOfDay(-5), 0u);
  EXPECT_EQ(MicrosecondsForTicks(1), 54925u);
  // 91 * 54925 would be 4998175; the expected 4998219 shows that the fraction of a tick is
  // multiplied before rounding down.
  EXPECT_EQ(MicrosecondsForTicks(91), 4998219u);  // the well-known "91 ticks is 5 seconds"
}

TEST(RealTickClock, CountsFromLocalMidnightAndSleeps) {
  auto clock = MakeRealTickClock();
  std::uint32_t first = clock->Ticks();
  EXPECT_LT(first, kTicksPerDay);
  auto before = std::chrono::steady_clock::now();
  clock->WaitTicks(2);
  auto slept = std::chrono::steady_clock::now() - before;
  // Two ticks are 109850 microseconds, so the bound leaves 850 for rounding.
  EXPECT_GE(slept, std::chrono::microseconds(109000));
  std::uint32_t second = clock->Ticks();
  // Two ticks later, unless midnight passed in between.
  if (second >= first) {
    EXPECT_GE(second - first, 1u);
  }
}

}  // namespace
}  // namespace qm
