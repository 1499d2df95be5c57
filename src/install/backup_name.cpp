/*
 * Derives a backup name from a file's path and renames the file to it. MoveToBackup takes the name
 * from BackupName and clears an old ".BAK" out of the way before the rename.
 */
#include "install/backup_name.h"

namespace qm {
namespace {

bool Exists(DosFileSystem& files, const std::string& path) { return static_cast<bool>(files.GetAttributes(path)); }

}  // namespace

std::string WithExtension(std::string_view path, std::string_view extension) {
  const std::size_t component = path.find_last_of("\\:");
  const std::size_t start = component == std::string_view::npos ? 0 : component + 1;
  // Searching from the last component on leaves dots in directory names alone: "C:\A.B\X" with
  // ".BAK" becomes "C:\A.B\X.BAK".
  const std::size_t dot = path.find('.', start);
  return std::string(path.substr(0, dot == std::string_view::npos ? path.size() : dot)) + std::string(extension);
}

std::optional<std::string> BackupName(DosFileSystem& files, std::string_view path, bool bak) {
  if (bak) return WithExtension(path, ".BAK");
  for (int n = 1; n <= 99; ++n) {
    // Two digits, zero-padded: 7 gives ".07" and 12 gives ".12".
    const char extension[4] = {'.', static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10), '\0'};
    std::string name = WithExtension(path, extension);
    if (!Exists(files, name)) return name;
  }
  return std::nullopt;
}

bool MoveToBackup(DosFileSystem& files, std::string_view path, bool bak) {
  std::optional<std::string> name = BackupName(files, path, bak);
  if (!name) return false;
  if (bak && Exists(files, *name)) {
    // DOS does not delete a read-only file, so the attributes are cleared first.
    files.SetAttributes(*name, 0);
    if (files.Delete(*name) != DosError::kNone) return false;
  }
  return files.Rename(path, *name) == DosError::kNone;
}

}  // namespace qm
