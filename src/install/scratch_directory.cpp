/*
 * Picks a drive for the scratch directory, makes the directory there and removes it at the end,
 * and offers the write test used for that choice to other code. Provide tries local fixed, network
 * and then large removable drives, and keeps the result in path_, which later calls return
 * unchanged. Remove empties and deletes that directory and clears path_, so a Provide after it
 * would choose afresh.
 */
#include "install/scratch_directory.h"

#include <array>
#include <vector>

#include "base/run_end.h"
#include "install/directory_path.h"
#include "machine/scoped_handle.h"

namespace qm {
namespace {

constexpr std::string_view kProbeDirectoryName = "AGEMOPLA";
constexpr std::string_view kProbeFileName = "AMMAGATL.EDZ";
// 9 x 1,048,576 bytes. A removable drive must hold more than this in total, which leaves out a
// 1.44 MB floppy.
constexpr std::uint64_t kBernoulliBytes = 9437184;
constexpr int kLevelLimit = 40;

// The file's own path serves as the test text; the write and the read must both report its full
// length.
bool ProbeFile(DosFileSystem& files, const std::string& directory) {
  const std::string path = PathIn(directory, kProbeFileName);
  DosResult<DosHandle> created = files.Create(path);
  if (!created) return false;
  bool passed = false;
  {
    ScopedHandle handle(files, *created);
    const std::span<const std::uint8_t> text(reinterpret_cast<const std::uint8_t*>(path.data()), path.size());
    DosResult<std::size_t> wrote = files.Write(handle.Get(), text);
    if (wrote && *wrote == text.size() && files.Seek(handle.Get(), 0, DosSeek::kFromStart)) {
      std::vector<std::uint8_t> back(text.size());
      DosResult<std::size_t> read = files.Read(handle.Get(), back);
      passed = read && *read == back.size();
    }
    // Close stands first so that it runs even after a failed step, and its own failure fails the
    // probe. The file is closed before it is deleted below.
    passed = handle.Close() && passed;
  }
  // The probe file goes whatever happened, so that none is left behind.
  return files.Delete(path) == DosError::kNone && passed;
}

std::uint64_t FreeBytes(DosFileSystem& files, char letter) {
  return std::min(files.GetDiskFreeSpace(letter).FreeBytes(), kDosMaxBytes);
}

}  // namespace

bool ProbeWriteRights(DosFileSystem& files, std::string_view directory) {
  std::string path(directory);
  // "C:" alone means the current directory of the drive, so the backslash is added to test the
  // root.
  if (path.size() == 2 && path[1] == ':') path += '\\';
  const std::vector<std::string> made = MakeDirectoryLevels(files, path);
  const bool passed = IsDirectory(files, path) && ProbeFile(files, path);
  int removed = 0;
  // Only levels made for the probe are removed, deepest first, since a directory must be empty to
  // go. With C:\A present, probing C:\A\B\C removes C and then B.
  for (auto level = made.rbegin(); level != made.rend() && removed < kLevelLimit; ++level, ++removed) {
    files.RemoveDirectory(*level);
  }
  return passed;
}

std::optional<std::string> ScratchDirectory::Provide(InstallContext& context, std::uint64_t bytes) {
  if (path_) return path_;
  DosFileSystem& files = context.files;
  auto probe = [&](char letter) { return ProbeWriteRights(files, std::string{letter, ':', '\\'} + std::string(kProbeDirectoryName)); };
  std::optional<char> chosen;
  for (char letter = 'C'; letter <= 'Z' && !chosen; ++letter) {
    const DriveRow row = context.drives.Row(letter);
    if (row.driveClass == DriveClass::kAbsent || row.driveClass == DriveClass::kRemote) continue;
    if (row.type != DriveType::kFixedDrive || FreeBytes(files, letter) < bytes) continue;
    if (probe(letter)) chosen = letter;
    // The first local fixed drive with enough room ends this pass even when its probe fails: if D:
    // has room but refuses files, E: is not tried and the network drives come next.
    break;
  }
  for (char letter = 'C'; letter <= 'Z' && !chosen; ++letter) {
    const DriveRow row = context.drives.Row(letter);
    if (row.driveClass != DriveClass::kRemote || row.type != DriveType::kFixedDrive) continue;
    if (FreeBytes(files, letter) >= bytes && probe(letter)) chosen = letter;
  }
  for (char letter = 'A'; letter <= 'Z' && !chosen; ++letter) {
    const DriveRow row = context.drives.Row(letter);
    if (row.type != DriveType::kFloppyOrRemovable || files.GetDiskFreeSpace(letter).TotalBytes() <= kBernoulliBytes) continue;
    if (probe(letter)) chosen = letter;
  }
  const std::string path = chosen ? std::string{*chosen, ':', '\\'} + std::string(kScratchDirectoryName) : std::string();
  // A directory that already exists under this name is accepted and used.
  if (!chosen || (files.MakeDirectory(path) != DosError::kNone && !IsDirectory(files, path))) {
    context.prompts.ShowMessageBox(context.catalog.GetMessage(kNoScratchDriveMessage));
    throw RunEnd{context.reporter.ExitCode()};
  }
  path_ = path;
  if (DosResult<std::filesystem::path> host = files.HostPath(path)) onSignal_ = SignalCleanupPath(*host, CleanupKind::kDirectory);
  return path_;
}

void ScratchDirectory::Remove(DosFileSystem& files) {
  if (!path_) return;
  FindData found;
  std::vector<std::string> names;
  // The names are gathered before anything is deleted, so that the deletions cannot disturb the
  // running search.
  for (DosError error = files.FindFirst(PathIn(*path_, "*.*"), 0x07, found); error == DosError::kNone;
       error = files.FindNext(found)) {
    names.push_back(found.entry.name);
  }
  for (const std::string& name : names) {
    const std::string file = PathIn(*path_, name);
    // A read-only file cannot be deleted, so its attributes are cleared first.
    files.SetAttributes(file, 0);
    files.Delete(file);
  }
  files.RemoveDirectory(*path_);
  // Forgotten only after the removal, so a signal arriving earlier still finds the path
  // registered.
  onSignal_.Forget();
  path_.reset();
}

}  // namespace qm
