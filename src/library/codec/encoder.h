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
#include <functional>
#include <span>
#include <vector>

#include "library/codec/fast_parser.h"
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
  PackLevel level = PackLevel::kExact;
  FastEffort fast;            // for PackLevel::kFast
};

class WorkPool;

// What a caller may add to an encode.
struct EncodeHooks {
  // Segments are parsed on the pool's workers (and on the calling thread),
  // as many at a time as it has workers; effort.threads is then not used.
  WorkPool* pool = nullptr;
  // When set, each setting's stream is handed over piece by piece, in order,
  // instead of being kept: EncodeAll then returns empty streams.
  std::function<void(std::size_t setting, std::span<const std::uint8_t> bytes)> output;
  // Input before this offset will not be read again.
  std::function<void(std::size_t before)> consumed;
  // When nonzero, the bytes the segments parsed at once may take (about
  // kSegmentBytesPerInputByte per input byte), at least one segment.
  std::size_t memoryBudget = 0;
};

// Match lists, parse tables and steps of a segment being parsed, per input byte.
inline constexpr std::size_t kSegmentBytesPerInputByte = 48;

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
                                                 const EncoderEffort& effort = {}, const EncodeHooks& hooks = {});

// The settings ImplodeBest and PackBest try at each level, best first for ties.
std::span<const EncoderSetting> BestSettings(PackLevel level);

}  // namespace qm::codec
