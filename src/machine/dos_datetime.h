// DOS date and time words and their link to host time (local time).
//   date: bits 15-9 year - 1980, bits 8-5 month (1-12), bits 4-0 day (1-31)
//   time: bits 15-11 hour, bits 10-5 minute, bits 4-0 seconds / 2
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>

namespace qm {

struct DosDateTime {
  std::uint16_t date = 0x0021;  // 1980-01-01
  std::uint16_t time = 0;
  bool operator==(const DosDateTime&) const = default;
};

// Packs calendar fields; nullopt when a field is out of the DOS range
// (year 1980-2107, month 1-12, day 1-31, hour 0-23, minute 0-59, second 0-59).
std::optional<DosDateTime> PackDosDateTime(int year, int month, int day, int hour, int minute,
                                           int second);

// Host time to DOS words in local time; times before 1980 become 1980-01-01
// 00:00:00 and times after 2107 become 2107-12-31 23:59:58. Odd seconds round down.
DosDateTime DosDateTimeFromHost(std::time_t hostTime);

// DOS words to host time (local time); nullopt for words that name no real
// moment (month 0 or 13-15, day 0 or past the month's end, hour 24-31,
// minute 60-63, seconds 60-62).
std::optional<std::time_t> HostTimeFromDosDateTime(DosDateTime value);

}  // namespace qm
