/*
 * Replaces a text file in a fixed order: the room check, the note that the file is edited, the
 * backup, then the new text. The backup is written from the old bytes the caller passes in, not
 * copied from the disk. A step that fails returns the result as far as it got, so backedUp can be
 * true while written is false.
 */
#include "sysfiles/file_write_back.h"

#include <span>

#include "base/ascii_text.h"
#include "install/backup_name.h"
#include "install/file_rewrite.h"

namespace qm {
namespace {

std::span<const std::uint8_t> Bytes(std::string_view text) {
  return std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// Rounds up to whole clusters, since a file takes up disk space by the cluster: 5000 bytes at 2048
// per cluster count as 6144. A cluster size of 0 returns the bytes unchanged and avoids the
// division.
std::uint64_t Clusters(std::uint64_t bytes, std::uint64_t cluster) {
  return cluster == 0 ? bytes : (bytes + cluster - 1) / cluster * cluster;
}

// Whether the drive of path has room for a file of newBytes beside the old
// one and a backup of backupBytes.
bool HasRoom(DosFileSystem& files, std::string_view path, std::uint64_t newBytes, std::uint64_t backupBytes) {
  // The full name supplies the drive letter, which path may lack. A name that cannot be resolved
  // counts as no room.
  DosResult<std::string> full = files.TrueName(path);
  if (!full || full->empty()) return false;
  const DiskFreeSpace space = files.GetDiskFreeSpace((*full)[0]);
  if (!space.Valid()) return false;
  const std::uint64_t cluster = std::uint64_t{space.sectorsPerCluster} * space.bytesPerSector;
  return Clusters(newBytes, cluster) + Clusters(backupBytes, cluster) <= space.FreeBytes();
}

}  // namespace

WriteBackResult WriteBack(DosFileSystem& files, std::string_view path, const std::optional<std::string>& oldBytes,
                          const std::optional<std::string>& backupName, std::string_view text) {
  WriteBackResult result;
  const bool backup = oldBytes && backupName && !backupName->empty();
  if (!HasRoom(files, path, text.size(), backup ? oldBytes->size() : 0)) return result;
  files.NoteTextEdited(path, oldBytes);
  if (backup) {
    // An existing backup may be read-only, which would block the rewrite, so its attributes are
    // cleared first.
    if (DosResult<std::uint8_t> old = files.GetAttributes(*backupName)) files.SetAttributes(*backupName, 0);
    if (!WriteWholeFile(files, *backupName, Bytes(*oldBytes))) return result;
    // The install record links the backup to the file whose bytes it keeps.
    files.NoteContentCopied(path, *backupName);
    result.backedUp = true;
  }
  const DosResult<std::uint8_t> attributes = files.GetAttributes(path);
  // Worked out before the attributes are cleared below; a file that did not exist gets the archive
  // bit alone.
  const std::uint8_t kept =
      static_cast<std::uint8_t>((attributes ? (*attributes & kDosAttrSettable) : 0) | kDosAttrArchive);
  if (attributes) files.SetAttributes(path, 0);
  if (!WriteWholeFile(files, path, Bytes(text))) {
    // The old file is still there, so it gets back its own attributes, without the added archive
    // bit.
    if (attributes) files.SetAttributes(path, *attributes & kDosAttrSettable);
    return result;
  }
  files.SetAttributes(path, kept);
  result.written = true;
  return result;
}

std::string BackupNameFor(DosFileSystem& files, std::string_view path, bool bak) {
  const std::size_t component = path.find_last_of("\\:");
  const std::string_view name = path.substr(component == std::string_view::npos ? 0 : component + 1);
  for (std::string_view example : {"AUTOEXEC.EXM", "CONFIG.EXM", "STARTUP.EXM", "WIN.EXM"}) {
    if (EqualsNoCase(name, example)) return std::string();
  }
  return BackupName(files, path, bak).value_or(std::string());
}

}  // namespace qm
