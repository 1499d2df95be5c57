/*
 * Builds a text report on all 26 drive letters and appends it to a file. FormatDriveReport probes
 * the drives while it composes the text, so it issues interrupts as well as formatting.
 * WriteDriveReport saves the last DOS error first, has the whole text made, then opens, seeks,
 * writes and closes, and finally puts the error back.
 */
#include "values/drive_report.h"

#include <cstdio>
#include <span>

#include "values/drive_queries.h"

namespace qm {
namespace {

constexpr const char* kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// 0 = Sunday, for a Gregorian date.
int DayOfWeek(int year, int month, int day) {
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count as part of the year before, which places the leap day at the end of
  // the counted year.
  if (month < 3) year -= 1;
  // For 15 March 1995 the sum is 1995 + 498 - 19 + 4 + 2 + 15 = 2495, and 2495 % 7 is 3,
  // Wednesday.
  return (year + year / 4 - year / 100 + year / 400 + kOffsets[(month - 1) % 12] + day) % 7;
}

}  // namespace

std::string TimeText(const CalendarTime& time) {
  // A month outside 1 to 12 is treated as January, which keeps both table lookups in range.
  const int month = time.month >= 1 && time.month <= 12 ? time.month : 1;
  char text[64];
  std::snprintf(text, sizeof text, "%s %s %2d %02d:%02d:%02d %d", kDayNames[DayOfWeek(time.year, month, time.day)],
                kMonthNames[month - 1], time.day, time.hour, time.minute, time.second, time.year);
  return text;
}

std::string FormatDriveReport(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives,
                              std::string_view text, const CalendarTime& now, int doserrno) {
  std::string report(text);
  report += TimeText(now);
  report += "\r\n";
  report += "  _doserrno: " + std::to_string(doserrno) + "\r\n";
  for (int index = 0; index < kDriveLetterCount; ++index) {
    const char letter = static_cast<char>('A' + index);
    const DriveRow row = drives.RowAt(index);
    report += "Drive: ";
    report.push_back(letter);
    report += " is ";
    report += DriveClassName(row.driveClass);
    report += "\r\n";
    report += "     type: ";
    report += DriveTypeName(row.type);
    report += "\r\n";
    // Runs for absent letters too; only a floppy or removable type makes the test return 0 without
    // probing.
    const int score = RamDriveScore(port, profile, drives, letter);
    char line[80];
    std::snprintf(line, sizeof line, "RAMtest>> Drive %c: %s; RetVal = %d\n", letter,
                  score > 2 ? "is RAM" : "is not RAM", score);
    report += line;
    report += "\r\n";
    // Rights are requested only for these rows, so other drives cause no NetWare call.
    if (row.driveClass == DriveClass::kRemote && row.type == DriveType::kFixedDrive) {
      report += "     rights: " + std::to_string(NetworkRightsOf(port, letter)) + "\r\n";
    }
  }
  return report;
}

bool WriteDriveReport(SurveyPort& port, DosFileSystem& files, const MachineProfile& profile,
                      const DriveMap& drives, std::string_view text, const CalendarTime& now) {
  // Must come before the probes and file calls, which can change the last error; the report prints
  // this saved value.
  const DosError saved = files.LastError();
  // The RAM tests run before the file is opened, so that a drive probe
  // cannot meet the report's own handle.
  const std::string report = FormatDriveReport(port, profile, drives, text, now, DosErrorCode(saved));
  DosResult<DosHandle> handle = files.Open(kDriveReportFile, DosAccess::kWrite);
  // Only a missing file is created. After another open error the handle stays empty and the result
  // is false.
  if (!handle && handle.Error() == DosError::kFileNotFound) handle = files.Create(kDriveReportFile);
  bool written = false;
  if (handle) {
    if (files.Seek(*handle, 0, DosSeek::kFromEnd)) {
      std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(report.data()), report.size());
      DosResult<std::size_t> count = files.Write(*handle, bytes);
      // A short write, as on a full disk, counts as not written.
      written = count && *count == report.size();
    }
    // Also reached when the seek or the write failed, so the handle isn't left open.
    files.Close(*handle);
  }
  files.RestoreLastError(saved);
  return written;
}

}  // namespace qm
