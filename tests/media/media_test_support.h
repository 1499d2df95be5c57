// Mounting test images on a file system of their own: a drive whose disks
// are image files, mounted as the host machine mounts them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "machine/dos_files.h"
#include "machine/media_image.h"

namespace qm::media_test {

// Drive `letter` of `kind` with the images as its disks, mounted; the error
// of the mount when it fails (and the drive is then not set).
inline std::string MountDrive(DosFileSystem& files, char letter, DriveKind kind,
                              const std::vector<std::filesystem::path>& disks) {
  MachineConfig config;
  HostDrive drive;
  drive.letter = letter;
  drive.kind = kind;
  drive.media = disks;
  config.drives.push_back(drive);
  std::string error = MountImageMedia(config);
  if (error.empty()) files.SetDrive(config.drives.front());
  return error;
}

// Every entry of a DOS directory pattern, hidden and system ones too.
inline std::vector<FindEntry> ListAll(DosFileSystem& files, const std::string& pattern) {
  std::vector<FindEntry> entries;
  FindData data;
  for (DosError e = files.FindFirst(pattern, kDosAttrHidden | kDosAttrSystem | kDosAttrDirectory, data);
       e == DosError::kNone; e = files.FindNext(data)) {
    entries.push_back(data.entry);
  }
  return entries;
}

// The whole of a DOS file read through the file services; nullopt when it cannot be opened or read.
inline std::optional<std::string> ReadDosFile(DosFileSystem& files, const std::string& path) {
  auto handle = files.Open(path, DosAccess::kRead);
  if (!handle) return std::nullopt;
  std::string text;
  std::vector<std::uint8_t> buffer(65536);
  for (;;) {
    auto n = files.Read(*handle, buffer);
    if (!n) {
      files.Close(*handle);
      return std::nullopt;
    }
    if (*n == 0) break;
    text.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
  files.Close(*handle);
  return text;
}

}  // namespace qm::media_test
