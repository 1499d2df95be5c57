// Disk images as DOS media: a FAT floppy or disk image, an ISO 9660 CD image
// or a zip archive stands for one disk (a zip of DISK1, DISK2 ... folders for
// one disk per folder). What a source is comes from its content, not its
// name. An image shows its files from a private cache folder (see
// image_cache.h) and is a write-protected disk: the image file is only read.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/host_drive.h"
#include "machine/machine_config.h"

namespace qm {

enum class SourceKind { kMissing, kDirectory, kFat, kIso9660, kZip, kUnknown };

// Looks at the first bytes of a file: a FAT boot sector with a sound
// parameter block, the ISO 9660 primary volume descriptor at 32768, a zip
// signature. A directory is a directory.
SourceKind IdentifySource(const std::filesystem::path& source);

// One disk of a mounted image.
struct ImageDisk {
  std::filesystem::path root;  // its cache folder, the medium's host directory
  ImageMedium medium;
  std::optional<std::string> label;  // the image's volume label, if any
};

struct ImageMount {
  std::vector<ImageDisk> disks;  // at least one when error is empty
  std::string error;             // one line naming the image and what is wrong
};

// Mounts an image file (kind from IdentifySource) in a new cache folder.
ImageMount MountImage(const std::filesystem::path& image, SourceKind kind);

// Replaces every medium of the configuration that is an image file by its
// disks; an image's label becomes the disk's label unless one was given.
// Returns "" or the one-line error of the first image that cannot be mounted.
std::string MountImageMedia(MachineConfig& config);

// Brings every member of the image in the drive into its cache folder (a
// CD or zip image reads members only when they are opened), for a program
// that is given the folder itself. True when all are there, or the disk is
// a folder.
bool FetchWholeMedium(const HostDrive& drive);

}  // namespace qm
