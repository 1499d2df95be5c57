/*
 * Converts directory entries between a struct and their fixed-size byte form, and answers two
 * questions about members: how one is packed and whether a name fits the DOS rules. Encoding and
 * decoding use the same field offsets, so a change to one needs the same change in the other.
 * Neither direction judges the values, and the name check is a separate call that encoding does
 * not make.
 */
#include "library/member_record.h"

#include <algorithm>
#include <cstring>

#include "library/record_bytes.h"

namespace qm {

namespace rb = record_bytes;

std::array<std::uint8_t, kMemberRecordSize> EncodeMemberRecord(const MemberRecord& record) {
  // Starts as all zeros, which gives the name its closing NUL and fills the unused rest of its
  // field.
  std::array<std::uint8_t, kMemberRecordSize> bytes{};
  std::span<std::uint8_t> out(bytes);
  out[member_field::kKind] = record.kind;
  rb::Put32(out, member_field::kDataOffset, record.dataOffset);
  out[member_field::kPackingFlags] = record.packingFlags;
  // The field has 13 bytes, so 12 characters are kept, enough for a full 8.3 name such as
  // "LONGNAME.EXT". A longer name is cut without an error and will not compare equal after
  // decoding.
  std::size_t nameLength = std::min(record.name.size(), kMemberNameField - 1);  // room for the NUL
  std::copy_n(record.name.begin(), nameLength, out.begin() + member_field::kName);
  out[member_field::kAttributes] = record.attributes;
  rb::Put32(out, member_field::kPackedSize, record.packedSize);
  rb::Put16(out, member_field::kDate, record.date);
  rb::Put16(out, member_field::kTime, record.time);
  rb::Put32(out, member_field::kCrc, record.crc);
  out[member_field::kBuilderByte1] = record.builderByte1;
  out[member_field::kVolume] = record.volume;
  out[member_field::kBuilderByte2] = record.builderByte2;
  rb::Put32(out, member_field::kUnpackedSize, record.unpackedSize);
  // Each array holds three 16-bit values side by side, so entry 2 sits 4 bytes after the start of
  // its field.
  for (std::size_t i = 0; i < 3; ++i) {
    rb::Put16(out, member_field::kGroups + 2 * i, record.groups[i]);
    rb::Put16(out, member_field::kQueueTogether + 2 * i, record.queueTogether[i]);
  }
  rb::Put16(out, member_field::kDestination, record.destination);
  out[member_field::kDefaultFlags] = record.defaultQueueFlags;
  out[member_field::kQueueState] = record.queueState;
  return bytes;
}

// The fixed-size span makes the caller supply one whole record, so no length is tested here.
MemberRecord DecodeMemberRecord(std::span<const std::uint8_t, kMemberRecordSize> bytes) {
  MemberRecord record;
  record.kind = bytes[member_field::kKind];
  record.dataOffset = rb::Get32(bytes, member_field::kDataOffset);
  record.packingFlags = bytes[member_field::kPackingFlags];
  // A name field without its NUL gives its 13 characters, never more.
  const char* name = reinterpret_cast<const char*>(bytes.data() + member_field::kName);
  record.name.assign(name, strnlen(name, kMemberNameField));
  record.attributes = bytes[member_field::kAttributes];
  record.packedSize = rb::Get32(bytes, member_field::kPackedSize);
  record.date = rb::Get16(bytes, member_field::kDate);
  record.time = rb::Get16(bytes, member_field::kTime);
  record.crc = rb::Get32(bytes, member_field::kCrc);
  record.builderByte1 = bytes[member_field::kBuilderByte1];
  record.volume = bytes[member_field::kVolume];
  record.builderByte2 = bytes[member_field::kBuilderByte2];
  record.unpackedSize = rb::Get32(bytes, member_field::kUnpackedSize);
  for (std::size_t i = 0; i < 3; ++i) {
    record.groups[i] = rb::Get16(bytes, member_field::kGroups + 2 * i);
    record.queueTogether[i] = rb::Get16(bytes, member_field::kQueueTogether + 2 * i);
  }
  record.destination = rb::Get16(bytes, member_field::kDestination);
  record.defaultQueueFlags = bytes[member_field::kDefaultFlags];
  record.queueState = bytes[member_field::kQueueState];
  return record;
}

// The stored bit is tested first and wins when imploded bits are set as well. Flags with neither
// give the unknown kind, which callers must be ready for.
MemberPacking PackingOf(std::uint8_t packingFlags) {
  if (packingFlags & kPackingStoredBit) return MemberPacking::kStored;
  if (packingFlags & kPackingImplodedMask) return MemberPacking::kImploded;
  return MemberPacking::kUnknown;
}

// Accepts upper case only, so "readme.txt" fails while "README.TXT" passes. Names are not
// converted here, and callers must change the case beforehand. Bytes from 0x80 up are accepted.
bool IsDosMemberName(std::string_view name) {
  auto validChar = [](unsigned char c) {
    // Also keeps a NUL away from the search below, which would match the string's own terminator.
    if (c <= ' ' || c == 0x7F) return false;
    if (c >= 'a' && c <= 'z') return false;
    return std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
  };
  // Splits at the first dot. A second one, as in "A.B.C", ends up in the extension and is refused
  // there because the dot is in the forbidden set.
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8) return false;
  // A name without a dot is fine, so "README" passes, but "README." fails because a dot must be
  // followed by one to three characters.
  if (dot != std::string_view::npos && (extension.empty() || extension.size() > 3)) return false;
  return std::all_of(base.begin(), base.end(), validChar) && std::all_of(extension.begin(), extension.end(), validChar);
}

}  // namespace qm
