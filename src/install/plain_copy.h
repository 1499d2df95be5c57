// Plain copies: ordinary files copied with their date, time and attributes
// (CopyFiles), and whole directory trees (CopyTree). A file is written into a
// temporary file beside its target and takes the target's place only when
// it is complete, so a failed copy leaves the old target as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "install/install_context.h"

namespace qm {

namespace plain_copy_message {
inline constexpr int kDriveNotPresent = 12;     // "Drive %1 is not present."
inline constexpr int kReadOnlyReplace = 81;     // "File %1 is read-only.  Replace it?"
inline constexpr int kBadSource = 85;           // "Invalid source directory %1"
inline constexpr int kBadDestination = 86;      // "Invalid destination directory %1"
inline constexpr int kFileNotAvailable = 134;   // "file %1 not available"
inline constexpr int kCannotCreate = 146;       // "unable to create file %1"
inline constexpr int kWriting = 170;            // "writing a file"
inline constexpr int kReading = 171;            // "reading a file %1"
inline constexpr int kCopyingFrom = 215;        // "Copying files from %1 to %2"
}  // namespace plain_copy_message

inline constexpr std::size_t kPlainCopyBlock = 4096;

enum class PlainCopyResult : std::uint8_t {
  kCopied,
  kSkipped,  // the read-only target was kept, or the user stopped this file
  kFailed,   // reported
};

// Upper case, one backslash between components, no trailing backslash
// except the one of a drive's root ("C:\").
std::string CleanDosPath(std::string_view path);

// Copies source into targetDirectory under newName (its own name when
// empty), with its date, time and attributes. Unless quiet, "  NAME" goes
// into the current window. A read-only target is replaced after the
// read-only question (when the inquiry is on). Failures are reported with
// their text and the copy of this file ends.
PlainCopyResult CopyPlainFile(InstallContext& context, std::string_view source, std::string_view targetDirectory,
                              std::string_view newName = {}, bool quiet = false);

// The plain files (neither hidden, system nor directories) a pattern finds,
// as full paths in the pattern's directory, in directory order.
std::vector<std::string> PlainFilesMatching(DosFileSystem& files, std::string_view pattern);

struct TreeCopyOptions {
  bool excludeHidden = false;
  bool excludeSystem = false;
  bool directoriesOnly = false;  // ShowDirectoriesOnly: only the directories are named
  bool quietly = false;          // nothing is named
  // True once a report has abandoned the run the copy belongs to.
  std::function<bool()> abandoned;
};

// CopyTree: every level of source below target, one directory a level;
// hidden, system and read-only directories and names beginning with "." are
// passed over, and so is a directory met again through a link. A target
// that is the source or lies inside it is refused. False when the copy was
// refused or abandoned.
bool CopyDirectoryTree(InstallContext& context, std::string_view source, std::string_view target,
                       const TreeCopyOptions& options);

}  // namespace qm
