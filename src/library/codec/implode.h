// Encoder of PKWARE's imploded stream, for the maker tools.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

enum class LiteralMode : std::uint8_t { kBinary = 0, kAscii = 1 };  // stream byte 0

// dictionarySize is 1024, 2048 or 4096; another value takes the next of these
// (4096 at most). The parse is optimal for the setting's exact bit costs;
// large inputs are encoded on several threads, with the same result.
std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, LiteralMode mode, unsigned dictionarySize);

enum class Packing : std::uint8_t { kStored, kImploded };

struct PackedData {
  Packing packing = Packing::kStored;
  LiteralMode mode = LiteralMode::kBinary;  // meaningful when imploded
  unsigned dictionarySize = 4096;           // meaningful when imploded
  std::vector<std::uint8_t> bytes;
};

// The smallest imploded stream over both literal modes and the three
// dictionary sizes (one match search serves all six); always imploded. Ties
// go to binary literals, then to the larger dictionary.
PackedData ImplodeBest(std::span<const std::uint8_t> data);

// As ImplodeBest, but stores the data when packing does not make it smaller.
PackedData PackBest(std::span<const std::uint8_t> data);

}  // namespace qm
