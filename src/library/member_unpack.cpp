/*
 * Feeds one library member through a CRC-32 to a writer, exploding it or copying it as stored,
 * then judges the outcome. Two callbacks share the running state: the reading one counts packed
 * bytes against the record and notes a short library, while the writing one updates the checksum,
 * passes the block on and reports progress. Output reaches the writer before the checks run, so a
 * caller has to wait for the status before relying on it.
 */
#include "library/member_unpack.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "library/codec/crc32.h"
#include "library/codec/explode.h"

namespace qm {

namespace {

constexpr std::size_t kStoredBlock = 12574;  // the explode work area's size, reused as the copy buffer

}  // namespace

// The record must be the one that was unpacked, because the volume, packing byte and expected
// values in the text come from it and not from the result.
std::string DescribeUnpackResult(const UnpackResult& result, const MemberRecord& member) {
  char text[160];
  switch (result.status) {
    case UnpackStatus::kOk: return "OK";
    case UnpackStatus::kVolumeUnavailable:
      std::snprintf(text, sizeof text, "volume %u cannot be opened", unsigned{member.volume});
      return text;
    case UnpackStatus::kUnknownPacking:
      std::snprintf(text, sizeof text, "unrecognized packing type 0x%02X", unsigned{member.packingFlags});
      return text;
    case UnpackStatus::kBadStream:
      std::snprintf(text, sizeof text, "packed data is damaged (explode result %d)", result.explodeResult);
      return text;
    case UnpackStatus::kShortData: return "packed data is cut short";
    case UnpackStatus::kSizeMismatch:
      std::snprintf(text, sizeof text, "unpacked to %llu bytes, the record says %lu",
                    static_cast<unsigned long long>(result.written), static_cast<unsigned long>(member.unpackedSize));
      return text;
    case UnpackStatus::kCrcMismatch:
      std::snprintf(text, sizeof text, "CRC Error: %08lX, the record says %08lX", static_cast<unsigned long>(result.crc),
                    static_cast<unsigned long>(member.crc));
      return text;
  }
  return "unknown result";
}

UnpackResult UnpackMemberData(LibraryDataReader& reader, const MemberRecord& member, const UnpackWriter& writer,
                              const UnpackControl& control) {
  UnpackResult result;
  MemberPacking packing = PackingOf(member.packingFlags);
  // Decided before BeginMember, so a member with unrecognized packing does not cause a volume to
  // be opened.
  if (packing == MemberPacking::kUnknown) {
    result.status = UnpackStatus::kUnknownPacking;
    return result;
  }
  if (!reader.BeginMember(member)) {
    result.status = UnpackStatus::kVolumeUnavailable;
    return result;
  }
  std::uint32_t crc = 0xFFFFFFFF;
  std::uint64_t packedRead = 0;
  bool shortData = false;
  auto read = [&](std::uint8_t* buffer, std::size_t maxCount) -> std::size_t {
    // Capped by what the record has left, so a decoder that asks for more stays inside the member:
    // with packedSize 20000 and 12574 already read, a request for 12574 becomes 7426.
    std::size_t count = static_cast<std::size_t>(std::min<std::uint64_t>(maxCount, member.packedSize - packedRead));
    if (count == 0) return 0;
    // A requested stop looks like the end of input and leaves shortData alone, so a stored copy
    // stopped here ends as kSizeMismatch unless an earlier read fell short.
    if (control.stopReading && control.stopReading()) return 0;
    std::size_t got = reader.Read(std::span<std::uint8_t>(buffer, count));
    if (got < count) shortData = true;
    packedRead += got;
    return got;
  };
  auto write = [&](const std::uint8_t* data, std::size_t count) {
    crc = UpdateCrc32(data, count, crc);
    result.written += count;
    writer(data, count);
    if (control.progress) control.progress(packedRead);
  };

  if (member.packedSize != 0) {
    if (packing == MemberPacking::kImploded) {
      result.explodeResult = Explode(read, write);
    } else {
      std::vector<std::uint8_t> block(kStoredBlock);
      std::uint64_t remaining = member.unpackedSize;
      while (remaining > 0) {
        std::size_t got = read(block.data(), static_cast<std::size_t>(std::min<std::uint64_t>(remaining, block.size())));
        if (got == 0) break;
        write(block.data(), got);
        remaining -= got;
      }
    }
    result.crc = ~crc;
  }
  // The cause is tested before its effects, since missing input can also upset the explode result,
  // the length and the CRC. A record with packedSize 0 and unpackedSize 500 arrives here with
  // nothing written and gives kSizeMismatch.
  if (shortData) {
    result.status = UnpackStatus::kShortData;
  } else if (result.explodeResult != kExplodeOk) {
    result.status = UnpackStatus::kBadStream;
  } else if (result.written != member.unpackedSize) {
    result.status = UnpackStatus::kSizeMismatch;
  } else if (member.crc != 0 && result.crc != member.crc) {
    result.status = UnpackStatus::kCrcMismatch;
  }
  return result;
}

}  // namespace qm
