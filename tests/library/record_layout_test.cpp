// Every record field at the offset the format gives it, in both directions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/library_header.h"
#include "library/library_trailer.h"
#include "library/member_record.h"

namespace qm {
namespace {

// Pins the byte layout of the library trailer, the member record and the library header, so that a
// change that moves a field fails here. Encoding tests give fields recognizable values and look
// for them at fixed offsets with Le32, Le16 and Text, then decode the bytes and compare the whole
// value. Parsing tests start from bytes set by hand, which catches a mistake that encoder and
// decoder share and a round trip would hide. The remaining tests cover module fields, packing
// flags, member names, damaged or cut headers and volume spans.
std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::string Text(const std::uint8_t* p, std::size_t n) { return std::string(reinterpret_cast<const char*>(p), n); }

TEST(TrailerLayout, FieldsAtTheirOffsets) {
  LibraryTrailer trailer;
  trailer.moduleOffset = 0x11223344;
  // MakeModuleField returns an optional. The name goes in as lower case to show that the field
  // holds it in upper case.
  trailer.moduleField = *MakeModuleField("english.lrm");
  trailer.offsets = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10};
  auto bytes = EncodeLibraryTrailer(trailer);
  ASSERT_EQ(bytes.size(), 48u);
  EXPECT_EQ(Le32(&bytes[0]), 0x11223344u);
  // A count byte precedes the text: 14 is two brackets plus a name padded with spaces to 12
  // characters. The next count byte follows directly at 5 + 14 = 19.
  EXPECT_EQ(bytes[4], 14);
  EXPECT_EQ(Text(&bytes[5], 14), "[ENGLISH.LRM ]");
  EXPECT_EQ(bytes[19], 12);
  EXPECT_EQ(Text(&bytes[20], 12), "934730434875");
  EXPECT_EQ(Le32(&bytes[32]), 0x01020304u);
  EXPECT_EQ(Le32(&bytes[36]), 0x05060708u);
  EXPECT_EQ(Le32(&bytes[40]), 0x090A0B0Cu);
  EXPECT_EQ(Le32(&bytes[44]), 0x0D0E0F10u);
  EXPECT_EQ(DecodeLibraryTrailer(bytes), trailer);
}

TEST(TrailerLayout, ParsesHandMadeBytes) {
  // Starts zeroed, so the high bytes that are not set below count as zero in the little-endian
  // numbers.
  std::array<std::uint8_t, 48> bytes{};
  bytes[0] = 0x00;  // L = 0x00001000
  bytes[1] = 0x10;
  bytes[4] = 14;
  std::memcpy(&bytes[5], "[GERMAN.LRM  ]", 14);
  bytes[19] = 12;
  std::memcpy(&bytes[20], "934730434875", 12);
  bytes[32] = 0x01;  // S = 0x2001
  bytes[33] = 0x20;
  bytes[36] = 0x02;  // H = 0x030002
  bytes[38] = 0x03;
  bytes[40] = 0x03;  // P = 0x04000003
  bytes[43] = 0x04;
  bytes[44] = 0xFF;  // D = 0x000000FF
  LibraryTrailer trailer = DecodeLibraryTrailer(bytes);
  EXPECT_EQ(trailer.moduleOffset, 0x1000u);
  EXPECT_EQ(trailer.moduleField, "[GERMAN.LRM  ]");
  EXPECT_EQ(trailer.offsets.script, 0x2001u);
  EXPECT_EQ(trailer.offsets.header, 0x030002u);
  EXPECT_EQ(trailer.offsets.data, 0x04000003u);
  EXPECT_EQ(trailer.offsets.directory, 0xFFu);
}

TEST(TrailerLayout, ModuleField) {
  EXPECT_EQ(MakeModuleField("GERMAN.LRM"), "[GERMAN.LRM  ]");
  EXPECT_EQ(MakeModuleField("ABCDEFGH.LRM"), "[ABCDEFGH.LRM]");
  // The name with its extension has 13 characters, one more than fits between the brackets.
  EXPECT_EQ(MakeModuleField("ABCDEFGHI.LRM"), std::nullopt);
  EXPECT_EQ(MakeModuleField(""), std::nullopt);
  EXPECT_TRUE(FieldNamesModule("[ENGLISH.LRM ]"));
  // Correct brackets and length are not enough; the name inside counts too.
  EXPECT_FALSE(FieldNamesModule("[IMLENGLI.LRM]"));
  EXPECT_FALSE(FieldNamesModule(NoModuleField()));
  EXPECT_FALSE(FieldNamesModule(std::string(14, '\0')));
}

TEST(MemberLayout, FieldsAtTheirOffsets) {
  MemberRecord record;
  record.dataOffset = 0xA1B2C3D4;
  record.packingFlags = kPackingImploded;
  record.name = "README.TXT";
  record.attributes = 0x21;
  record.packedSize = 0x00012345;
  record.date = 0x1C6F;
  record.time = 0x6000;
  record.crc = 0xCBF43926;
  record.volume = 3;
  record.unpackedSize = 0x00054321;
  // The zeros sit in different slots of the two lists, so an encoder that closed up the gaps would
  // fail the checks at 43 and 47.
  record.groups = {1, 0x0203, 0};
  record.queueTogether = {7, 0, 0xFFFF};
  record.destination = 0x8002;
  record.queueState = 0x04;
  auto bytes = EncodeMemberRecord(record);
  ASSERT_EQ(bytes.size(), 55u);
  EXPECT_EQ(bytes[0], 28);
  EXPECT_EQ(Le32(&bytes[1]), 0xA1B2C3D4u);
  EXPECT_EQ(bytes[5], 0xF0);
  // The length is given because a plain literal would end at its zero byte. The name field runs
  // from 6 to 18, 13 bytes with the terminator, and the checks at 17 and 18 show that its tail is
  // zero.
  EXPECT_EQ(Text(&bytes[6], 11), std::string("README.TXT\0", 11));
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(bytes[18], 0);
  EXPECT_EQ(bytes[19], 0x21);
  EXPECT_EQ(Le32(&bytes[20]), 0x00012345u);
  EXPECT_EQ(Le16(&bytes[24]), 0x1C6F);
  EXPECT_EQ(Le16(&bytes[26]), 0x6000);
  EXPECT_EQ(Le32(&bytes[28]), 0xCBF43926u);
  // The test sets nothing for this byte, nor for those at 0, 34 and 53; their values come from
  // defaults.
  EXPECT_EQ(bytes[32], 1);
  EXPECT_EQ(bytes[33], 3);
  EXPECT_EQ(bytes[34], 1);
  EXPECT_EQ(Le32(&bytes[35]), 0x00054321u);
  EXPECT_EQ(Le16(&bytes[39]), 1);
  EXPECT_EQ(Le16(&bytes[41]), 0x0203);
  EXPECT_EQ(Le16(&bytes[43]), 0);
  EXPECT_EQ(Le16(&bytes[45]), 7);
  EXPECT_EQ(Le16(&bytes[47]), 0);
  EXPECT_EQ(Le16(&bytes[49]), 0xFFFF);
  EXPECT_EQ(Le16(&bytes[51]), 0x8002);
  EXPECT_EQ(bytes[53], 0x82);
  EXPECT_EQ(bytes[54], 0x04);
  EXPECT_EQ(DecodeMemberRecord(bytes), record);
}

TEST(MemberLayout, ParsesHandMadeBytes) {
  std::array<std::uint8_t, 55> bytes{};
  bytes[0] = 28;
  bytes[1] = 0x10;  // offset 0x00000210
  bytes[2] = 0x02;
  bytes[5] = 0x08;
  std::memcpy(&bytes[6], "SETUP.EXE", 9);
  bytes[19] = 0x01;
  bytes[20] = 0x00;  // packed size 0x0100
  bytes[21] = 0x01;
  // A DOS date holds the day in bits 0 to 4, the month in bits 5 to 8 and the years since 1980
  // above them, so 0x21 is day 1 of month 1. DOS time counts seconds in twos, hence 2 for four
  // seconds.
  bytes[24] = 0x21;  // date 1980-01-01
  bytes[26] = 0x02;  // time 00:00:04
  bytes[33] = 2;
  bytes[35] = 0x00;  // unpacked 0x0100
  bytes[36] = 0x01;
  bytes[39] = 5;
  bytes[45] = 9;
  bytes[51] = 2;
  bytes[53] = 0x82;
  MemberRecord record = DecodeMemberRecord(bytes);
  EXPECT_EQ(record.kind, 28);
  EXPECT_EQ(record.dataOffset, 0x210u);
  EXPECT_EQ(record.packingFlags, 0x08);
  EXPECT_EQ(record.name, "SETUP.EXE");
  EXPECT_EQ(record.attributes, 1);
  EXPECT_EQ(record.packedSize, 0x100u);
  EXPECT_EQ(record.date, 0x21);
  EXPECT_EQ(record.time, 2);
  EXPECT_EQ(record.volume, 2);
  EXPECT_EQ(record.unpackedSize, 0x100u);
  EXPECT_EQ(record.groups[0], 5);
  EXPECT_EQ(record.queueTogether[0], 9);
  EXPECT_EQ(record.destination, 2);
  EXPECT_EQ(record.defaultQueueFlags, 0x82);
  // Nothing was stored here, and the decoder has to report that zero and not put a default in its
  // place.
  EXPECT_EQ(record.builderByte1, 0);
}

TEST(MemberLayout, NameWithoutTerminatorStaysInItsField) {
  std::array<std::uint8_t, 55> bytes{};
  // Fills the name field to its last byte, leaving no terminator. The attribute byte that follows
  // is nonzero, so a decoder that read on would return a longer name.
  std::memset(&bytes[6], 'A', 13);
  bytes[19] = 0x20;
  EXPECT_EQ(DecodeMemberRecord(bytes).name, std::string(13, 'A'));
}

struct PackingCase {
  std::uint8_t flags;
  MemberPacking packing;
};

class PackingKind : public testing::TestWithParam<PackingCase> {};

TEST_P(PackingKind, FromFlags) { EXPECT_EQ(PackingOf(GetParam().flags), GetParam().packing); }

// Bit 0x08 decides first: 0xF8 is stored although its upper bits alone would mean imploded.
// Without it, 0x20 or 0x80 is enough for imploded, but 0x10 is not, as 0x17 shows.
INSTANTIATE_TEST_SUITE_P(Flags, PackingKind,
                         testing::Values(PackingCase{0xF0, MemberPacking::kImploded}, PackingCase{0x80, MemberPacking::kImploded},
                                         PackingCase{0x20, MemberPacking::kImploded}, PackingCase{0x08, MemberPacking::kStored},
                                         PackingCase{0xF8, MemberPacking::kStored}, PackingCase{0x00, MemberPacking::kUnknown},
                                         PackingCase{0x17, MemberPacking::kUnknown}));

TEST(MemberName, DosNames) {
  for (const char* good : {"A", "README.TXT", "ABCDEFGH.IJK", "X.Y", "$$A~1.B_!", "NO_EXT"}) {
    EXPECT_TRUE(IsDosMemberName(good)) << good;
  }
  // Covers an empty base name, parts over 8 and 3 characters, a dot with nothing after it, lower
  // case, a second dot, and characters that DOS reserves.
  for (const char* bad : {"", ".TXT", "ABCDEFGHI.TXT", "A.TXTX", "A.", "readme.txt", "A B.TXT", "A.B.C", "A*.TXT",
                          "A?.TXT", "A\\B", "A:B", "A+B"}) {
    EXPECT_FALSE(IsDosMemberName(bad)) << bad;
  }
}

// Two destinations and two volumes let the tests check the distance from one table entry to the
// next; the sizes and cut positions below depend on these counts.
LibraryHeader SampleHeader() {
  LibraryHeader header;
  header.title = "Example Product";
  header.version = "Version 1.0";
  header.builderText = "quillmar-make";
  header.diskIdMode = 1;
  header.driveRequirement = kRequireFixedDrive;
  header.defaultDirectory = "EXAMPLE";
  header.builderNote = "EXAMPLE";
  header.builderNote2 = "note";
  header.destinations = {"DOCS", "\\WINDOWS"};
  header.volumes = {{"Disk 1", "EXAMPLE1", 0, 0}, {"Disk 2", "EXAMPLE2", 0x1000, 7}};
  // The encoder writes the size of the volume table, not this field. It is set to the same number
  // so that the header read back compares equal.
  header.storedVolumeCount = 2;
  return header;
}

TEST(HeaderLayout, FieldsAtTheirOffsets) {
  LibraryHeader header = SampleHeader();
  std::vector<std::uint8_t> bytes = EncodeLibraryHeader(header);
  // The fixed part with the destination count takes 372 bytes and the volume count one more.
  // Destinations take 88 bytes each and volumes 117, which makes 783 here.
  ASSERT_EQ(bytes.size(), 373u + 2 * 88 + 2 * 117);
  EXPECT_EQ(bytes[0], 15);
  EXPECT_EQ(Text(&bytes[1], 15), "Example Product");
  EXPECT_EQ(bytes[81], 11);
  EXPECT_EQ(Text(&bytes[82], 11), "Version 1.0");
  EXPECT_EQ(bytes[162], 13);
  EXPECT_EQ(bytes[243], 1);
  EXPECT_EQ(bytes[244], 3);
  EXPECT_EQ(bytes[249], 7);
  EXPECT_EQ(Text(&bytes[250], 7), "EXAMPLE");
  EXPECT_EQ(bytes[263], 7);
  // The second note starts 81 bytes after the first: one count byte and room for 80 characters.
  EXPECT_EQ(bytes[263 + 81], 4);
  EXPECT_EQ(Le16(&bytes[370]), 2);
  EXPECT_EQ(bytes[372], 4);
  EXPECT_EQ(Text(&bytes[373], 4), "DOCS");
  EXPECT_EQ(bytes[372 + 88], 8);
  EXPECT_EQ(Text(&bytes[373 + 88], 8), "\\WINDOWS");
  const std::size_t volumes = 372 + 2 * 88;
  EXPECT_EQ(bytes[volumes], 2);
  // Skips the volume count byte and the first record: 548 + 1 + 117 = 666.
  const std::uint8_t* second = &bytes[volumes + 1 + 117];
  EXPECT_EQ(second[0], 6);
  EXPECT_EQ(Text(&second[1], 6), "Disk 2");
  EXPECT_EQ(second[83], 8);
  EXPECT_EQ(Text(&second[84], 8), "EXAMPLE2");
  EXPECT_EQ(Le32(&second[109]), 0x1000u);
  EXPECT_EQ(Le32(&second[113]), 7u);

  SpanByteSource source(bytes);
  HeaderReadResult read = ReadLibraryHeader(source, 0);
  ASSERT_EQ(read.status, HeaderReadStatus::kOk);
  EXPECT_EQ(read.header, header);
}

TEST(HeaderLayout, ParsesHandMadeBytes) {
  std::vector<std::uint8_t> bytes(373 + 88 + 117, 0);
  // Writes a count byte and then the text, with no terminator; the rest of the field stays zero.
  // The caller must leave room for both.
  auto put = [&](std::size_t at, const std::string& text) {
    bytes[at] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&bytes[at + 1], text.data(), text.size());
  };
  put(0, "Hand Made");
  put(81, "2.0");
  put(162, "some builder");
  bytes[243] = 0;
  bytes[244] = 3;
  bytes[245] = 0xAA;
  put(249, "HANDMADE");
  put(263, "first note");
  put(263 + 81, "second");
  bytes[370] = 1;  // G = 1
  put(372, "C:\\HAND");
  // One destination record of 88 bytes starts at 372, so the volume count is at 460 and the first
  // volume record at 461.
  bytes[460] = 1;  // V = 1
  put(461, "The Disk");
  put(461 + 83, "HANDLABEL");
  bytes[461 + 109] = 0x34;  // data start 0x1234
  bytes[461 + 110] = 0x12;
  bytes[461 + 113] = 9;
  SpanByteSource source(bytes);
  HeaderReadResult read = ReadLibraryHeader(source, 0);
  ASSERT_EQ(read.status, HeaderReadStatus::kOk);
  const LibraryHeader& header = read.header;
  EXPECT_EQ(header.title, "Hand Made");
  EXPECT_EQ(header.version, "2.0");
  EXPECT_EQ(header.builderText, "some builder");
  EXPECT_EQ(header.diskIdMode, 0);
  EXPECT_EQ(header.driveRequirement, 3);
  EXPECT_EQ(header.reserved[0], 0xAA);
  EXPECT_EQ(header.defaultDirectory, "HANDMADE");
  EXPECT_EQ(header.builderNote, "first note");
  EXPECT_EQ(header.builderNote2, "second");
  EXPECT_EQ(header.destinations, std::vector<std::string>{"C:\\HAND"});
  EXPECT_EQ(header.storedVolumeCount, 1);
  ASSERT_EQ(header.volumes.size(), 1u);
  EXPECT_EQ(header.volumes[0].diskName, "The Disk");
  EXPECT_EQ(header.volumes[0].label, "HANDLABEL");
  EXPECT_EQ(header.volumes[0].dataStart, 0x1234u);
  EXPECT_EQ(header.volumes[0].reserved, 9u);
}

TEST(HeaderLayout, NoVolumeTableReadsOneVolumeFromWhatFollows) {
  LibraryHeader header = SampleHeader();
  // storedVolumeCount is still 2, yet the last encoded byte is 0, because the count written is
  // that of the table.
  header.volumes.clear();
  std::vector<std::uint8_t> bytes = EncodeLibraryHeader(header);
  ASSERT_EQ(bytes.size(), 373u + 2 * 88);
  EXPECT_EQ(bytes.back(), 0);
  bytes.push_back(3);  // what follows: a disk name of three characters, then the file ends
  bytes.insert(bytes.end(), {'A', 'B', 'C'});
  SpanByteSource source(bytes);
  HeaderReadResult read = ReadLibraryHeader(source, 0);
  ASSERT_EQ(read.status, HeaderReadStatus::kOk);
  EXPECT_EQ(read.header.storedVolumeCount, 0);
  EXPECT_EQ(read.header.VolumeCount(), 1u);
  ASSERT_EQ(read.header.volumes.size(), 1u);
  // The file ends inside this volume record. The part that is there is used and the rest reads as
  // empty or zero, whereas a cut in a counted volume table makes the header truncated.
  EXPECT_EQ(read.header.volumes[0].diskName, "ABC");
  EXPECT_EQ(read.header.volumes[0].label, "");
  EXPECT_EQ(read.header.volumes[0].dataStart, 0u);
}

TEST(HeaderLayout, OverlongCountedStringsAreCutToTheirField) {
  std::vector<std::uint8_t> bytes = EncodeLibraryHeader(SampleHeader());
  bytes[0] = 255;    // title claims 255 characters
  bytes[249] = 200;  // default directory claims 200
  SpanByteSource source(bytes);
  HeaderReadResult read = ReadLibraryHeader(source, 0);
  ASSERT_EQ(read.status, HeaderReadStatus::kOk);
  // The title field is 81 bytes, one of them the count, so 80 characters remain. The directory
  // field runs from 249 to 262, which leaves 13. Without the cut, a false count would pull in the
  // fields that follow.
  EXPECT_EQ(read.header.title.size(), 80u);
  EXPECT_EQ(read.header.defaultDirectory.size(), 13u);
}

TEST(HeaderLayout, TruncatedHeader) {
  std::vector<std::uint8_t> bytes = EncodeLibraryHeader(SampleHeader());
  // The cuts leave nothing, part of the fixed fields, half of the two-byte destination count, one
  // destination of two, and a last volume record short of one byte.
  for (std::size_t cut : {std::size_t{0}, std::size_t{100}, std::size_t{371}, std::size_t{372 + 88}, bytes.size() - 1}) {
    std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    SpanByteSource source(part);
    EXPECT_EQ(ReadLibraryHeader(source, 0).status, HeaderReadStatus::kTruncated) << cut;
  }
}

TEST(HeaderLayout, VolumeSpans) {
  LibraryHeader header;
  header.volumes = {{"1", "", 0, 0}, {"2", "", 1000, 0}, {"3", "", 2500, 0}};
  header.storedVolumeCount = 3;
  EXPECT_EQ(VolumeSpan(header, 1), 1000u);
  // A span is the next volume's start minus its own, 2500 - 1000 here. The last volume has no next
  // start and so no limit.
  EXPECT_EQ(VolumeSpan(header, 2), 1500u);
  EXPECT_EQ(VolumeSpan(header, 3), kUnlimitedSpan);
  header.volumes[2].dataStart = 500;  // a damaged table
  // The next start, 500, lies before this one, 1000. The span becomes 0, where an unsigned
  // subtraction would wrap round to a huge one.
  EXPECT_EQ(VolumeSpan(header, 2), 0u);
}

}  // namespace
}  // namespace qm
