// Damaged libraries: every cut and many flipped bytes end in a status, never
// in a fault or a runaway read (run under AddressSanitizer).
#include <gtest/gtest.h>

#include <vector>

#include "library/library_reader.h"
#include "library/member_unpack.h"
#include "library_test_support.h"

namespace qm {
namespace {

using test::MakeMember;
using test::MemoryVolumes;

std::vector<std::uint8_t> SampleLibrary(bool appended) {
  std::vector<MemberData> members = {MakeMember("A.TXT", test::Text(3000), true), MakeMember("B.BIN", test::Pattern(400, 4), false),
                                     MakeMember("C.BIN", test::Pattern(900, 5), true)};
  LibraryHeader header = test::HeaderWithVolumes(1);
  header.destinations = {"DOCS"};
  if (appended) {
    AppendedParts parts;
    std::vector<std::uint8_t> program = test::Pattern(300, 1);
    parts.program = program;
    parts.library = AppendedLibrary{header, members};
    return BuildProgramFile(parts).bytes;
  }
  std::uint64_t unlimited = kNoCapacityLimit;
  return BuildLibraryFiles(header, members, std::span(&unlimited, 1)).files[0];
}

// Opens the bytes as a library and unpacks every member; returns how many
// members unpacked cleanly (-1 when the library did not open).
int ReadEverything(const std::vector<std::uint8_t>& bytes) {
  SpanByteSource source(bytes);
  LibraryOpenResult opened = ReadAnyLibrary(source);
  if (opened.status != LibraryOpenStatus::kOk) return -1;
  std::vector<std::vector<std::uint8_t>> files = {bytes};
  MemoryVolumes volumes(files);
  LibraryDataReader reader(volumes, opened.image);
  int good = 0;
  for (const MemberRecord& member : opened.image.members) {
    std::size_t written = 0;
    UnpackResult result = UnpackMemberData(reader, member, [&](const std::uint8_t*, std::size_t n) { written += n; });
    EXPECT_LE(written, std::size_t{64} << 20);
    if (result.status == UnpackStatus::kOk) ++good;
  }
  return good;
}

class DamagedLibrary : public testing::TestWithParam<bool> {};

TEST_P(DamagedLibrary, EveryCutEndsInAStatus) {
  std::vector<std::uint8_t> whole = SampleLibrary(GetParam());
  ASSERT_EQ(ReadEverything(whole), 3);
  for (std::size_t size = 0; size < whole.size(); ++size) {
    std::vector<std::uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_LT(ReadEverything(cut), 3) << size;
  }
}

TEST_P(DamagedLibrary, FlippedBytesEndInAStatus) {
  std::vector<std::uint8_t> whole = SampleLibrary(GetParam());
  std::uint32_t x = 12345;
  for (int round = 0; round < 3000; ++round) {
    std::vector<std::uint8_t> damaged = whole;
    for (int flips = 0; flips < 1 + round % 4; ++flips) {
      x = x * 1103515245u + 12345u;
      // Most flips land in the directory, header and trailer, where they matter most.
      std::size_t tailSize = std::min<std::size_t>(damaged.size(), 900);
      std::size_t at = (x >> 8) % 3 == 0 ? (x >> 4) % damaged.size() : damaged.size() - 1 - (x >> 4) % tailSize;
      damaged[at] ^= static_cast<std::uint8_t>(1u << ((x >> 20) % 8));
    }
    ReadEverything(damaged);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, DamagedLibrary, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Appended" : "Separate"; });

TEST(DamagedLibrary, HugeCountsClaimNoMemory) {
  std::vector<std::uint8_t> whole = SampleLibrary(false);
  // The directory offset moved far back: the records would lie past the file.
  SpanByteSource source(whole);
  auto offsets = ReadLibraryFileOffsets(source);
  ASSERT_TRUE(offsets);
  std::vector<std::uint8_t> damaged = whole;
  std::uint32_t header = offsets->directory + 6 + 55 * 10000000u;
  for (int i = 0; i < 4; ++i) damaged[damaged.size() - 12 + i] = static_cast<std::uint8_t>(header >> (8 * i));
  SpanByteSource damagedSource(damaged);
  EXPECT_EQ(ReadSeparateLibrary(damagedSource).status, LibraryOpenStatus::kUnreadableDirectory);
}

}  // namespace
}  // namespace qm
