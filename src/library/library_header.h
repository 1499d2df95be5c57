// The LibraryHeader at offset H: the product's identity, the destination
// directories and the volume (disk) table.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "library/byte_source.h"

namespace qm {

namespace header_field {
inline constexpr std::size_t kTitle = 0;               // counted, 81 bytes
inline constexpr std::size_t kVersion = 81;            // counted, 81 bytes
inline constexpr std::size_t kBuilderText = 162;       // counted, 81 bytes
inline constexpr std::size_t kDiskIdMode = 243;        // nonzero: every disk carries DISK.ID
inline constexpr std::size_t kDriveRequirement = 244;  // 3: a fixed drive is required
inline constexpr std::size_t kReserved = 245;          // 4 bytes
inline constexpr std::size_t kDefaultDirectory = 249;  // counted, 14 bytes
inline constexpr std::size_t kBuilderData = 263;       // 107 bytes: counted strings at 0 and 81
inline constexpr std::size_t kDestinationCount = 370;  // G, 16-bit
inline constexpr std::size_t kDestinations = 372;      // G x 88
}  // namespace header_field

namespace volume_field {
inline constexpr std::size_t kDiskName = 0;    // counted, 83 bytes
inline constexpr std::size_t kLabel = 83;      // counted, 26 bytes
inline constexpr std::size_t kDataStart = 109; // 32-bit: start in the continuous data stream
inline constexpr std::size_t kReserved = 113;  // 32-bit, not read by the installer
}  // namespace volume_field

inline constexpr std::size_t kHeaderTextField = 81;
inline constexpr std::size_t kDefaultDirectoryField = 14;
inline constexpr std::size_t kBuilderDataSize = 107;
inline constexpr std::size_t kBuilderNoteField = 81;   // first counted string of the builder data
inline constexpr std::size_t kBuilderNote2Field = 26;  // second one, at 81
inline constexpr std::size_t kDestinationEntrySize = 88;
inline constexpr std::size_t kVolumeEntrySize = 117;
inline constexpr std::size_t kDiskNameField = 83;
inline constexpr std::size_t kVolumeLabelField = 26;

// Longest texts each field holds.
inline constexpr std::size_t kTitleLimit = kHeaderTextField - 1;
inline constexpr std::size_t kVersionLimit = kHeaderTextField - 1;
inline constexpr std::size_t kDefaultDirectoryLimit = kDefaultDirectoryField - 1;
inline constexpr std::size_t kDestinationLimit = kDestinationEntrySize - 1;
inline constexpr std::size_t kDiskNameLimit = kDiskNameField - 1;
inline constexpr std::size_t kVolumeLabelLimit = kVolumeLabelField - 1;

inline constexpr std::uint8_t kRequireFixedDrive = 3;
// The byte limit of the last volume: its span is unlimited.
inline constexpr std::uint32_t kUnlimitedSpan = 0x7FFFFFFF;

struct VolumeEntry {
  std::string diskName;  // shown in the insert-disk prompt, third line of DISK.ID
  std::string label;     // the volume label the disk must carry
  std::uint32_t dataStart = 0;
  std::uint32_t reserved = 0;
  bool operator==(const VolumeEntry&) const = default;
};

struct LibraryHeader {
  std::string title;
  std::string version;
  std::string builderText;
  std::uint8_t diskIdMode = 0;
  std::uint8_t driveRequirement = 0;
  std::array<std::uint8_t, 4> reserved{};
  std::string defaultDirectory;
  std::string builderNote;   // builder data, counted string at 0
  std::string builderNote2;  // builder data, counted string at 81
  std::vector<std::string> destinations;  // entry 1 is destinations[0]
  // The volume count as stored; 0 (the appended form) is read as one volume.
  std::uint8_t storedVolumeCount = 0;
  std::vector<VolumeEntry> volumes;  // entry 1 is volumes[0]
  bool operator==(const LibraryHeader&) const = default;

  unsigned VolumeCount() const { return storedVolumeCount == 0 ? 1u : storedVolumeCount; }
};

// Size of the header as written: 373 + 88 G + 117 V.
std::size_t EncodedHeaderSize(std::size_t destinationCount, std::size_t volumeCount);

// Writes G and the destinations, then V = volumes.size() and the volume
// table (an empty list writes V = 0, as the appended form does).
// storedVolumeCount is not consulted.
std::vector<std::uint8_t> EncodeLibraryHeader(const LibraryHeader& header);

enum class HeaderReadStatus { kOk, kTruncated };

struct HeaderReadResult {
  HeaderReadStatus status = HeaderReadStatus::kTruncated;
  LibraryHeader header;
};

// Reads the header at offset. With V = 0 the single volume entry is taken
// from whatever follows, bytes missing at the end of the file reading as zero.
HeaderReadResult ReadLibraryHeader(const ByteSource& file, std::uint64_t offset);

// The byte limit for reads on volume v (1-based): start(v + 1) - start(v),
// unlimited for the last volume.
std::uint32_t VolumeSpan(const LibraryHeader& header, unsigned volume);

}  // namespace qm
