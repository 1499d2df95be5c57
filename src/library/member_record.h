// The 55-byte MemberRecord: one entry of the library directory.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace qm {

inline constexpr std::size_t kMemberRecordSize = 55;
inline constexpr std::uint8_t kMemberRecordKind = 28;
inline constexpr std::size_t kMemberNameField = 13;  // 8.3 name, NUL-terminated

// Packing flags: any of 0xE0 means imploded; 0x08 means stored and overrides.
inline constexpr std::uint8_t kPackingImplodedMask = 0xE0;
inline constexpr std::uint8_t kPackingStoredBit = 0x08;
inline constexpr std::uint8_t kPackingImploded = 0xF0;  // what the builder writes for imploded members
inline constexpr std::uint8_t kPackingStored = 0x08;

inline constexpr std::uint8_t kDefaultQueueFlags = 0x82;
inline constexpr std::uint8_t kBuilderByteValue = 1;  // written to the two builder bytes

namespace member_field {
inline constexpr std::size_t kKind = 0;
inline constexpr std::size_t kDataOffset = 1;     // 32-bit
inline constexpr std::size_t kPackingFlags = 5;
inline constexpr std::size_t kName = 6;           // 13 bytes
inline constexpr std::size_t kAttributes = 19;
inline constexpr std::size_t kPackedSize = 20;    // 32-bit
inline constexpr std::size_t kDate = 24;          // 16-bit DOS date
inline constexpr std::size_t kTime = 26;          // 16-bit DOS time
inline constexpr std::size_t kCrc = 28;           // 32-bit, 0 = not checked
inline constexpr std::size_t kBuilderByte1 = 32;
inline constexpr std::size_t kVolume = 33;
inline constexpr std::size_t kBuilderByte2 = 34;
inline constexpr std::size_t kUnpackedSize = 35;  // 32-bit
inline constexpr std::size_t kGroups = 39;        // 3 x 16-bit
inline constexpr std::size_t kQueueTogether = 45; // 3 x 16-bit
inline constexpr std::size_t kDestination = 51;   // 16-bit
inline constexpr std::size_t kDefaultFlags = 53;
inline constexpr std::size_t kQueueState = 54;
}  // namespace member_field

struct MemberRecord {
  std::uint8_t kind = kMemberRecordKind;
  std::uint32_t dataOffset = 0;
  std::uint8_t packingFlags = kPackingImploded;
  std::string name;
  std::uint8_t attributes = 0;
  std::uint32_t packedSize = 0;
  std::uint16_t date = 0;
  std::uint16_t time = 0;
  std::uint32_t crc = 0;
  std::uint8_t builderByte1 = kBuilderByteValue;
  std::uint8_t volume = 1;
  std::uint8_t builderByte2 = kBuilderByteValue;
  std::uint32_t unpackedSize = 0;
  std::array<std::uint16_t, 3> groups{};
  std::array<std::uint16_t, 3> queueTogether{};
  std::uint16_t destination = 0;
  std::uint8_t defaultQueueFlags = kDefaultQueueFlags;
  std::uint8_t queueState = 0;
  bool operator==(const MemberRecord&) const = default;
};

std::array<std::uint8_t, kMemberRecordSize> EncodeMemberRecord(const MemberRecord& record);
MemberRecord DecodeMemberRecord(std::span<const std::uint8_t, kMemberRecordSize> bytes);

enum class MemberPacking { kImploded, kStored, kUnknown };
MemberPacking PackingOf(std::uint8_t packingFlags);

// Whether name is an upper-case DOS 8.3 name: 1 to 8 characters, optionally a
// "." and 1 to 3 more, none of them blanks, control characters or
// " * + , / : ; < = > ? [ \ ] |.
bool IsDosMemberName(std::string_view name);

}  // namespace qm
