// ISO 9660 CD images and zip archives read with libarchive. Mounting lists
// the members and lays them out in the cache folder as empty files of their
// sizes and dates; a member's bytes are read from the image the first time
// the file is opened, so a large CD image is never unpacked whole. ISO names
// are the primary volume's 8.3 names (Joliet and Rock Ridge are not used).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "machine/media_image.h"

namespace qm {

// The primary volume descriptor's volume identifier (its first 11
// characters, as DOS shows a CD's label), volume size in bytes, and where
// its root directory's extent ends.
struct IsoVolume {
  std::optional<std::string> label;
  std::uint64_t bytes = 0;
  std::uint64_t rootDirectoryEnd = 0;
};
std::optional<IsoVolume> ReadIsoVolume(const std::filesystem::path& image);

ImageMount MountArchiveImage(const std::filesystem::path& image, ImageFormat format,
                             const std::filesystem::path& cache);

}  // namespace qm
