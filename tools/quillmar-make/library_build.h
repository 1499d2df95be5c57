// build-library: a manifest to a ".PVL" file or a set of volume files, one
// folder per disk, with DISK.ID files.
#pragma once

#include <filesystem>

namespace qm::tool {

void BuildLibraryCommand(const std::filesystem::path& manifest, const std::filesystem::path& outputDirectory, bool quiet);

}  // namespace qm::tool
