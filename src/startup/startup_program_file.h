// Finding the ProgramFile, the file whose tail carries the library trailer:
// the path given with -DP; else the installer's own executable when it
// carries the trailer (a product bundled behind the Quillmar binary), its
// host folder mapped as a drive unless a drive already holds it; else the
// first "*.EXE" of the current DOS directory that carries it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine/host_file_path.h"
#include "machine/machine.h"

namespace qm {

// Whether a host file carries the trailer signature in its last 2048 bytes.
bool HostFileCarriesTrailer(const std::filesystem::path& file);

struct ProgramFileSearch {
  std::optional<std::string> path;  // nothing: error 2020
};

// Searches the current DOS directory's "*.EXE" entries, in directory order,
// for the first that carries the trailer. A file that cannot be opened ends
// the search, as does the end of the list.
ProgramFileSearch SearchProgramFile(Machine& machine);

}  // namespace qm
