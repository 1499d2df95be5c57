/*
 * Bounded reads from a memory buffer, and two helpers that repeat short reads until the request is
 * filled or a read returns 0.
 */
#include "library/byte_source.h"

#include <algorithm>
#include <cstring>

namespace qm {

std::size_t SpanByteSource::ReadAt(std::uint64_t offset, std::span<std::uint8_t> into) const {
  // Tested first so that the subtraction below cannot wrap: with 10 bytes, offset 8 yields at most
  // 2 and offset 10 yields 0.
  if (offset >= bytes_.size()) return 0;
  std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), bytes_.size() - offset));
  if (count > 0) std::memcpy(into.data(), bytes_.data() + offset, count);
  return count;
}

std::size_t ReadAvailable(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into) {
  std::size_t done = 0;
  while (done < into.size()) {
    std::size_t n = source.ReadAt(offset + done, into.subspan(done));
    if (n == 0) break;
    done += n;
  }
  return done;
}

bool ReadExactly(const ByteSource& source, std::uint64_t offset, std::span<std::uint8_t> into) {
  return ReadAvailable(source, offset, into) == into.size();
}

}  // namespace qm
