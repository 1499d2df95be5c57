// One DOS drive letter on the host: a host directory with a drive kind, an
// optional volume label and, for removable drives, the disks that can be in it,
// each with an optional label of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qm {

enum class DriveKind { kFixed, kFloppy, kCdRom, kRemote, kRam };

struct HostDrive {
  char letter = 'C';                          // 'A'..'Z'
  DriveKind kind = DriveKind::kFixed;
  // Volume label (code page 437), if any; a disk without its own label shows it.
  std::optional<std::string> label;
  // Host directories of the disks that can be in the drive, in order. A fixed,
  // remote, RAM or CD-ROM drive has exactly one; a removable drive has one per
  // disk (disk 1 first).
  std::vector<std::filesystem::path> media;
  // The disks' own labels, parallel to media; it may be shorter (the disks past
  // its end have no label of their own).
  std::vector<std::optional<std::string>> mediaLabels;
  // Index into media of the disk now in the drive; nullopt = no medium inserted
  // (the drive is not ready).
  std::optional<std::size_t> currentMedium = 0;
  // Disks put in or taken out so far, counting each change, so that a disk
  // taken out and put back (the same one) still reads as changed.
  std::uint32_t mediumChanges = 0;
  // Total bytes the drive reports, e.g. 1457664 for a 1.44 MB floppy; free
  // space is then what the files on the medium leave of it. nullopt = the
  // figures of the host file system.
  std::optional<std::uint64_t> capacity;

  bool Removable() const { return kind == DriveKind::kFloppy; }
  // Host root of the medium in the drive, or nullptr when the drive is empty.
  const std::filesystem::path* Root() const {
    return currentMedium && *currentMedium < media.size() ? &media[*currentMedium] : nullptr;
  }
  // The volume label of the disk in the drive: its own, else the drive's.
  const std::optional<std::string>& Label() const {
    if (currentMedium && *currentMedium < mediaLabels.size() && mediaLabels[*currentMedium]) {
      return mediaLabels[*currentMedium];
    }
    return label;
  }
};

}  // namespace qm
