// Little-endian integers and counted strings (one length byte, no terminator)
// at fixed offsets of a library record.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm::record_bytes {

inline std::uint16_t Get16(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t Get32(std::span<const std::uint8_t> bytes, std::size_t at) {
  return static_cast<std::uint32_t>(bytes[at]) | (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
         (static_cast<std::uint32_t>(bytes[at + 2]) << 16) | (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

inline void Put16(std::span<std::uint8_t> bytes, std::size_t at, std::uint16_t value) {
  bytes[at] = static_cast<std::uint8_t>(value);
  bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

inline void Put32(std::span<std::uint8_t> bytes, std::size_t at, std::uint32_t value) {
  for (std::size_t i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// A counted string in a field of fieldSize bytes. A length byte that claims
// more than the field holds is cut to the field, so a damaged record never
// reads into its neighbour.
inline std::string GetCounted(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t fieldSize) {
  std::size_t length = std::min<std::size_t>(bytes[at], fieldSize - 1);
  return std::string(reinterpret_cast<const char*>(bytes.data() + at + 1), length);
}

// Writes text as a counted string; text longer than the field holds is cut
// (callers check the limits first and report them).
inline void PutCounted(std::span<std::uint8_t> bytes, std::size_t at, std::size_t fieldSize, std::string_view text) {
  std::size_t length = std::min(text.size(), fieldSize - 1);
  bytes[at] = static_cast<std::uint8_t>(length);
  std::copy_n(reinterpret_cast<const std::uint8_t*>(text.data()), length, bytes.begin() + static_cast<std::ptrdiff_t>(at + 1));
}

}  // namespace qm::record_bytes
