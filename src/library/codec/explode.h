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

// Decodes one stream. The result:
//   kExplodeOk             the end code was reached; everything before it was written.
//   kExplodeBadDictionary  the second byte is not 4, 5 or 6 (checked before the mode).
//   kExplodeBadLiteralMode the first byte is not 0 or 1.
//   kExplodeBadData        a match reaches back before the first byte of output.
//   kExplodeAborted        the input ran out before the end code (also inside the
//                          header): a truncated stream, or a reader that stopped
//                          delivering, as when the user interrupts.
// The prefix codes of the format are complete, so any other bit sequence decodes.
// Output decoded before an error is still written. Input is read in large
// pieces, so the reader may be asked for bytes past the end code; once it has
// returned 0 it is not called again. Write blocks are never empty.
int Explode(const ExplodeReader& read, const ExplodeWriter& write);

// Convenience for whole buffers; appends to out.
int ExplodeBuffer(std::span<const std::uint8_t> packed, std::vector<std::uint8_t>& out);

}  // namespace qm
