/*
 * Checks, reads and writes the member directory, and the block of four offsets at the end of a
 * library file. The number of records is not stored: it follows from the distance between the
 * directory and the header, so both offsets must be right before any record is decoded. Reading
 * runs the checks first and passes on their status when they fail.
 */
#include "library/library_directory.h"

#include "library/record_bytes.h"

namespace qm {

namespace rb = record_bytes;

int DirectoryErrorCode(DirectoryStatus status) {
  switch (status) {
    case DirectoryStatus::kBadLength: return 247;
    case DirectoryStatus::kNoDirectoryTag: return 235;
    case DirectoryStatus::kNoMembers: return 49;
    case DirectoryStatus::kOk:
    case DirectoryStatus::kUnreadable: break;
  }
  return 0;
}

DirectoryCheck CheckDirectory(const ByteSource& file, std::uint32_t headerOffset, std::uint32_t directoryOffset) {
  DirectoryCheck check;
  // Widened to 64 bits, so a directory offset near the 32-bit limit cannot wrap when the tag size
  // is added.
  std::uint64_t recordsStart = std::uint64_t{directoryOffset} + kDirectoryTagSize;
  // The comparison must come first, because the unsigned subtraction would wrap for a header below
  // the records. With D = 1000 the records start at 1006, and H = 1116 leaves 110 bytes, which is
  // two records of 55.
  if (headerOffset < recordsStart || (headerOffset - recordsStart) % kMemberRecordSize != 0) {
    check.status = DirectoryStatus::kBadLength;
    return check;
  }
  if (!HasCountedTag(file, directoryOffset, kDirectoryTag)) {
    check.status = DirectoryStatus::kNoDirectoryTag;
    return check;
  }
  check.memberCount = static_cast<std::uint32_t>((headerOffset - recordsStart) / kMemberRecordSize);
  if (check.memberCount == 0) check.status = DirectoryStatus::kNoMembers;
  return check;
}

DirectoryReadResult ReadDirectory(const ByteSource& file, std::uint32_t headerOffset, std::uint32_t directoryOffset) {
  DirectoryReadResult result;
  DirectoryCheck check = CheckDirectory(file, headerOffset, directoryOffset);
  result.status = check.status;
  if (check.status != DirectoryStatus::kOk) return result;
  std::uint64_t recordsStart = std::uint64_t{directoryOffset} + kDirectoryTagSize;
  // Tested before the buffer is allocated, so damaged offsets cannot ask for far more memory than
  // the file could fill.
  if (recordsStart + std::uint64_t{check.memberCount} * kMemberRecordSize > file.Size()) {
    result.status = DirectoryStatus::kUnreadable;
    return result;
  }
  std::vector<std::uint8_t> bytes(std::size_t{check.memberCount} * kMemberRecordSize);
  // All records are read in one go before decoding starts, so a failed read leaves the member list
  // empty.
  if (!ReadExactly(file, recordsStart, bytes)) {
    result.status = DirectoryStatus::kUnreadable;
    return result;
  }
  result.members.reserve(check.memberCount);
  for (std::size_t i = 0; i < check.memberCount; ++i) {
    result.members.push_back(
        DecodeMemberRecord(std::span<const std::uint8_t, kMemberRecordSize>(bytes.data() + i * kMemberRecordSize, kMemberRecordSize)));
  }
  return result;
}

std::vector<std::uint8_t> EncodeDirectory(const std::vector<MemberRecord>& members) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(kDirectoryTagSize + members.size() * kMemberRecordSize);
  // The tag is stored as a counted string: its length byte, then its characters.
  bytes.push_back(static_cast<std::uint8_t>(kDirectoryTag.size()));
  bytes.insert(bytes.end(), kDirectoryTag.begin(), kDirectoryTag.end());
  for (const MemberRecord& member : members) {
    auto record = EncodeMemberRecord(member);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

// The order script, header, data, directory is part of the file format and must stay the same as
// in ReadLibraryFileOffsets.
std::array<std::uint8_t, kLibraryFileOffsetsSize> EncodeLibraryFileOffsets(const LibraryOffsets& offsets) {
  std::array<std::uint8_t, kLibraryFileOffsetsSize> bytes{};
  rb::Put32(bytes, 0, offsets.script);
  rb::Put32(bytes, 4, offsets.header);
  rb::Put32(bytes, 8, offsets.data);
  rb::Put32(bytes, 12, offsets.directory);
  return bytes;
}

std::optional<LibraryOffsets> ReadLibraryFileOffsets(const ByteSource& file) {
  // Tested first because the read position is found by subtracting from the file size.
  if (file.Size() < kLibraryFileOffsetsSize) return std::nullopt;
  std::array<std::uint8_t, kLibraryFileOffsetsSize> bytes{};
  if (!ReadExactly(file, file.Size() - kLibraryFileOffsetsSize, bytes)) return std::nullopt;
  LibraryOffsets offsets;
  offsets.script = rb::Get32(bytes, 0);
  offsets.header = rb::Get32(bytes, 4);
  offsets.data = rb::Get32(bytes, 8);
  offsets.directory = rb::Get32(bytes, 12);
  return offsets;
}

}  // namespace qm
