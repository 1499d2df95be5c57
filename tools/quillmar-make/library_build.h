// build-library: a manifest to a ".PVL" file or a set of volume files, one
// folder per disk, with DISK.ID files; with `images`, each disk also as a
// floppy image (see library_images.h).
#pragma once

#include <filesystem>

namespace qm::tool {

void BuildLibraryCommand(const std::filesystem::path& manifest, const std::filesystem::path& outputDirectory, bool quiet,
                         bool images = false);

}  // namespace qm::tool
