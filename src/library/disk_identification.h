// Disk identification: the "DISK.ID" file whose first three lines name the
// product, its version and the disk, and the volume label a disk must carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/library_header.h"

namespace qm {

inline constexpr std::string_view kDiskIdFileName = "DISK.ID";
// The installer reads no more than this of the file.
inline constexpr std::size_t kDiskIdReadLimit = 246;

// Title, version and disk name, each followed by CR LF.
std::string MakeDiskIdText(std::string_view title, std::string_view version, std::string_view diskName);

// Up to the first three lines within the first 246 bytes: lines end at CR or
// LF (or at the end of the bytes read), empty lines are skipped, and each
// line is trimmed and upper-cased.
std::vector<std::string> ReadDiskIdLines(std::span<const std::uint8_t> fileBytes);

// Whether the file names the library's product, version and volume v's disk
// (the header's texts trimmed and upper-cased as well).
bool DiskIdMatches(std::span<const std::uint8_t> fileBytes, const LibraryHeader& header, unsigned volume);

// The label text expected for a volume: "X:" and the label, with a "." after
// the tenth character when longer than ten, as DOS shows long labels.
std::string ExpectedVolumeLabel(char driveLetter, std::string_view label);

}  // namespace qm
