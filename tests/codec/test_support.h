// Small helpers shared by the codec tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "library/codec/explode.h"

namespace qm::testing {

inline std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

struct ExplodeRun {
  int result = -1;
  std::vector<std::uint8_t> out;
  std::size_t largestBlock = 0;
  std::size_t emptyBlocks = 0;
  std::size_t reads = 0;
};

// Decodes through the callbacks, giving the decoder at most `piece` bytes per
// read (0: all it asks for), and records the block sizes it writes.
inline ExplodeRun RunExplode(std::span<const std::uint8_t> packed, std::size_t piece = 0) {
  ExplodeRun run;
  std::size_t offset = 0;
  const ExplodeReader read = [&](std::uint8_t* buffer, std::size_t maxCount) {
    ++run.reads;
    std::size_t count = std::min(maxCount, packed.size() - offset);
    if (piece > 0) count = std::min(count, piece);
    if (count > 0) std::memcpy(buffer, packed.data() + offset, count);
    offset += count;
    return count;
  };
  const ExplodeWriter write = [&](const std::uint8_t* data, std::size_t count) {
    run.largestBlock = std::max(run.largestBlock, count);
    if (count == 0) ++run.emptyBlocks;
    run.out.insert(run.out.end(), data, data + count);
  };
  run.result = Explode(read, write);
  return run;
}

}  // namespace qm::testing
