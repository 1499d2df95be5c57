// Deleting the files of a directory that match patterns, as DeleteFiles and
// DeleteDirectory do: the question before "*.*" in the root of a fixed
// drive, the read-only question, and the list of deleted files in the
// current window.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "install/install_context.h"

namespace qm {

namespace deletion_message {
inline constexpr int kWholeRoot = 82;      // "We're ready to delete all files in the root directory ..."
inline constexpr int kDeleting = 84;       // "Deleting the following files from %1:"
inline constexpr int kReadOnly = 212;      // "We need to delete the following file: || %1 || ..."
}  // namespace deletion_message

// Deletes the files (hidden ones too) in directory that match each pattern.
// "*.*" in the root of a fixed drive is asked about first; "no" ends the run
// with the script's exit code. While the read-only inquiry is on, each
// read-only file is asked about, quietly or not; "no" keeps it. Unless
// quiet, each deleted file is listed in the current window.
void DeleteMatchingFiles(InstallContext& context, std::string_view directory, const std::vector<std::string>& patterns,
                         bool quiet);

// Whether the directory holds any file (hidden and system ones too).
bool HoldsFiles(DosFileSystem& files, std::string_view directory);

}  // namespace qm
