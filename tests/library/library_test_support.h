// Small libraries built in memory for the format tests.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/codec/crc32.h"
#include "library/codec/implode.h"
#include "library/library_writer.h"
#include "library/volume_set.h"

namespace qm::test {

// Supplies repeatable member data, headers and in-memory volumes, so that library tests need no
// files on disk. Pattern gives bytes that hardly compress and Text gives repetitive ones that do.
// MakeMember wraps either in a member, and MemoryVolumes later serves the finished volume files to
// a reader.
inline std::vector<std::uint8_t> Pattern(std::size_t size, std::uint32_t seed) {
  std::vector<std::uint8_t> bytes(size);
  std::uint32_t x = seed * 2654435761u + 1;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    // The low bits of such a generator repeat after short cycles, so the byte comes from bits 16
    // to 23.
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return bytes;
}

inline std::vector<std::uint8_t> Text(std::size_t size) {
  static const std::string line = "The quick brown fox jumps over the lazy dog. 0123456789\r\n";
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(line[i % line.size()]);
  return bytes;
}

// A member holding data, stored or imploded.
inline MemberData MakeMember(const std::string& name, const std::vector<std::uint8_t>& data, bool implode) {
  MemberData member;
  member.record.name = name;
  // Size and checksum describe the data before packing, whichever way it is packed. The packed
  // size is not set here.
  member.record.unpackedSize = static_cast<std::uint32_t>(data.size());
  member.record.crc = Crc32(data);
  member.record.attributes = 0x20;
  member.record.date = 0x1C6F;
  member.record.time = 0x6000;
  if (implode) {
    member.record.packingFlags = kPackingImploded;
    member.packed = Implode(data, LiteralMode::kBinary, 1024);
  } else {
    member.record.packingFlags = kPackingStored;
    member.packed = data;
  }
  return member;
}

inline LibraryHeader HeaderWithVolumes(std::size_t count) {
  LibraryHeader header;
  header.title = "Test Product";
  header.version = "1.0";
  // Only the table is filled; storedVolumeCount keeps its default.
  for (std::size_t v = 1; v <= count; ++v) header.volumes.push_back({"Disk " + std::to_string(v), "", 0, 0});
  return header;
}

// Volumes held in memory; counts how often each one is made current.
class MemoryVolumes final : public VolumeAccess {
 public:
  explicit MemoryVolumes(const std::vector<std::vector<std::uint8_t>>& files) {
    for (const auto& file : files) sources_.push_back(std::make_unique<SpanByteSource>(file));
  }
  const ByteSource* OpenVolume(unsigned volume) override {
    // Counted before the checks, so failed attempts show up in opens as well.
    ++opens[volume];
    // Volumes count from 1. A test sets missing[n] to make a volume that exists fail to open.
    if (volume < 1 || volume > sources_.size() || missing[volume]) return nullptr;
    return sources_[volume - 1].get();
  }
  std::map<unsigned, int> opens;
  std::map<unsigned, bool> missing;

 private:
  std::vector<std::unique_ptr<SpanByteSource>> sources_;
};

}  // namespace qm::test
