/*
 * Finds a DOS path through which the machine can open a given host file. DosPathOfHostFile first
 * looks through the existing drives, then puts the file's folder on a free letter. Openable tries
 * each candidate before it is returned, so the DOS file services have the last word. On success a
 * newly made drive stays, so a call can change the machine's drives.
 */
#include "machine/host_file_path.h"

#include <system_error>

#include "base/ascii_text.h"

namespace qm {
namespace {

std::string UpperName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// path relative to root when it lies inside it (no ".." step out).
std::optional<std::filesystem::path> Inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code error;
  // The comparison below is purely textual, so the root must be resolved like `path`, which the
  // caller has already made canonical.
  std::filesystem::path canonicalRoot = std::filesystem::weakly_canonical(root, error);
  if (error) return std::nullopt;
  std::filesystem::path relative = path.lexically_relative(canonicalRoot);
  if (relative.empty()) return std::nullopt;
  for (const auto& part : relative) {
    if (part == "..") return std::nullopt;
  }
  return relative;
}

std::string DosPathFor(char letter, const std::filesystem::path& relative) {
  std::string path{letter, ':'};
  for (const auto& part : relative) {
    // The relative path is "." when the file is the root itself. "sub/a.txt" on drive C becomes
    // "C:\SUB\A.TXT".
    if (part == ".") continue;
    path += '\\';
    path += UpperName(part.string());
  }
  return path;
}

bool Openable(Machine& machine, const std::string& path) {
  DosResult<DosHandle> opened = machine.Files().Open(path, DosAccess::kRead);
  if (!opened) return false;
  // Closed at once, so that the trial leaves no DOS handle in use.
  machine.Files().Close(*opened);
  return true;
}

}  // namespace

std::optional<std::string> DosPathOfHostFile(Machine& machine, const std::filesystem::path& file) {
  std::error_code error;
  std::filesystem::path canonical = std::filesystem::weakly_canonical(file, error);
  if (error) return std::nullopt;
  DosFileSystem& files = machine.Files();
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const HostDrive* drive = files.Drive(letter);
    if (drive == nullptr || drive->Root() == nullptr) continue;
    if (std::optional<std::filesystem::path> relative = Inside(*drive->Root(), canonical)) {
      std::string path = DosPathFor(letter, *relative);
      // A refusal here does not end the search, as a later drive may also contain the file.
      if (Openable(machine, path)) return path;
    }
  }
  // Reached only when no existing drive gave a usable path. Just the first free letter from D on
  // is tried.
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (files.Drive(letter) != nullptr) continue;
    HostDrive drive;
    drive.letter = letter;
    drive.kind = DriveKind::kFixed;
    drive.media = {canonical.parent_path()};
    if (files.SetDrive(drive) != DosError::kNone) return std::nullopt;
    std::string path = DosPathFor(letter, canonical.filename());
    if (Openable(machine, path)) return path;
    // Takes the new drive away again, so a failed attempt leaves the drive letters as they were.
    files.RemoveDrive(letter);
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace qm
