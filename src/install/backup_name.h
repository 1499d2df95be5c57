// The name a replaced or edited file's backup gets: its extension replaced
// by ".BAK", or by the first free ".01" to ".99".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace qm {

// The path with the extension of its last component replaced (or added).
std::string WithExtension(std::string_view path, std::string_view extension);

// The backup name for path. ".BAK" is returned whether or not such a file
// exists (the caller removes it right before writing the new backup, so an
// old backup is never lost before a new one is made); the sequential name is
// the first of ".01" to ".99" (the second digit counting first) that does
// not exist, nothing when all do.
std::optional<std::string> BackupName(DosFileSystem& files, std::string_view path, bool bak);

// Moves path to its backup name: an old ".BAK" is removed first. False when
// there is no free name or the rename fails; path is then left as it was.
bool MoveToBackup(DosFileSystem& files, std::string_view path, bool bak);

}  // namespace qm
