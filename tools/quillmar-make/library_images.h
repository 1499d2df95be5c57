// build-library --images: each volume of a built library also as a floppy
// image (FAT12, 1.44 MB, or 2.88 MB for a larger volume) carrying the volume's
// label and files, made with mtools' mformat and mcopy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::tool {

struct VolumeImage {
  std::filesystem::path image;              // the .IMA file to write
  std::string label;                        // empty: no volume label
  std::vector<std::filesystem::path> files;  // the volume's files, copied to the root
  std::uint64_t bytes = 0;                  // what the files take
};

// Writes every image, replacing older ones; throws ToolError naming the image.
void WriteVolumeImages(const std::vector<VolumeImage>& images);

}  // namespace qm::tool
