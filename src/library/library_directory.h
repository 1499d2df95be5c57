// The directory of member records ("[PVM]" at D, records up to H), its
// checks, and the four offsets that end a separate library file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "library/byte_source.h"
#include "library/library_trailer.h"
#include "library/member_record.h"

namespace qm {

inline constexpr std::size_t kLibraryFileOffsetsSize = 16;

enum class DirectoryStatus {
  kOk,
  kBadLength,       // H - D - 6 is not a multiple of 55 (error 247)
  kNoDirectoryTag,  // no "[PVM]" at D (error 235)
  kNoMembers,       // no member records (error 49)
  kUnreadable,      // the records cannot be read (catalog message 171)
};

// The installer's error code for a failed check: 247, 235 or 49; 0 for kOk
// and for kUnreadable, which is reported with message 171 instead.
int DirectoryErrorCode(DirectoryStatus status);

struct DirectoryCheck {
  DirectoryStatus status = DirectoryStatus::kOk;
  std::uint32_t memberCount = 0;
};

// The checks, in their order. A header offset below D + 6 is a bad length.
DirectoryCheck CheckDirectory(const ByteSource& file, std::uint32_t headerOffset, std::uint32_t directoryOffset);

struct DirectoryReadResult {
  DirectoryStatus status = DirectoryStatus::kOk;
  std::vector<MemberRecord> members;
};

DirectoryReadResult ReadDirectory(const ByteSource& file, std::uint32_t headerOffset, std::uint32_t directoryOffset);

// "[PVM]" and the records, as written at D.
std::vector<std::uint8_t> EncodeDirectory(const std::vector<MemberRecord>& members);

// The last 16 bytes of a separate library file or first volume file.
std::array<std::uint8_t, kLibraryFileOffsetsSize> EncodeLibraryFileOffsets(const LibraryOffsets& offsets);
// Nothing when the file is shorter than 16 bytes.
std::optional<LibraryOffsets> ReadLibraryFileOffsets(const ByteSource& file);

}  // namespace qm
