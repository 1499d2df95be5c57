// The directory checks that the installer reports as errors 247, 235 and 49,
// and the offsets that end a separate library file.
#include <gtest/gtest.h>

#include <vector>

#include "library/byte_source.h"
#include "library/library_directory.h"

namespace qm {
namespace {

// Builds small directories in memory and checks how their length, tag and member count are judged,
// how records are read back, and how the four offsets at the end of a library file are stored. A
// directory starts at D with a 6-byte tag, and its 55-byte records run up to the header at H, so H
// - D - 6 must be a multiple of 55. Directory puts ten filler bytes in front, which makes D 10 and
// starts the records at 16; the tests pass that D and vary H.
std::vector<std::uint8_t> Directory(std::size_t records, const char* tag = "[PVM]") {
  std::vector<std::uint8_t> bytes(10, 0xEE);  // data before D
  bytes.push_back(5);
  bytes.insert(bytes.end(), tag, tag + 5);
  for (std::size_t i = 0; i < records; ++i) {
    MemberRecord record;
    record.name = "FILE" + std::to_string(i) + ".DAT";
    auto encoded = EncodeMemberRecord(record);
    bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  }
  return bytes;
}

struct CheckCase {
  const char* what;
  std::size_t records;
  const char* tag;
  std::int64_t headerAdjust;  // added to the header offset right after the records
  DirectoryStatus status;
  int errorCode;
};

class DirectoryChecks : public testing::TestWithParam<CheckCase> {};

TEST_P(DirectoryChecks, StatusAndErrorCode) {
  const CheckCase& c = GetParam();
  std::vector<std::uint8_t> bytes = Directory(c.records, c.tag);
  // Room behind the records keeps a header offset that is one too high inside the file: with three
  // records they end at 181, and H = 182 must fail for its length alone.
  bytes.resize(bytes.size() + 64, 0);
  SpanByteSource source(bytes);
  // The sum can fall below zero: no records and an adjustment of -55 give -39, which wraps to a
  // very large 32-bit offset. That too has to be reported as a bad length.
  std::uint32_t header = static_cast<std::uint32_t>(10 + 6 + 55 * c.records + c.headerAdjust);
  DirectoryCheck check = CheckDirectory(source, header, 10);
  EXPECT_EQ(check.status, c.status);
  EXPECT_EQ(DirectoryErrorCode(check.status), c.errorCode);
  if (c.status == DirectoryStatus::kOk) {
    EXPECT_EQ(check.memberCount, c.records);
  }
}

// Some rows carry two faults to fix the order of the checks: length, then tag, then count. An
// empty directory tagged [PVX] therefore gives 235 and not 49.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectoryChecks,
    testing::Values(CheckCase{"ok", 3, "[PVM]", 0, DirectoryStatus::kOk, 0},
                    CheckCase{"one byte long", 3, "[PVM]", 1, DirectoryStatus::kBadLength, 247},
                    CheckCase{"one byte short", 3, "[PVM]", -1, DirectoryStatus::kBadLength, 247},
                    CheckCase{"header before records", 0, "[PVM]", -1, DirectoryStatus::kBadLength, 247},
                    CheckCase{"header a record before the tag", 0, "[PVM]", -55, DirectoryStatus::kBadLength, 247},
                    CheckCase{"length checked before the tag", 3, "[XYZ]", 1, DirectoryStatus::kBadLength, 247},
                    CheckCase{"wrong tag", 3, "[PVL]", 0, DirectoryStatus::kNoDirectoryTag, 235},
                    CheckCase{"tag in lower case", 2, "[pvm]", 0, DirectoryStatus::kNoDirectoryTag, 235},
                    CheckCase{"tag checked before the count", 0, "[PVX]", 0, DirectoryStatus::kNoDirectoryTag, 235},
                    CheckCase{"no records", 0, "[PVM]", 0, DirectoryStatus::kNoMembers, 49}),
    [](const testing::TestParamInfo<CheckCase>& info) {
      std::string name = info.param.what;
      for (char& c : name) {
        // Test names may hold only letters, digits and underscores, so "one byte long" becomes
        // one_byte_long. Two titles must not become equal this way.
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return name;
    });

TEST(DirectoryRead, RecordsInOrder) {
  std::vector<std::uint8_t> bytes = Directory(4);
  SpanByteSource source(bytes);
  DirectoryReadResult read = ReadDirectory(source, static_cast<std::uint32_t>(bytes.size()), 10);
  ASSERT_EQ(read.status, DirectoryStatus::kOk);
  ASSERT_EQ(read.members.size(), 4u);
  EXPECT_EQ(read.members[0].name, "FILE0.DAT");
  EXPECT_EQ(read.members[3].name, "FILE3.DAT");
}

TEST(DirectoryRead, RecordsPastTheEndAreUnreadable) {
  std::vector<std::uint8_t> bytes = Directory(4);
  // Cuts off the fourth record while H still claims it: the length of 220 and the tag pass, and
  // only reading fails. The three complete records are not handed back.
  bytes.resize(bytes.size() - 55);
  SpanByteSource source(bytes);
  DirectoryReadResult read = ReadDirectory(source, static_cast<std::uint32_t>(bytes.size() + 55), 10);
  EXPECT_EQ(read.status, DirectoryStatus::kUnreadable);
  EXPECT_TRUE(read.members.empty());
}

TEST(DirectoryRead, EncodeMatchesLayout) {
  MemberRecord record;
  record.name = "A.B";
  std::vector<std::uint8_t> bytes = EncodeDirectory({record, record});
  ASSERT_EQ(bytes.size(), 6u + 110);
  EXPECT_EQ(bytes[0], 5);
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 6), "[PVM]");
  EXPECT_EQ(bytes[6], 28);
  EXPECT_EQ(bytes[6 + 55], 28);
}

TEST(LibraryFileOffsets, LastSixteenBytes) {
  // Four different values, so that swapped fields would show. H is stored low byte first as 04 03
  // 02 00.
  LibraryOffsets offsets{1, 0x00020304, 3, 0x7FFFFFF0};
  auto tail = EncodeLibraryFileOffsets(offsets);
  std::vector<std::uint8_t> file(100, 0xAA);
  file.insert(file.end(), tail.begin(), tail.end());
  EXPECT_EQ(file[file.size() - 12], 0x04);  // H begins 12 bytes before the end
  EXPECT_EQ(file[file.size() - 11], 0x03);
  EXPECT_EQ(file[file.size() - 4], 0xF0);   // D is the last 4 bytes
  EXPECT_EQ(file[file.size() - 1], 0x7F);
  SpanByteSource source(file);
  EXPECT_EQ(ReadLibraryFileOffsets(source), offsets);
  // One byte short of the 16 that the offsets need.
  std::vector<std::uint8_t> tiny(15, 0);
  SpanByteSource tinySource(tiny);
  EXPECT_EQ(ReadLibraryFileOffsets(tinySource), std::nullopt);
}

}  // namespace
}  // namespace qm
