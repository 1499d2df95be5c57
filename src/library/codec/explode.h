// Decoder of PKWARE's imploded stream (the DCL "explode" routine's contract).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace qm {

enum ExplodeResult : int {
  kExplodeOk = 0,
  kExplodeBadDictionary = 1,
  kExplodeBadLiteralMode = 2,
  kExplodeBadData = 3,
  kExplodeAborted = 4,
};

// Fills up to maxCount bytes and returns how many it delivered; 0 = no more input.
using ExplodeReader = std::function<std::size_t(std::uint8_t* buffer, std::size_t maxCount)>;
// Receives output in blocks of at most 4096 bytes.
using ExplodeWriter = std::function<void(const std::uint8_t* data, std::size_t count)>;

int Explode(const ExplodeReader& read, const ExplodeWriter& write);

// Convenience for whole buffers; appends to out.
int ExplodeBuffer(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out);

}  // namespace qm
