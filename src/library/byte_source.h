// Random-access bytes that the library readers work on: a buffer in memory, a
// host file in the maker tool, or a DOS file fed through the machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace qm {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Reads up to into.size() bytes at offset and returns how many it read
  // (fewer at the end of the data or after a read error).
  virtual std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const = 0;
};

class SpanByteSource final : public ByteSource {
 public:
  explicit SpanByteSource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  std::uint64_t Size() const override { return bytes_.size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const override;

 private:
  std::span<const std::uint8_t> bytes_;
};

// Whether all of into could be read at offset.
bool ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into);
// Reads as much of into as the source holds at offset; returns the count.
std::size_t ReadAvailable(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into);

}  // namespace qm
