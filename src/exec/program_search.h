// Finding the program a script names, as DOS's loader would see it: the
// exact file when the name has an extension, else NAME.COM, then NAME.EXE;
// along the PATH directories when the name has neither drive nor directory.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "machine/dos_files.h"

namespace qm {

// The canonical DOS path of the first match, or nothing. A file counts when
// a directory search with read-only, hidden, system and archive finds it;
// names with wildcards match nothing.
std::optional<std::string> FindProgram(DosFileSystem& files, std::string_view name, std::string_view pathVariable);

// Whether the last component of a DOS path has an extension.
bool HasExtension(std::string_view name);

}  // namespace qm
