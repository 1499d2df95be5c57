// The run settings that the Set... statements change and that belong to no
// screen or reporter record: backup naming, the critical-error detail, menu
// presentation, the log file's name and the read-only question. The display
// settings live with the screen, the prompt switches with the prompts, the
// exit and completion settings with the reporter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tui/menu_layout.h"

namespace qm {

// How backups of replaced or modified files are named: ".01" onward, or ".BAK".
enum class BackupMode : std::uint8_t { kSequential, kBak };

// How menus are presented.
enum class DisplayMode : std::uint8_t { kText, kCua };

// The log file's name has room for this many characters.
inline constexpr std::size_t kLogFileNameLimit = 95;

struct RunSettings {
  BackupMode backupMode = BackupMode::kSequential;  // SetBackupModeTo
  bool betaTestMode = false;        // SetBetaTestMode: DOS extended error details in the critical-error box
  bool checkMarks = true;           // SetCheckMarks: single-choice menus mark the highlighted item
  bool clearScreenOnExit = false;   // SetClearScreenOnExit: the exit blanks the screen instead of restoring it
  DisplayMode displayMode = DisplayMode::kText;  // SetDisplayModeTo
  std::string logFileName;          // SetLogFileTo; empty: the default name in the installation directory
  int maximumMenuLength = kDefaultMenuLength;    // SetMaximumMenuLengthTo, 1 to 22
  bool readOnlyInquiry = true;      // SetReadOnlyInquiry: ask before a read-only file is replaced or deleted
  bool directoryInquiry = true;     // DirectoryInquiry: kept, and saved around nested runs
};

}  // namespace qm
