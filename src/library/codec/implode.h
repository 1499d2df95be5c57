// Encoder of PKWARE's imploded stream, for the maker tools.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qm {

enum class LiteralMode : std::uint8_t { kBinary = 0, kAscii = 1 };  // stream byte 0

// kExact: the cheapest parse the format allows (the default). kFast: a lazy
// parse with hash chains, several times faster, a few percent larger.
enum class PackLevel : std::uint8_t { kExact, kFast };

// dictionarySize is 1024, 2048 or 4096; another value takes the next of these
// (4096 at most). The parse is optimal for the setting's exact bit costs;
// large inputs are encoded on several threads, with the same result.
std::vector<std::uint8_t> Implode(std::span<const std::uint8_t> data, LiteralMode mode, unsigned dictionarySize,
                                  PackLevel level = PackLevel::kExact);

enum class Packing : std::uint8_t { kStored, kImploded };

struct PackedData {
  Packing packing = Packing::kStored;
  LiteralMode mode = LiteralMode::kBinary;  // meaningful when imploded
  unsigned dictionarySize = 4096;           // meaningful when imploded
  std::vector<std::uint8_t> bytes;
};

// The smallest imploded stream over both literal modes and the three
// dictionary sizes (one match search serves all six); always imploded. Ties
// go to binary literals, then to the larger dictionary. The fast level tries
// both literal modes with the 4096-byte dictionary only.
PackedData ImplodeBest(std::span<const std::uint8_t> data, PackLevel level = PackLevel::kExact);

// As ImplodeBest, but stores the data when packing does not make it smaller.
PackedData PackBest(std::span<const std::uint8_t> data, PackLevel level = PackLevel::kExact);

}  // namespace qm
