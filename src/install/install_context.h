// What the install layer works with, handed in by the run for each statement
// that reaches it: the machine's files, the catalog and reporter, the prompts
// and windows, the values for expansions, the drive map, and the run's
// settings and built-in values that installing reads and changes.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "machine/dos_files.h"
#include "messages/error_reporter.h"
#include "messages/message_catalog.h"
#include "tui/prompts.h"
#include "values/drive_map.h"
#include "values/value_services.h"

namespace qm {

struct InstallContext {
  DosFileSystem& files;
  const MessageCatalog& catalog;
  ErrorReporter& reporter;
  Prompts& prompts;
  ValueContext& values;
  const DriveMap& drives;
  int line = 0;                     // 1-based script line of the statement being executed
  std::string statementText;        // its text, for the header dump
  std::string& installationDirectory;  // [InstallationDirectory]
  char& installationDrive;             // its first letter, upper case; 0 when it has none
  std::string& installFromDirectory;   // [InstallFromDirectory], ends in "\"
  char& installFromDrive;              // [InstallFromDrive]
  std::int32_t additionalSpaceRequired = 0;  // [AdditionalSpaceRequired]
  bool readOnlyInquiry = true;      // SetReadOnlyInquiry
  bool bakBackups = false;          // SetBackupModeTo bak
  bool sound = true;                // SetSound: the insert-disk prompt beeps
  std::string& logFileName;         // SetLogFileTo; set by the first logged run when empty
  bool headerDump = false;          // -DG5: each library load appends to DORVE.HDR
  // The date and time of the machine for the header dump: month, day, year,
  // hour, minute, second.
  std::function<std::array<int, 6>()> now;
  std::function<void()> beep;
};

// "%s: %s" with the catalog message and a path, as the library reports use.
std::string MessageWithPath(const MessageCatalog& catalog, int message, std::string_view path);

}  // namespace qm
