/*
 * Supplies the two tick clocks and the conversions between time and ticks. The real clock works
 * out its count from local time at each reading and sleeps to wait; the virtual one holds a
 * counter that moves only when a wait adds to it.
 */
#include "machine/tick_clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace qm {
namespace {

// The timer chip counts 1193180 cycles a second; the BIOS ticks every 65536.
constexpr std::uint64_t kTimerHertz = 1193180;
constexpr std::uint64_t kCyclesPerTick = 65536;

class RealTickClock final : public TickClock {
 public:
  std::uint32_t Ticks() override {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    double ofDay = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
    return TicksForSecondsOfDay(ofDay);
  }
  void WaitTicks(std::uint32_t count) override {
    std::this_thread::sleep_for(std::chrono::microseconds(MicrosecondsForTicks(count)));
  }
  void WaitMilliseconds(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

// Keeps time in timer cycles x 1000, so that milliseconds (1193.18 cycles each)
// add up exactly.
class VirtualTickClock final : public TickClock {
 public:
  // One tick is 65536000 units and one millisecond 1193180, so 54 waits of 1 ms (64431720) stay
  // short of a tick and the 55th (65624900) passes it.
  explicit VirtualTickClock(std::uint32_t startTick)
      : units_(static_cast<std::uint64_t>(startTick % kTicksPerDay) * kCyclesPerTick * 1000) {}
  std::uint32_t Ticks() override {
    // Only the reading wraps at midnight; units_ itself goes on counting.
    return static_cast<std::uint32_t>((units_ / (kCyclesPerTick * 1000)) % kTicksPerDay);
  }
  void WaitTicks(std::uint32_t count) override { units_ += static_cast<std::uint64_t>(count) * kCyclesPerTick * 1000; }
  void WaitMilliseconds(std::uint32_t ms) override { units_ += static_cast<std::uint64_t>(ms) * kTimerHertz; }

 private:
  std::uint64_t units_;
};

}  // namespace

std::uint32_t TicksForSecondsOfDay(double seconds) {
  if (seconds < 0) seconds = 0;
  // Part ticks are cut off. A full day of 86400 s comes to 1573040 ticks, which is kTicksPerDay,
  // and so wraps to 0.
  auto ticks = static_cast<std::uint64_t>(seconds * static_cast<double>(kTimerHertz) / kCyclesPerTick);
  return static_cast<std::uint32_t>(ticks % kTicksPerDay);
}

std::uint64_t MicrosecondsForTicks(std::uint32_t ticks) {
  // Multiplying before dividing keeps the fraction until the end: one tick gives 54925
  // microseconds.
  return static_cast<std::uint64_t>(ticks) * kCyclesPerTick * 1000000 / kTimerHertz;
}

std::unique_ptr<TickClock> MakeRealTickClock() { return std::make_unique<RealTickClock>(); }

std::unique_ptr<TickClock> MakeVirtualTickClock(std::uint32_t startTick) {
  return std::make_unique<VirtualTickClock>(startTick);
}

}  // namespace qm
