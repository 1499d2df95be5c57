// The DOS name of a host file: through a drive whose root holds it, or
// through a drive made for its folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "machine/machine.h"

namespace qm {

// Through a drive whose root holds the file, or through a drive made for its
// folder (the first free letter from D: on). Nothing when DOS cannot name or
// open it.
std::optional<std::string> DosPathOfHostFile(Machine& machine, const std::filesystem::path& file);

}  // namespace qm
