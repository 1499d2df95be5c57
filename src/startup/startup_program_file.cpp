/*
 * Finds the file that carries the library trailer. SearchProgramFile walks the current DOS
 * directory with FindFirst and FindNext, while HostFileCarriesTrailer tests a single host file by
 * its tail.
 */
#include "startup/startup_program_file.h"

#include <vector>

#include "library/library_trailer.h"
#include "machine/dos_attributes.h"
#include "machine/host_process.h"
#include "script/script_sources.h"

namespace qm {
namespace {

// Attributes of the "*.EXE" search: read-only, hidden, system, directory, archive.
constexpr std::uint8_t kSearchAttributes = 0x01 | 0x02 | 0x04 | 0x10 | 0x20;

}  // namespace

bool HostFileCarriesTrailer(const std::filesystem::path& file) {
  std::optional<std::vector<std::uint8_t>> tail = ReadHostFileTail(file, kTrailerSearchSize);
  // A tail that could not be read counts as no trailer.
  return tail && FindTrailerInTail(*tail).has_value();
}

ProgramFileSearch SearchProgramFile(Machine& machine) {
  DosFileSystem& files = machine.Files();
  char drive = files.CurrentDrive();
  DosResult<std::string> current = files.GetCurrentDirectory(drive);
  std::string directory{drive, ':', '\\'};
  // At the root the name is empty, and adding it would double the backslash: "C:\" stays as it is,
  // while APPS gives "C:\APPS\".
  if (current && !current->empty()) directory += *current + "\\";
  FindData data;
  DosError found = files.FindFirst(directory + "*.EXE", kSearchAttributes, data);
  while (found == DosError::kNone) {
    std::string path = directory + data.entry.name;
    std::optional<bool> carries = CarriesTrailer(files, path);
    // An empty optional differs from false: it ends the search, while false moves on to the next
    // entry.
    if (!carries) return {};
    if (*carries) return {path};
    found = files.FindNext(data);
  }
  return {};
}

}  // namespace qm
