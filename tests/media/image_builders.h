// Disk images made at test time with the standard tools: mformat, mcopy,
// mattrib (FAT), xorriso (ISO 9660) and zip, and their files' checksums.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qm::media_test {

// One file for an image: its path inside ("SUB/X.DAT"), bytes, date (as
// touch -d reads it) and DOS attribute letters for mattrib ("RHS").
struct ImageFile {
  std::string path;
  std::string bytes;
  std::string date = "1994-05-06 07:08:10";
  std::string attributes;
};

// Writes the files into `folder` with their dates.
void WriteFolder(const std::filesystem::path& folder, const std::vector<ImageFile>& files);

// A FAT image of `kilobytes` (1440: a 1.44 MB floppy; 16384 or more: a FAT16
// disk without partitions) with a label and the files; "" when every tool
// ran, else what failed.
std::string MakeFatImage(const std::filesystem::path& image, const std::string& label,
                         const std::vector<ImageFile>& files, unsigned kilobytes = 1440);

// An ISO 9660 image (level 1 names, no Rock Ridge or Joliet) of a folder.
std::string MakeIsoImage(const std::filesystem::path& image, const std::string& volumeId,
                         const std::filesystem::path& folder);

// A zip of everything in `folder` (paths relative to it).
std::string MakeZip(const std::filesystem::path& zip, const std::filesystem::path& folder);

// The bytes of a zip archive of stored members, written here so that a
// test can give any name (the zip tool cleans them), a wrong CRC, or a size
// in the headers other than the bytes'.
struct ZipMember {
  std::string name;
  std::string bytes;
  bool wrongCrc = false;
  std::uint32_t claimedSize = 0;  // the headers' size when not 0
};
std::string StoredZip(const std::vector<ZipMember>& members);

// A checksum of a file's bytes (FNV-1a over the whole file).
std::uint64_t FileChecksum(const std::filesystem::path& file);

}  // namespace qm::media_test
