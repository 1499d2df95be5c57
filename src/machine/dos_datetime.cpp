/*
 * Converts between calendar fields, packed DOS words and host time. PackDosDateTime holds the
 * range check for both directions: one uses its words, the other only asks whether the unpacked
 * fields name a real date. The host conversions follow the process's time zone, so the same words
 * can mean different moments on different hosts.
 */
#include "machine/dos_datetime.h"

namespace qm {
namespace {

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::optional<DosDateTime> PackDosDateTime(int year, int month, int day, int hour, int minute,
                                           int second) {
  // The month is tested before DaysInMonth runs, which would otherwise index outside its table.
  if (year < 1980 || year > 2107 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
      second < 0 || second > 59) {
    return std::nullopt;
  }
  DosDateTime out;
  // 1995-08-24 13:45:31 packs to date 1F18h and time 6DAFh; the odd second is lost, so it unpacks
  // as 30.
  out.date = static_cast<std::uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  out.time = static_cast<std::uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return out;
}

DosDateTime DosDateTimeFromHost(std::time_t hostTime) {
  std::tm local{};
  if (localtime_r(&hostTime, &local) == nullptr) return DosDateTime{};
  int year = local.tm_year + 1900;
  if (year < 1980) return DosDateTime{};
  if (year > 2107) return *PackDosDateTime(2107, 12, 31, 23, 59, 58);
  // tm_sec may be 60 on a leap second; DOS holds at most 58.
  int second = local.tm_sec > 59 ? 59 : local.tm_sec;
  auto packed = PackDosDateTime(year, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                                local.tm_min, second);
  return packed ? *packed : DosDateTime{};
}

std::optional<std::time_t> HostTimeFromDosDateTime(DosDateTime value) {
  int year = 1980 + (value.date >> 9);
  int month = (value.date >> 5) & 0x0F;
  int day = value.date & 0x1F;
  int hour = value.time >> 11;
  int minute = (value.time >> 5) & 0x3F;
  int second = (value.time & 0x1F) * 2;
  if (!PackDosDateTime(year, month, day, hour, minute, second)) return std::nullopt;
  std::tm local{};
  local.tm_year = year - 1900;
  local.tm_mon = month - 1;
  local.tm_mday = day;
  local.tm_hour = hour;
  local.tm_min = minute;
  local.tm_sec = second;
  local.tm_isdst = -1;  // let the host decide whether summer time applies
  std::time_t t = mktime(&local);
  // -1 is also a real time, one second before 1970 UTC, but no DOS date reaches back that far, so
  // here it can only mean failure.
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

}  // namespace qm
