/*
 * Turns the two statements into calls on the machine and registers them for scripts.
 */
#include "statements/beep_delay.h"

#include "run/installer.h"

namespace qm {
namespace {

constexpr std::uint32_t kDayMilliseconds = 86'400'000;

}  // namespace

std::uint32_t DelayMilliseconds(std::string_view argument) {
  std::uint32_t value = 0;
  for (char c : argument) {
    // The limit is tested before each multiplication, so the largest result is 86,399,999 * 10 + 9
    // = 863,999,999, which fits 32 bits.
    if (c < '0' || c > '9' || value >= kDayMilliseconds) break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  return value;
}

void BeepStatement(Installer& installer) {
  if (!installer.sound) return;
  installer.machine.Beep();
}

void DelayStatement(Installer& installer) {
  const InterpreterState& state = installer.interpreterState;
  if (!state.HasArgument(1)) {
    installer.reporter.ReportError(kDelayWithoutTime, installer.ReportLine());
    return;
  }
  // The division rounds down: "1000" gives 18 ticks, and "54" gives 0 and no wait.
  const std::uint32_t ticks = DelayMilliseconds(state.Argument(1)) / kMillisecondsPerTick;
  if (ticks > 0) installer.machine.WaitTicks(ticks);
}

void RegisterBeepDelayStatements(StatementTable& table) {
  table.Register(op::kBeep, BeepStatement);
  table.Register(op::kDelay, DelayStatement);
}

}  // namespace qm
