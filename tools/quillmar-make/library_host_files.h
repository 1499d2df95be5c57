// Host files for the library commands: a file as a byte source, whole-file
// reads, and the volume files of a set, found beside the first volume or in
// the other disk folders next to its own.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/volume_set.h"

namespace qm::tool {

class HostFileSource final : public ByteSource {
 public:
  // Throws ToolError naming the path when it cannot be opened.
  explicit HostFileSource(const std::filesystem::path& path);
  ~HostFileSource() override;
  HostFileSource(const HostFileSource&) = delete;
  HostFileSource& operator=(const HostFileSource&) = delete;

  std::uint64_t Size() const override { return size_; }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;
  int Descriptor() const { return fd_; }

 private:
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

// Throws ToolError naming the path when it cannot be read.
std::vector<std::uint8_t> ReadHostFile(const std::filesystem::path& path);

// The volumes of a library whose first file is firstVolume. Volume v is
// the file named as the first one with v as its extension, looked up
// without regard to case in the first file's folder, then in the folders
// beside it (DISK1, DISK2 ... as build-library writes them).
class HostVolumes final : public VolumeAccess {
 public:
  explicit HostVolumes(std::filesystem::path firstVolume);
  const ByteSource* OpenVolume(unsigned volume) override;
  // The path volume v was found at, empty when it was not.
  std::filesystem::path PathOf(unsigned volume) const;

 private:
  std::filesystem::path Find(unsigned volume) const;

  std::filesystem::path first_;
  std::vector<std::unique_ptr<HostFileSource>> open_;  // index v - 1
  std::vector<std::filesystem::path> paths_;
};

}  // namespace qm::tool
