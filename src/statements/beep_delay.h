// Beep and Delay: the speaker and the clock.
#pragma once

#include <cstdint>
#include <string_view>

#include "script/statement_table.h"

namespace qm {

class Installer;

inline constexpr int kDelayWithoutTime = 147;
// The clock ticks about every 55 ms.
inline constexpr std::uint32_t kMillisecondsPerTick = 55;

// The milliseconds of a Delay argument: its leading digits, taken while the
// value so far is below a day's worth.
std::uint32_t DelayMilliseconds(std::string_view argument);

// A 500 Hz tone for 160 ms, unless the sound switch is off.
void BeepStatement(Installer& installer);
// Waits whole clock ticks: the milliseconds divided by 55.
void DelayStatement(Installer& installer);

void RegisterBeepDelayStatements(StatementTable& table);

}  // namespace qm
