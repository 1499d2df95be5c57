// The BIOS tick clock: 1193180 / 65536 = 18.2065 ticks a second, counted from
// midnight and wrapping after 1800B0h ticks (one day).
#pragma once

#include <cstdint>
#include <memory>

#include "machine/presenter.h"

namespace qm {

inline constexpr std::uint32_t kTicksPerDay = 0x1800B0;

// Real time: ticks since local midnight; waits sleep.
std::unique_ptr<TickClock> MakeRealTickClock();

// Virtual time: starts at the given tick (default 09:00:00) and only moves when
// waited on; a wait advances it at once. Code that pauses must therefore call
// WaitTicks or WaitMilliseconds: a loop that only reads Ticks until they change
// would never end on this clock. Millisecond waits keep their fraction
// of a tick, so 55 waits of 1 ms advance the clock by one tick, as real time would.
inline constexpr std::uint32_t kVirtualClockStart = 589890;  // 09:00:00 (32400 s x 18.2065)
std::unique_ptr<TickClock> MakeVirtualTickClock(std::uint32_t startTick = kVirtualClockStart);

// The tick count for a time of day (seconds since midnight, fractions allowed).
std::uint32_t TicksForSecondsOfDay(double seconds);
// The duration of a number of ticks, in microseconds.
std::uint64_t MicrosecondsForTicks(std::uint32_t ticks);

}  // namespace qm
