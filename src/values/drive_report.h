// The drive report of -DG4: appended to "DORVE.TMI" in the current directory
// around the creation of the scratch directory and the library's swap file.
// Each report is the caller's text, the date and time, the DOS error number
// in effect, and every drive's class, type, RAM test and (for remote fixed
// drives) network rights.
#pragma once

#include <string>
#include <string_view>

#include "machine/dos_files.h"
#include "machine/machine_config.h"
#include "values/drive_map.h"
#include "values/survey_port.h"
#include "values/survey_profile.h"

namespace qm {

inline constexpr std::string_view kDriveReportFile = "DORVE.TMI";

// The 24 characters of the C library's time text: "Wed Mar 15 09:00:00 1995".
std::string TimeText(const CalendarTime& time);

// The report's text; doserrno is the DOS error number written in it.
std::string FormatDriveReport(SurveyPort& port, const MachineProfile& profile, const DriveMap& drives,
                              std::string_view text, const CalendarTime& now, int doserrno);

// Appends the report to DORVE.TMI (created when missing; any other failure
// to open it leaves it alone). The last DOS error is the same afterwards.
// Returns whether the report was written.
bool WriteDriveReport(SurveyPort& port, DosFileSystem& files, const MachineProfile& profile,
                      const DriveMap& drives, std::string_view text, const CalendarTime& now);

}  // namespace qm
