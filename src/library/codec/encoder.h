// The encoder behind Implode and PackBest: one match search shared by any
// number of (literal mode, dictionary size) settings, each parsed optimally
// with its own exact bit costs.
//
// The input is cut into segments that are parsed independently (each sees
// the window before it), on several threads. The segments depend only on the
// input's size, never on the number of threads, so the output is the same on
// every machine.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "library/codec/implode.h"

namespace qm::codec {

struct EncoderSetting {
  LiteralMode mode;
  unsigned dictionarySize;  // 1024, 2048 or 4096
};

struct EncoderEffort {
  unsigned maxDepth = 24;     // tree nodes visited per position
  unsigned niceLength = 160;  // from this length the parse takes a match without exploring inside it
  unsigned skipLength = 160;  // positions inside a match this long are not searched
  unsigned threads = 0;       // 0: one per processor, at most kMaxThreads
};

// Segments are an eighth of the input, between 16 and 256 KB: small files
// still spread over a few threads, large ones pay little for the restarts
// (each refills the match finder with the window before it).
inline constexpr std::size_t kMinSegmentSize = 16 * 1024;
inline constexpr std::size_t kMaxSegmentSize = 256 * 1024;
inline std::size_t SegmentSize(std::size_t inputSize) {
  const std::size_t eighth = (inputSize / 8 + 1023) / 1024 * 1024;
  return eighth < kMinSegmentSize ? kMinSegmentSize : eighth > kMaxSegmentSize ? kMaxSegmentSize : eighth;
}
inline constexpr unsigned kMaxThreads = 8;

// One complete stream per setting, in the order given.
std::vector<std::vector<std::uint8_t>> EncodeAll(std::span<const std::uint8_t> data,
                                                 std::span<const EncoderSetting> settings,
                                                 const EncoderEffort& effort = {});

}  // namespace qm::codec
