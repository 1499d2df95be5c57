// The boot-file blocks ModifyAutoexecBat, ModifyConfigSys, ModifyStartupCmd
// and ModifyTextFile, RejectActiveDevices, SetModifyModeTo and
// NoSysFileConfirmation; and the location question ExamineTextFile shares.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "script/statement_table.h"

namespace qm {

class Installer;

namespace boot_file_error {
inline constexpr int kBadModifyMode = 116;  // SetModifyModeTo without UNDECIDED, EXAMPLE or MODIFY
}  // namespace boot_file_error

namespace boot_file_message {
inline constexpr int kDriveNotPresent = 13;    // "Drive %1 isn't present.  Try another?"
inline constexpr int kTooManyLines = 34;       // "Too many lines in text file."
inline constexpr int kExamineFile = 36;        // the file-location question
inline constexpr int kTrueBootDrive = 38;      // "Please indicate your computer's true boot drive. ..."
inline constexpr int kModifiedFiles = 92;      // ".CIMPORTANT NOTICE ... We modified the following files:"
inline constexpr int kBackupSaved = 96;        // "We saved a backup copy of %1 as %2. ..."
inline constexpr int kBootDiskette = 100;      // "Please place your boot diskette into drive %1 now ..."
inline constexpr int kHowToHandle = 101;       // the modify/example/bypass question
inline constexpr int kActiveDrivers = 119;     // RejectActiveDevices
inline constexpr int kWritingFile = 170;       // "writing a file"
inline constexpr int kReadingFile = 171;       // "reading a file %1"
inline constexpr int kFullPath = 196;          // "Please choose a full path (include ":\")."
inline constexpr int kModifyChoices = 211;     // modify, example files, bypass
}  // namespace boot_file_message

// The boot files by kind: AUTOEXEC.BAT, CONFIG.SYS, STARTUP.CMD.
enum class BootFile { kAutoexec, kConfig, kStartup };

// The location question of the boot files the script edits and of extra
// (once per run, while confirmation is on); the example copies in EXAMPLE mode.
void ConfirmBootFileLocations(Installer& installer, std::optional<BootFile> extra);

// The current name of a boot file.
std::string& BootFileName(Installer& installer, BootFile file);

void RegisterBootFileStatements(StatementTable& table);

}  // namespace qm
