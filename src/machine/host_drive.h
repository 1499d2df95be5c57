// One DOS drive letter on the host: a host directory with a drive kind, an
// optional volume label and, for removable drives, the disks that can be in it,
// each with an optional label of its own. A disk may be a disk image, shown
// through a cache folder (machine/media_image.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qm {

// What a disk image is, found from its content.
enum class ImageFormat { kFat, kIso9660, kZip };

// Brings an image member into its place in the medium's cache folder before it
// is read (a CD image is not unpacked whole). Fetch is given the device and
// inode of the cache file the file services resolved; a file that is no
// member, or one fetched already, answers true at once; false = the member's
// bytes cannot be read from the image.
class MediumFetcher {
 public:
  virtual ~MediumFetcher() = default;
  virtual bool Fetch(dev_t device, ino_t inode) = 0;
};

// The parameter block of a FAT image's boot sector.
struct ImageGeometry {
  std::uint16_t bytesPerSector = 512;
  std::uint8_t sectorsPerCluster = 1;
  std::uint16_t reservedSectors = 1;
  std::uint8_t numberOfFats = 2;
  std::uint16_t rootEntries = 224;
  std::uint8_t mediaDescriptor = 0xF0;
  std::uint16_t sectorsPerTrack = 18;
  std::uint16_t heads = 2;
  std::uint32_t totalSectors = 0;
  std::uint32_t sectorsPerFat = 0;
  std::uint32_t totalClusters = 0;  // data clusters
};

// A disk that is an image file rather than a host directory. Its files are
// shown from a private cache folder (the medium's entry in HostDrive::media);
// the image is a write-protected disk and is never changed.
struct ImageMedium {
  std::filesystem::path image;  // the image file itself, as given (for emulators that mount it)
  ImageFormat format = ImageFormat::kFat;
  std::uint64_t capacity = 0;   // total bytes the disk reports
  // A FAT image's own boot sector figures, which the drive then reports.
  std::optional<ImageGeometry> geometry;
  std::shared_ptr<MediumFetcher> fetcher;  // nullptr when every file is in the cache already
};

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
  // The disks that are images, parallel to media; it may be shorter (the
  // disks past its end are host directories), nullopt = a host directory.
  std::vector<std::optional<ImageMedium>> mediaImages;

  bool Removable() const { return kind == DriveKind::kFloppy; }
  // Host root of the medium in the drive, or nullptr when the drive is empty.
  const std::filesystem::path* Root() const {
    return currentMedium && *currentMedium < media.size() ? &media[*currentMedium] : nullptr;
  }
  // The image of the disk in the drive, or nullptr (a host directory, or no disk).
  const ImageMedium* Image() const {
    if (!currentMedium || *currentMedium >= mediaImages.size() || !mediaImages[*currentMedium]) return nullptr;
    return &*mediaImages[*currentMedium];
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
