// StormLib's implementation of the same format, used only to cross-check
// ours in tests and benchmarks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qm::testing {

struct StormResult {
  unsigned code = 0;  // pklib's result: 0 ok, 1 dictionary, 2 mode, 3 bad data, 4 abort
  std::vector<std::uint8_t> bytes;
};

// pklib's callback routines, with the literal mode (0 binary, 1 ASCII) and
// dictionary size chosen by the caller.
StormResult StormImplode(std::span<const std::uint8_t> data, unsigned mode, unsigned dictionarySize);
StormResult StormExplode(std::span<const std::uint8_t> packed);

// StormLib's buffer routines. SCompImplode picks the dictionary size itself
// and uses binary literals; it returns a raw copy when the packed form does
// not fit the capacity (StormLib's callers give the input size).
// SCompExplode needs the unpacked size.
bool StormBufferImplode(std::span<const std::uint8_t> data, std::size_t capacity, std::vector<std::uint8_t>& packed);
bool StormBufferExplode(std::span<const std::uint8_t> packed, std::size_t unpackedSize,
                        std::vector<std::uint8_t>& out);

}  // namespace qm::testing
