// Reading member data from a library that may span several volume files:
// the data stream is continuous, each volume holds the bytes from its start
// in the stream up to the next volume's start, and a read that passes the
// end of the current volume goes on at the start of the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "library/byte_source.h"
#include "library/library_reader.h"

namespace qm {

// The path of volume v: the first volume's path with its last three
// characters replaced by v in three digits ("PRODUCT.001" -> "PRODUCT.002").
std::string VolumeFilePath(std::string_view firstVolumePath, unsigned volume);

// Makes volumes current; the installer's version asks for disks and checks
// them, the maker tool's opens host files.
class VolumeAccess {
 public:
  virtual ~VolumeAccess() = default;
  // The bytes of volume v (1-based), or nullptr when it cannot be made current.
  virtual const ByteSource* OpenVolume(unsigned volume) = 0;
};

class LibraryDataReader {
 public:
  LibraryDataReader(VolumeAccess& access, const LibraryImage& image);

  // Makes the member's volume current and positions at its data. False when
  // that volume cannot be made current.
  bool BeginMember(const MemberRecord& member);

  // Reads up to into.size() bytes from the current position, going on into
  // the following volumes where the current one ends; returns the count
  // (fewer when a later volume cannot be made current or data is missing).
  std::size_t Read(std::span<std::uint8_t> into);

  unsigned CurrentVolume() const { return currentVolume_; }
  std::uint64_t Position() const { return position_; }
  std::uint64_t Limit() const { return limit_; }

 private:
  bool MakeCurrent(unsigned volume);

  VolumeAccess& access_;
  const LibraryImage& image_;
  const ByteSource* source_ = nullptr;
  unsigned currentVolume_ = 1;
  bool volumeOpened_ = false;
  std::uint64_t limit_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace qm
