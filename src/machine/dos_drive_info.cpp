/*
 * Turns host space figures into the cluster counts and boot sector fields that DOS programs
 * expect. StatvfsSpace supplies bytes, FreeSpaceFromHost fits them into 16-bit cluster figures,
 * BootSectorFor derives a geometry from those figures and the drive kind, and Bytes lays that out
 * as a sector. An invalid DiskFreeSpace still yields usable sector and cluster sizes in
 * BootSectorFor, with a total of zero sectors.
 */
#include "machine/dos_drive_info.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace qm {

std::optional<HostSpace> StatvfsSpace(const std::filesystem::path& directory) {
  struct statvfs info {};
  if (statvfs(directory.c_str(), &info) != 0) return std::nullopt;
  HostSpace space;
  // Block counts are in units of f_frsize; f_bsize stands in when a file system leaves that zero.
  std::uint64_t unit = info.f_frsize ? info.f_frsize : info.f_bsize;
  space.totalBytes = static_cast<std::uint64_t>(info.f_blocks) * unit;
  space.freeBytes = static_cast<std::uint64_t>(info.f_bavail) * unit;
  return space;
}

std::uint64_t DiskFreeSpace::FreeBytes() const {
  // The 64-bit first factor widens the whole product, since three 16-bit fields can need 48 bits.
  return Valid() ? std::uint64_t{sectorsPerCluster} * freeClusters * bytesPerSector : 0;
}

std::uint64_t DiskFreeSpace::TotalBytes() const {
  return Valid() ? std::uint64_t{sectorsPerCluster} * totalClusters * bytesPerSector : 0;
}

DiskFreeSpace FreeSpaceFromHost(const HostSpace& space, DriveKind kind) {
  constexpr std::uint64_t kSector = 512;
  constexpr std::uint64_t kMaxClusters = 0xFFFF;
  std::uint64_t total = std::min(space.totalBytes, kDosMaxBytes);
  std::uint64_t free = std::min(space.freeBytes, total);
  // 100 MiB is 204800 sectors; doubling stops at 4 sectors per cluster, which gives 51200
  // clusters. At the kDosMaxBytes limit it takes 64 sectors and gives exactly 65535.
  std::uint64_t perCluster = 1;
  if (kind != DriveKind::kRam) {
    while (perCluster < 64 && total / (kSector * perCluster) > kMaxClusters) perCluster *= 2;
  }
  std::uint64_t clusterBytes = kSector * perCluster;
  DiskFreeSpace out;
  out.sectorsPerCluster = static_cast<std::uint16_t>(perCluster);
  out.bytesPerSector = static_cast<std::uint16_t>(kSector);
  // The clamp matters for a RAM drive, whose cluster size never grows: 64 MiB would be 131072
  // clusters and is reported as 65535.
  std::uint64_t totalClusters = std::min(total / clusterBytes, kMaxClusters);
  out.totalClusters = static_cast<std::uint16_t>(totalClusters);
  out.freeClusters = static_cast<std::uint16_t>(std::min(free / clusterBytes, totalClusters));
  out.error = DosError::kNone;
  return out;
}

BootSectorFields BootSectorFor(DriveKind kind, const DiskFreeSpace& space) {
  BootSectorFields f;
  f.bytesPerSector = space.bytesPerSector ? space.bytesPerSector : 512;
  f.sectorsPerCluster = static_cast<std::uint8_t>(space.Valid() ? space.sectorsPerCluster : 1);
  std::uint64_t sectors = std::uint64_t{space.totalClusters} * f.sectorsPerCluster;
  switch (kind) {
    case DriveKind::kRam:
      f.numberOfFats = 1;
      f.heads = 1;
      f.sectorsPerCluster = 1;
      f.rootEntries = 64;
      f.sectorsPerTrack = 1;
      f.mediaDescriptor = 0xF8;
      break;
    case DriveKind::kFloppy:
      f.numberOfFats = 2;
      f.heads = 2;
      f.rootEntries = 224;
      f.sectorsPerTrack = 18;
      f.mediaDescriptor = 0xF0;
      break;
    default:
      f.numberOfFats = 2;
      f.heads = 255;
      f.rootEntries = 512;
      f.sectorsPerTrack = 63;
      f.mediaDescriptor = 0xF8;
      break;
  }
  f.totalSectors = static_cast<std::uint32_t>(sectors);
  return f;
}

std::array<std::uint8_t, 512> BootSectorFields::Bytes() const {
  std::array<std::uint8_t, 512> s{};
  auto put16 = [&s](std::size_t at, std::uint16_t v) {
    s[at] = static_cast<std::uint8_t>(v & 0xFF);
    s[at + 1] = static_cast<std::uint8_t>(v >> 8);
  };
  auto put32 = [&](std::size_t at, std::uint32_t v) {
    put16(at, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(at + 2, static_cast<std::uint16_t>(v >> 16));
  };
  // A short jump over the fields to offset 3Eh, then a NOP: the usual start of a DOS boot sector.
  s[0] = 0xEB;
  s[1] = 0x3C;
  s[2] = 0x90;
  const char kOem[] = "QUILLMAR";
  for (std::size_t i = 0; i < 8; ++i) s[3 + i] = static_cast<std::uint8_t>(kOem[i]);
  put16(0x0B, bytesPerSector);
  s[0x0D] = sectorsPerCluster;
  put16(0x0E, reservedSectors);
  s[0x10] = numberOfFats;
  put16(0x11, rootEntries);
  // 65535 sectors still fit the word at 13h; from 65536 on that word stays zero and the dword at
  // 20h holds the count.
  if (totalSectors < 0x10000) {
    put16(0x13, static_cast<std::uint16_t>(totalSectors));
  } else {
    put32(0x20, totalSectors);
  }
  s[0x15] = mediaDescriptor;
  put16(0x18, sectorsPerTrack);
  put16(0x1A, heads);
  s[0x1FE] = 0x55;
  s[0x1FF] = 0xAA;
  return s;
}

}  // namespace qm
