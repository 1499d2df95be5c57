/*
 * Replaces a file through a temporary one in the same folder, and reads a small file whole into
 * memory. Writing resolves the path, fills and closes the temporary, and then moves it into place;
 * PendingTarget owns the temporary from its creation on, so early returns need no cleanup of their
 * own.
 */
#include "install/file_rewrite.h"

#include <vector>

#include "install/pending_target.h"
#include "machine/scoped_handle.h"

namespace qm {
namespace {

bool WriteTo(DosFileSystem& files, PendingTarget& file, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    DosResult<std::size_t> wrote = files.Write(file.Handle(), bytes);
    // A write may take fewer bytes than offered, so the loop goes on with the rest; one that takes
    // none would repeat forever and counts as failure.
    if (!wrote || *wrote == 0) return false;
    bytes = bytes.subspan(*wrote);
  }
  return file.CloseFile();
}

}  // namespace

bool WriteWholeFile(DosFileSystem& files, std::string_view path, std::span<const std::uint8_t> bytes) {
  DosResult<std::string> full = files.TrueName(path);
  if (!full) return false;
  const std::size_t slash = full->rfind('\\');
  // A path ending in a backslash names no file.
  if (slash == std::string::npos || slash + 1 == full->size()) return false;
  const std::string folder = full->substr(0, slash + 1);
  // The temporary goes whichever way this ends, also when a failing disk
  // ends the run from inside a write.
  DosResult<UniqueFile> temporary = CreatePendingFile(files, folder);
  if (!temporary) return false;
  PendingTarget written(files, std::move(*temporary));
  if (!WriteTo(files, written, bytes)) return false;
  if (!files.GetAttributes(*full)) return written.MoveTo(*full);
  return ReplaceWithPending(files, written, *full);
}

std::optional<std::string> ReadWholeFile(DosFileSystem& files, std::string_view path, std::uint32_t limit,
                                         bool& tooLarge) {
  tooLarge = false;
  DosResult<DosHandle> opened = files.Open(path, DosAccess::kRead);
  if (!opened) return std::nullopt;
  ScopedHandle file(files, *opened);
  DosResult<std::uint32_t> size = files.Seek(file.Get(), 0, DosSeek::kFromEnd);
  if (!size) return std::nullopt;
  // A file of exactly limit bytes is already too large.
  if (*size >= limit) {
    tooLarge = true;
    return std::nullopt;
  }
  if (!files.Seek(file.Get(), 0, DosSeek::kFromStart)) return std::nullopt;
  std::vector<std::uint8_t> buffer(*size);
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    DosResult<std::size_t> read = files.Read(file.Get(), std::span<std::uint8_t>(buffer).subspan(filled));
    if (!read) return std::nullopt;
    // The file ended before its measured size; the check after the loop then returns nothing
    // instead of a partial text.
    if (*read == 0) break;
    filled += *read;
  }
  if (filled != buffer.size()) return std::nullopt;
  return std::string(buffer.begin(), buffer.end());
}

}  // namespace qm
