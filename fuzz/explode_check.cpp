/*
 * Tests the decoder against itself and against the encoder. The input is decoded once with reads
 * as large as asked for and once in small pieces, and both runs must agree in result and bytes.
 * Output that decoded successfully is then imploded and exploded again and must come back
 * unchanged.
 */
#include "explode_check.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

#include "library/codec/explode.h"
#include "library/codec/implode.h"

namespace qm::fuzz {
namespace {

struct Decoded {
  int result = -1;
  std::vector<std::uint8_t> bytes;
  bool blocksOk = true;
};

// Feeds the input in pieces of the given size (0: as much as asked for).
Decoded DecodeInPieces(std::span<const std::uint8_t> in, std::size_t piece) {
  Decoded d;
  std::size_t offset = 0;
  const ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) {
    // At the end of the input this gives 0, which tells the decoder that no more is coming.
    std::size_t count = std::min(maxCount, in.size() - offset);
    if (piece > 0) count = std::min(count, piece);
    if (count > 0) std::memcpy(buffer, in.data() + offset, count);
    offset += count;
    return count;
  };
  const ExplodeWriter write = [&](const std::uint8_t* data, std::size_t count) {
    if (count == 0 || count > 4096) d.blocksOk = false;
    d.bytes.insert(d.bytes.end(), data, data + count);
  };
  d.result = Explode(read, write);
  return d;
}

}  // namespace

bool CheckExplodeInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> in(data, size);
  const Decoded whole = DecodeInPieces(in, 0);
  if (whole.result < kExplodeOk || whole.result > kExplodeAborted || !whole.blocksOk) return false;

  // Pieces are 1 to 7 bytes, fixed by the input's size so a failure repeats: 20 bytes give pieces
  // of 7.
  const Decoded bytewise = DecodeInPieces(in, size % 7 + 1);
  if (bytewise.result != whole.result || bytewise.bytes != whole.bytes || !bytewise.blocksOk) return false;

  // The size limit bounds the cost of encoding.
  if (whole.result == kExplodeOk && whole.bytes.size() <= 65536) {
    const LiteralMode mode = size > 0 && data[0] == 1 ? LiteralMode::kAscii : LiteralMode::kBinary;
    const unsigned dictionary = size > 1 && data[1] == 4 ? 1024 : size > 1 && data[1] == 5 ? 2048 : 4096;
    const std::vector<std::uint8_t> again = Implode(whole.bytes, mode, dictionary);
    std::vector<std::uint8_t> back;
    if (ExplodeBuffer(again, back) != kExplodeOk || back != whole.bytes) return false;
  }
  return true;
}

}  // namespace qm::fuzz
