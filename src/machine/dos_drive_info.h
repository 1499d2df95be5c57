// Drive geometry as DOS reports it, derived from the drive kind and the host
// file system: free space (INT 21h 36h), drive parameter block (INT 21h 32h)
// and the boot sector fields the RAM-drive test reads.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <filesystem>

#include "machine/dos_errors.h"
#include "machine/host_drive.h"

namespace qm {

// Total and free bytes of the host file system that holds a directory.
struct HostSpace {
  std::uint64_t totalBytes = 0;
  std::uint64_t freeBytes = 0;  // available to unprivileged users
};

// Where space figures come from: statvfs by default; tests inject their own.
using HostSpaceSource = std::function<std::optional<HostSpace>(const std::filesystem::path&)>;
std::optional<HostSpace> StatvfsSpace(const std::filesystem::path& directory);

// The INT 21h 36h answer. On an invalid drive (or a failed critical error)
// sectorsPerCluster is FFFFh and `error` says why.
struct DiskFreeSpace {
  std::uint16_t sectorsPerCluster = 0xFFFF;  // AX
  std::uint16_t freeClusters = 0;            // BX
  std::uint16_t bytesPerSector = 0;          // CX
  std::uint16_t totalClusters = 0;           // DX
  DosError error = DosError::kInvalidDrive;

  bool Valid() const { return sectorsPerCluster != 0xFFFF; }
  std::uint64_t FreeBytes() const;   // AX x BX x CX, 0 when invalid
  std::uint64_t TotalBytes() const;  // AX x CX x DX, 0 when invalid
};

// Largest byte count a DOS signed 32-bit figure holds.
inline constexpr std::uint64_t kDosMaxBytes = 0x7FFFFFFF;

// Cluster figures for a host space: bytes are clamped to kDosMaxBytes, the
// cluster size is the smallest power-of-two sector count (up to 64) that keeps
// the cluster count within 16 bits. A RAM drive always answers one sector per
// cluster (its figures clamp at 65535 clusters).
DiskFreeSpace FreeSpaceFromHost(const HostSpace& space, DriveKind kind);

// INT 21h 32h: the drive parameter block fields the installer reads.
struct DriveParameterBlock {
  std::uint8_t drive = 0;              // 0 = A:
  std::uint8_t unit = 0;               // unit number within its device driver
  std::uint16_t bytesPerSector = 512;
  std::uint8_t sectorsPerCluster = 1;  // the highest sector number in a cluster plus one
  std::uint8_t numberOfFats = 2;
  std::uint16_t rootEntries = 512;
  std::uint16_t totalClusters = 0;     // highest cluster number minus one
  std::uint8_t mediaDescriptor = 0xF8;
};

// Fields of sector 0 (the boot sector); Bytes() lays them out at their offsets.
struct BootSectorFields {
  std::uint16_t bytesPerSector = 512;  // word 0Bh
  std::uint8_t sectorsPerCluster = 1;  // byte 0Dh
  std::uint16_t reservedSectors = 1;   // word 0Eh
  std::uint8_t numberOfFats = 2;       // byte 10h
  std::uint16_t rootEntries = 512;     // word 11h
  std::uint8_t mediaDescriptor = 0xF8; // byte 15h
  std::uint16_t sectorsPerTrack = 63;  // word 18h
  std::uint16_t heads = 16;            // word 1Ah
  std::uint32_t totalSectors = 0;      // word 13h when below 65536, else dword 20h

  std::array<std::uint8_t, 512> Bytes() const;
};

// The geometry a drive of this kind answers with for the given space figures
// (a RAM drive: one FAT, one head, one sector per cluster).
BootSectorFields BootSectorFor(DriveKind kind, const DiskFreeSpace& space);

}  // namespace qm
