#include "startup/startup_program_file.h"

#include <fstream>
#include <system_error>
#include <vector>

#include "library/library_trailer.h"
#include "script/script_sources.h"
#include "base/ascii_text.h"
#include "machine/dos_attributes.h"

namespace qm {
namespace {

// Attributes of the "*.EXE" search: read-only, hidden, system, directory, archive.
constexpr std::uint8_t kSearchAttributes = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;

std::string UpperName(const std::string& name) {
  std::string out = name;
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

// path relative to root when it lies inside it (no ".." step out).
std::optional<std::filesystem::path> Inside(const std::filesystem::path& root, const std::filesystem::path& path) {
  std::error_code error;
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
    if (part == ".") continue;
    path += '\\';
    path += UpperName(part.string());
  }
  return path;
}

bool Openable(Machine& machine, const std::string& path) {
  DosResult<DosHandle> opened = machine.Files().Open(path, DosAccess::kRead);
  if (!opened) return false;
  machine.Files().Close(*opened);
  return true;
}

}  // namespace

bool HostFileCarriesTrailer(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  std::streamoff size = in.tellg();
  if (size <= 0) return false;
  std::streamoff start = size > static_cast<std::streamoff>(kTrailerSearchSize) ? size - kTrailerSearchSize : 0;
  std::vector<std::uint8_t> tail(static_cast<std::size_t>(size - start));
  in.seekg(start);
  in.read(reinterpret_cast<char*>(tail.data()), static_cast<std::streamsize>(tail.size()));
  tail.resize(static_cast<std::size_t>(in.gcount()));
  return FindTrailerInTail(tail).has_value();
}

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
      if (Openable(machine, path)) return path;
    }
  }
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (files.Drive(letter) != nullptr) continue;
    HostDrive drive;
    drive.letter = letter;
    drive.kind = DriveKind::kFixed;
    drive.media = {canonical.parent_path()};
    if (files.SetDrive(drive) != DosError::kNone) return std::nullopt;
    std::string path = DosPathFor(letter, canonical.filename());
    if (Openable(machine, path)) return path;
    files.RemoveDrive(letter);
    return std::nullopt;
  }
  return std::nullopt;
}

ProgramFileSearch SearchProgramFile(Machine& machine) {
  DosFileSystem& files = machine.Files();
  char drive = files.CurrentDrive();
  DosResult<std::string> current = files.GetCurrentDirectory(drive);
  std::string directory{drive, ':', '\\'};
  if (current && !current->empty()) directory += *current + "\\";
  FindData data;
  DosError found = files.FindFirst(directory + "*.EXE", kSearchAttributes, data);
  while (found == DosError::kNone) {
    std::string path = directory + data.entry.name;
    std::optional<bool> carries = CarriesTrailer(files, path);
    if (!carries) return {};
    if (*carries) return {path};
    found = files.FindNext(data);
  }
  return {};
}

}  // namespace qm
