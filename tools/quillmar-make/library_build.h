// build-library: a manifest to a ".PVL" file or a set of volume files, one
// folder per disk, with DISK.ID files; with `images`, each disk also as a
// floppy image (see library_images.h).
//
// Members are packed in parallel on one pool of workers (large members split
// into segments, as the encoder does anyway); the output is the same for any
// number of workers. Packed members wait in a temporary file, not in memory,
// and the volume files appear only when the whole build succeeded.
#pragma once

#include <filesystem>
#include <optional>

#include "library/codec/implode.h"

namespace qm::tool {

struct BuildLibraryOptions {
  bool quiet = false;
  bool images = false;
  unsigned jobs = 0;                // workers; 0: one per processor
  std::optional<PackLevel> level;   // for every member, over the manifest's choice
};

void BuildLibraryCommand(const std::filesystem::path& manifest, const std::filesystem::path& outputDirectory,
                         const BuildLibraryOptions& options);

}  // namespace qm::tool
