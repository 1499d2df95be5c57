// Unpacking one member's data (explode or stored copy) with its CRC-32 check.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "library/member_record.h"
#include "library/volume_set.h"

namespace qm {

enum class UnpackStatus {
  kOk,
  kVolumeUnavailable,  // the member's volume cannot be made current
  kUnknownPacking,     // neither imploded nor stored
  kBadStream,          // the explode routine failed (result 1 to 4)
  kShortData,          // the library holds less packed data than the record says
  kSizeMismatch,       // the output differs in length from the unpacked size
  kCrcMismatch,        // the output's CRC-32 differs from the stored one
};

struct UnpackResult {
  UnpackStatus status = UnpackStatus::kOk;
  int explodeResult = 0;     // with kBadStream
  std::uint32_t crc = 0;     // CRC-32 of the output
  std::uint64_t written = 0; // bytes given to the writer
};

std::string DescribeUnpackResult(const UnpackResult& result, const MemberRecord& member);

using UnpackWriter = std::function<void(const std::uint8_t* data, std::size_t count)>;

// What a caller may add to an unpack: a check before each read that stops
// the input (the installer's interruption check, or a member given up after
// a full disk), and the packed bytes read so far after each block written.
struct UnpackControl {
  std::function<bool()> stopReading;
  std::function<void(std::uint64_t packedRead)> progress;
};

// Reads the member's packed data through reader, unpacks it to writer and
// checks it: the CRC only when the stored one is nonzero, the size always.
// A packed size of 0 gives no output and no CRC.
UnpackResult UnpackMemberData(LibraryDataReader& reader, const MemberRecord& member, const UnpackWriter& writer,
                              const UnpackControl& control = {});

}  // namespace qm
