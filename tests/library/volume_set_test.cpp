// Libraries split into volume files, members that cross volume ends, and the
// reads that go on into the next volume.
#include <gtest/gtest.h>

#include <vector>

#include "library/library_reader.h"
#include "library/member_unpack.h"
#include "library/volume_set.h"
#include "library_test_support.h"

namespace qm {
namespace {

using test::MakeMember;
using test::MemoryVolumes;

// Builds split libraries in memory, reopens them and reads their members back through
// LibraryDataReader. The member data forms one continuous stream, beginning with a 6-byte tag,
// that is cut into volumes; each volume's dataStart is the stream position of its first byte. The
// first volume also holds the directory, header and 16 closing bytes after its share of the
// stream. Later tests use small hand-made volumes to pin down when a read changes volume, and
// altered member records to see which status UnpackMemberData returns.
std::vector<std::uint8_t> Unpack(LibraryDataReader& reader, const MemberRecord& member, UnpackResult* out = nullptr) {
  std::vector<std::uint8_t> bytes;
  UnpackResult result = UnpackMemberData(reader, member, [&](const std::uint8_t* data, std::size_t count) {
    bytes.insert(bytes.end(), data, data + count);
  });
  if (out) *out = result;
  EXPECT_EQ(result.status, UnpackStatus::kOk) << member.name << ": " << DescribeUnpackResult(result, member);
  return bytes;
}

TEST(VolumeFilePath, ReplacesTheLastThreeCharacters) {
  EXPECT_EQ(VolumeFilePath("A:\\PRODUCT.001", 2), "A:\\PRODUCT.002");
  // The volume number is padded with zeros to three digits, so the path keeps its length.
  EXPECT_EQ(VolumeFilePath("disk/PRODUCT.001", 12), "disk/PRODUCT.012");
  EXPECT_EQ(VolumeFilePath("X.001", 255), "X.255");
}

TEST(VolumeSplit, SingleFileLayout) {
  std::vector<MemberData> members = {MakeMember("A.TXT", test::Text(3000), true), MakeMember("B.BIN", test::Pattern(500, 1), false)};
  // One capacity is passed per volume; a span over a single variable serves for one volume.
  std::uint64_t unlimited = kNoCapacityLimit;
  BuiltLibrary built = BuildLibraryFiles(test::HeaderWithVolumes(1), members, std::span(&unlimited, 1));
  ASSERT_EQ(built.status, BuildStatus::kOk) << built.detail;
  ASSERT_EQ(built.files.size(), 1u);
  const std::vector<std::uint8_t>& file = built.files[0];
  EXPECT_EQ(file[0], 5);
  EXPECT_EQ(std::string(file.begin() + 1, file.begin() + 6), "[PVL]");
  EXPECT_EQ(built.members[0].dataOffset, 6u);
  // Members are packed back to back: the second begins where the first one's packed bytes end.
  EXPECT_EQ(built.members[1].dataOffset, 6u + members[0].packed.size());
  SpanByteSource source(file);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  EXPECT_EQ(opened.image.offsets.directory, 6u + members[0].packed.size() + 500);
  // The directory is a 6-byte tag followed by 55 bytes for each member, so for two members the
  // header comes 116 bytes after the directory's start.
  EXPECT_EQ(opened.image.offsets.header, opened.image.offsets.directory + 6 + 2 * 55);
  // In a library file of its own, the script and data offsets are both zero, although the data tag
  // is at the start of the file.
  EXPECT_EQ(opened.image.offsets.script, 0u);
  EXPECT_EQ(opened.image.offsets.data, 0u);
  EXPECT_EQ(file.size(), opened.image.offsets.header + EncodedHeaderSize(0, 1) + 16);
  EXPECT_EQ(opened.image.members, built.members);
  EXPECT_EQ(opened.image.header.title, "Test Product");

  std::vector<std::vector<std::uint8_t>> files = built.files;
  MemoryVolumes volumes(files);
  LibraryDataReader reader(volumes, opened.image);
  EXPECT_EQ(Unpack(reader, opened.image.members[0]), test::Text(3000));
  EXPECT_EQ(Unpack(reader, opened.image.members[1]), test::Pattern(500, 1));
  EXPECT_EQ(volumes.opens[1], 1);  // opened once, kept open
}

TEST(VolumeSplit, ThreeVolumesWithMembersCrossingTheirEnds) {
  std::vector<MemberData> members;
  // Sizes grow by 37 bytes per member, and packed and stored members alternate, so the volume ends
  // fall at uneven places in the members.
  for (int i = 0; i < 6; ++i) members.push_back(MakeMember("M" + std::to_string(i) + ".BIN", test::Pattern(1500 + 37 * i, i), i % 2 == 0));
  LibraryHeader header = test::HeaderWithVolumes(3);
  // What the first volume needs besides member data: the directory tag, six records of 55 bytes,
  // the header for three volumes and the 16 closing bytes. Adding 3000 to it leaves exactly 3000
  // bytes for the stream, the data tag included.
  const std::uint64_t tail = 6 + 6 * 55 + EncodedHeaderSize(0, 3) + 16;
  std::vector<std::uint64_t> capacities = {tail + 3000, 3500, 10000};
  BuiltLibrary built = BuildLibraryFiles(header, members, capacities);
  ASSERT_EQ(built.status, BuildStatus::kOk) << built.detail;
  ASSERT_EQ(built.files.size(), 3u);
  EXPECT_EQ(built.files[0].size(), tail + 3000);
  EXPECT_EQ(built.files[1].size(), 3500u);
  EXPECT_EQ(built.header.volumes[0].dataStart, 0u);
  EXPECT_EQ(built.header.volumes[1].dataStart, 3000u);
  // The second volume holds nothing but stream bytes, so all 3500 count: 3000 + 3500 = 6500.
  EXPECT_EQ(built.header.volumes[2].dataStart, 6500u);

  // Each member's offset is its position within the volume holding its first byte.
  std::uint64_t position = 6;
  int crossings = 0;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const MemberRecord& record = built.members[i];
    // A position equal to a volume's end belongs to the next volume: 2999 is offset 2999 on volume
    // 1, while 3000 is offset 0 on volume 2.
    unsigned v = position < 3000 ? 1 : position < 6500 ? 2 : 3;
    EXPECT_EQ(record.volume, v) << i;
    EXPECT_EQ(record.dataOffset, position - built.header.volumes[v - 1].dataStart) << i;
    std::uint64_t end = position + record.packedSize;
    // A member that ends exactly at 3000 or 6500 does not cross, hence the strict comparison on
    // its end.
    if ((position < 3000 && end > 3000) || (position < 6500 && end > 6500)) ++crossings;
    position = end;
  }
  // Both volume ends must fall inside a member, or the reads below would not exercise a change of
  // volume in the middle of one.
  EXPECT_GE(crossings, 2);

  SpanByteSource first(built.files[0]);
  LibraryOpenResult opened = ReadSeparateLibrary(first);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  EXPECT_EQ(opened.image.header.VolumeCount(), 3u);
  // The first volume's data stops where its directory begins, not at the end of the file.
  EXPECT_EQ(opened.image.firstVolumeLimit, 3000u);
  MemoryVolumes volumes(built.files);
  LibraryDataReader reader(volumes, opened.image);
  for (std::size_t i = 0; i < members.size(); ++i) {
    EXPECT_EQ(Unpack(reader, opened.image.members[i]), test::Pattern(1500 + 37 * i, static_cast<std::uint32_t>(i))) << i;
  }
  // Reading the members in stream order opens each later volume once, even though several members
  // lie on it.
  EXPECT_EQ(volumes.opens[2], 1);
  EXPECT_EQ(volumes.opens[3], 1);
}

TEST(VolumeSplit, DoesNotFit) {
  std::vector<MemberData> members = {MakeMember("A.BIN", test::Pattern(5000, 3), false)};
  const std::uint64_t tail = 6 + 55 + EncodedHeaderSize(0, 2) + 16;
  std::vector<std::uint64_t> capacities = {tail + 1000, 2000};
  BuiltLibrary built = BuildLibraryFiles(test::HeaderWithVolumes(2), members, capacities);
  EXPECT_EQ(built.status, BuildStatus::kDoesNotFit);
  // The stream needs 6 + 5000 = 5006 bytes, and the volumes offer 1000 + 2000 = 3000, which leaves
  // 2006.
  EXPECT_NE(built.detail.find("2006 bytes more"), std::string::npos) << built.detail;
  EXPECT_TRUE(built.files.empty());

  // Five bytes cannot hold the 6-byte data tag. The tag may not be split, so unlimited room on the
  // second volume does not help.
  capacities = {tail + 5, kNoCapacityLimit};
  built = BuildLibraryFiles(test::HeaderWithVolumes(2), members, capacities);
  EXPECT_EQ(built.status, BuildStatus::kFirstVolumeTooSmall);

  // The number of capacities has to match the header's volume count; one for two volumes is
  // refused. A library without members is refused as well.
  std::vector<std::uint64_t> one = {kNoCapacityLimit};
  built = BuildLibraryFiles(test::HeaderWithVolumes(2), members, one);
  EXPECT_EQ(built.status, BuildStatus::kBadInput);
  built = BuildLibraryFiles(test::HeaderWithVolumes(1), {}, one);
  EXPECT_EQ(built.status, BuildStatus::kBadInput);
}

TEST(VolumeSplit, UnusedLaterVolumesAreEmpty) {
  std::vector<MemberData> members = {MakeMember("A.BIN", test::Pattern(100, 3), false)};
  std::vector<std::uint64_t> capacities = {100000, 100000, 100000};
  BuiltLibrary built = BuildLibraryFiles(test::HeaderWithVolumes(3), members, capacities);
  ASSERT_EQ(built.status, BuildStatus::kOk);
  EXPECT_TRUE(built.files[1].empty());
  EXPECT_TRUE(built.files[2].empty());
  // The whole stream is 6 + 100 = 106 bytes and ends on the first volume, so both unused volumes
  // start at its end.
  EXPECT_EQ(built.header.volumes[1].dataStart, 106u);
  EXPECT_EQ(built.header.volumes[2].dataStart, 106u);
}

// Hand-made volumes for the read edge cases: a stream of 10 + 10 + 10 bytes
// over three volume files.
struct ThreeVolumes {
  std::vector<std::vector<std::uint8_t>> files;
  LibraryImage image;
};

ThreeVolumes MakeThreeVolumes() {
  ThreeVolumes t;
  for (int v = 0; v < 3; ++v) {
    std::vector<std::uint8_t> file(10);
    // Each byte's value is its position in the whole stream, so the expected bytes can be worked
    // out directly: offset 9 on volume 2 holds 19.
    for (int i = 0; i < 10; ++i) file[i] = static_cast<std::uint8_t>(v * 10 + i);
    t.files.push_back(file);
  }
  t.image.header = test::HeaderWithVolumes(3);
  t.image.header.storedVolumeCount = 3;
  t.image.header.volumes[1].dataStart = 10;
  t.image.header.volumes[2].dataStart = 20;
  // The first volume's end comes from this limit; volume 2's end comes from the difference between
  // two dataStart values, 20 - 10.
  t.image.firstVolumeLimit = 10;
  return t;
}

// Sets only the volume and offset, which is what these tests need to place the reader with
// BeginMember.
MemberRecord At(unsigned volume, std::uint32_t offset) {
  MemberRecord member;
  member.volume = static_cast<std::uint8_t>(volume);
  member.dataOffset = offset;
  return member;
}

TEST(VolumeRead, ReadEndingExactlyAtTheLimitStaysOnTheVolume) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  LibraryDataReader reader(volumes, t.image);
  ASSERT_TRUE(reader.BeginMember(At(1, 6)));
  std::vector<std::uint8_t> buffer(4);
  EXPECT_EQ(reader.Read(buffer), 4u);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{6, 7, 8, 9}));
  EXPECT_EQ(reader.CurrentVolume(), 1u);
  // Offset 6 plus 4 bytes is exactly the limit of 10. The next volume must not be asked for until
  // a byte of it is needed, or the user could be asked for a disk too early.
  EXPECT_EQ(volumes.opens.count(2), 0u);
}

TEST(VolumeRead, OneByteMoreSwitchesVolumes) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  LibraryDataReader reader(volumes, t.image);
  ASSERT_TRUE(reader.BeginMember(At(1, 6)));
  std::vector<std::uint8_t> buffer(5);
  EXPECT_EQ(reader.Read(buffer), 5u);
  // Four bytes come from volume 1 and the fifth, with value 10, is the first byte of volume 2.
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{6, 7, 8, 9, 10}));
  EXPECT_EQ(reader.CurrentVolume(), 2u);
  EXPECT_EQ(reader.Limit(), 10u);
}

TEST(VolumeRead, LastOfTwoAndFirstOfThreeAsksForThreeOnce) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  LibraryDataReader reader(volumes, t.image);
  ASSERT_TRUE(reader.BeginMember(At(2, 9)));
  std::vector<std::uint8_t> buffer(2);
  EXPECT_EQ(reader.Read(buffer), 2u);
  EXPECT_EQ(buffer, (std::vector<std::uint8_t>{19, 20}));
  EXPECT_EQ(volumes.opens[3], 1);
  // No later dataStart bounds the last volume, so it has no limit and its file's end stops the
  // reads.
  EXPECT_EQ(reader.Limit(), kUnlimitedSpan);
}

TEST(VolumeRead, ReadLargerThanAVolumeCrossesSeveral) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  LibraryDataReader reader(volumes, t.image);
  ASSERT_TRUE(reader.BeginMember(At(1, 5)));
  std::vector<std::uint8_t> buffer(40);
  // 5 bytes remain on the first volume and 10 on each of the others. The read asks for 40 and
  // returns the 25 there are.
  EXPECT_EQ(reader.Read(buffer), 25u);  // the last volume's data ends at its file's end
  for (int i = 0; i < 25; ++i) EXPECT_EQ(buffer[i], 5 + i);
}

TEST(VolumeRead, MissingNextVolumeGivesTheBytesSoFar) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  volumes.missing[2] = true;
  LibraryDataReader reader(volumes, t.image);
  ASSERT_TRUE(reader.BeginMember(At(1, 8)));
  std::vector<std::uint8_t> buffer(5);
  // Only offsets 8 and 9 can be read before the missing volume is needed. The short count is the
  // caller's sign of failure.
  EXPECT_EQ(reader.Read(buffer), 2u);
  EXPECT_FALSE(reader.BeginMember(At(2, 0)));
}

TEST(VolumeRead, VolumeNumberBeyondTheCountCannotBeMadeCurrent) {
  ThreeVolumes t = MakeThreeVolumes();
  MemoryVolumes volumes(t.files);
  LibraryDataReader reader(volumes, t.image);
  EXPECT_FALSE(reader.BeginMember(At(4, 0)));
  EXPECT_FALSE(reader.BeginMember(At(0, 0)));
  // The number is checked before any volume is opened.
  EXPECT_EQ(volumes.opens.count(4), 0u);
  // V = 0 gives one volume: volume 2 is out of range.
  t.image.header.storedVolumeCount = 0;
  LibraryDataReader single(volumes, t.image);
  EXPECT_FALSE(single.BeginMember(At(2, 0)));
  EXPECT_TRUE(single.BeginMember(At(1, 0)));
}

TEST(Unpack, DetectsDamage) {
  std::vector<std::uint8_t> data = test::Text(5000);
  std::vector<MemberData> members = {MakeMember("A.TXT", data, true), MakeMember("B.TXT", data, false)};
  std::uint64_t unlimited = kNoCapacityLimit;
  BuiltLibrary built = BuildLibraryFiles(test::HeaderWithVolumes(1), members, std::span(&unlimited, 1));
  ASSERT_EQ(built.status, BuildStatus::kOk);
  SpanByteSource source(built.files[0]);
  LibraryOpenResult opened = ReadSeparateLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk);
  MemoryVolumes volumes(built.files);
  LibraryDataReader reader(volumes, opened.image);
  // Takes the record by value, so each case alters its own copy, and discards the unpacked bytes
  // because only the result matters.
  auto run = [&](MemberRecord member) {
    return UnpackMemberData(reader, member, [](const std::uint8_t*, std::size_t) {});
  };
  MemberRecord stored = opened.image.members[1];
  EXPECT_EQ(run(stored).status, UnpackStatus::kOk);
  MemberRecord badCrc = stored;
  badCrc.crc ^= 1;
  EXPECT_EQ(run(badCrc).status, UnpackStatus::kCrcMismatch);
  MemberRecord unchecked = stored;
  // A recorded CRC of zero means that there is nothing to compare, so the member passes.
  unchecked.crc = 0;
  EXPECT_EQ(run(unchecked).status, UnpackStatus::kOk);
  MemberRecord unknown = stored;
  unknown.packingFlags = 0x01;
  EXPECT_EQ(run(unknown).status, UnpackStatus::kUnknownPacking);
  MemberRecord pastEnd = stored;
  // Both sizes grow together, so they still agree with each other. More than 100 bytes do follow
  // in the file, as the directory alone takes 116, but they are not member data and the read must
  // stop before them.
  pastEnd.packedSize += 100;
  pastEnd.unpackedSize += 100;
  EXPECT_EQ(run(pastEnd).status, UnpackStatus::kShortData);
  MemberRecord wrongSize = opened.image.members[0];
  // The packed stream is intact but yields one byte more than the record now claims.
  wrongSize.unpackedSize -= 1;
  EXPECT_EQ(run(wrongSize).status, UnpackStatus::kSizeMismatch);
  MemberRecord garbage = opened.image.members[0];
  garbage.dataOffset = opened.image.members[1].dataOffset;  // stored text read as a stream
  EXPECT_EQ(run(garbage).status, UnpackStatus::kBadStream);
  MemberRecord empty = stored;
  // A member of zero bytes is valid: it succeeds without writing anything.
  empty.packedSize = 0;
  empty.unpackedSize = 0;
  empty.crc = 0;
  UnpackResult none = run(empty);
  EXPECT_EQ(none.status, UnpackStatus::kOk);
  EXPECT_EQ(none.written, 0u);
}

}  // namespace
}  // namespace qm
