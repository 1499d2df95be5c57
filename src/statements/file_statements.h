// The file and directory statements: DeleteFiles ... EndDeleteFiles,
// DeleteDirectory, CreateDirectoryIfNecessary, CreateFile, RenameFile,
// RenameDirectory, ChangeDirectoryTo, SetFileAttrTo, AppendFile ...
// EndAppendFile and BrowseFile.
#pragma once

#include "script/statement_table.h"

namespace qm {

class Installer;

namespace file_error {
inline constexpr int kBadSyntax = 11;         // DeleteFiles without "from", AppendFile and BrowseFile without a file
inline constexpr int kBadPosition = 13;       // BrowseFile "@xy(" out of range, "MaxXY("
inline constexpr int kNotCreated = 59;        // CreateFile
inline constexpr int kFileTooLarge = 73;      // AppendFile on a file of 64 KB or more
inline constexpr int kBadArgument = 116;      // RenameFile, RenameDirectory, SetFileAttrTo
inline constexpr int kNoDirectory = 144;      // DeleteDirectory without argument
inline constexpr int kMissingArgument = 163;  // CreateDirectoryIfNecessary, CreateFile, ChangeDirectoryTo
inline constexpr int kLineTooLong = 199;      // an AppendFile line of 500 characters or more
inline constexpr int kDriveNotMade = 216;     // ChangeDirectoryTo: the drive could not be made current
}  // namespace file_error

namespace file_message {
inline constexpr int kTooManyLines = 34;       // "Too many lines in text file."
inline constexpr int kReadingFile = 171;       // "reading a file %1"
inline constexpr int kRenamingFile = 172;      // "renaming a file"
inline constexpr int kOpeningFile = 180;       // "opening a file"
inline constexpr int kHoldsFiles = 189;        // "Directory %1 contains files.  Remove it and erase contents?"
inline constexpr int kNotRemoved = 190;        // "Directory %1 could not be removed."
}  // namespace file_message

void DeleteFilesStatement(Installer& installer);
void DeleteDirectoryStatement(Installer& installer);
void CreateDirectoryIfNecessaryStatement(Installer& installer);
void CreateFileStatement(Installer& installer);
void RenameFileStatement(Installer& installer);
void RenameDirectoryStatement(Installer& installer);
void ChangeDirectoryToStatement(Installer& installer);
void SetFileAttrToStatement(Installer& installer);
void AppendFileStatement(Installer& installer);
void BrowseFileStatement(Installer& installer);

void RegisterFileStatements(StatementTable& table);

}  // namespace qm
