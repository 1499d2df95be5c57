// The appended form: an installer followed by its language module, script
// member, library data, directory, header and trailer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/library_reader.h"
#include "library/member_unpack.h"
#include "library_test_support.h"

namespace qm {
namespace {

using test::MakeMember;

// Checks the appended library form from both sides: BuildProgramFile puts the parts together, and
// the locating and reading functions must find them again in the same bytes. In file order these
// are the program, the module with an earlier trailer, the script, the member data, the directory,
// the header and the last trailer. Reading starts at the other end: LocateLibraryTrailer finds the
// last 48 bytes, whose offsets lead to the rest. Fixture supplies small parts, and the tests drop
// optional ones or damage an offset to see what is then reported.
std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
  // Only the top byte is widened first. Shifted by 8 or 16 a byte still fits in a signed int, but
  // one of 80h or more shifted by 24 would not.
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t{b[at + 3]} << 24);
}

struct Fixture {
  std::vector<std::uint8_t> program = test::Pattern(3000, 9);
  std::vector<std::uint8_t> module = std::vector<std::uint8_t>{6, '[', 'L', 'R', 'M', 'Z', ']', 1, 2, 3};
  std::vector<std::uint8_t> script = test::Text(400);
  AppendedLibrary library;
  Fixture() {
    library.header = test::HeaderWithVolumes(1);
    library.header.diskIdMode = 1;
    // One packed and one stored member, so both ways of unpacking are covered. The stored one
    // takes exactly its 700 bytes in the data section.
    library.members = {MakeMember("README.TXT", test::Text(2000), true), MakeMember("DATA.BIN", test::Pattern(700, 2), false)};
  }
  AppendedParts Parts() {
    AppendedParts parts;
    parts.program = program;
    // The field is 14 characters: the name padded with blanks to 12, between brackets. ENGLISH.LRM
    // has 11, hence the single blank in "[ENGLISH.LRM ]".
    parts.module = AppendedModule{module, *MakeModuleField("ENGLISH.LRM")};
    parts.scrambledScript = script;
    parts.library = library;
    return parts;
  }
};

TEST(AppendedForm, SectionsAndOffsets) {
  Fixture f;
  BuiltProgramFile built = BuildProgramFile(f.Parts());
  ASSERT_EQ(built.status, BuildStatus::kOk) << built.detail;
  const std::vector<std::uint8_t>& file = built.bytes;
  const LibraryTrailer& trailer = built.trailer;

  EXPECT_TRUE(std::equal(f.program.begin(), f.program.end(), file.begin()));
  EXPECT_EQ(trailer.moduleOffset, 3000u);
  EXPECT_EQ(trailer.moduleField, "[ENGLISH.LRM ]");
  // The trailer written when the module was appended: offsets all 0.
  const std::size_t earlier = 3000 + f.module.size();
  EXPECT_EQ(Le32(file, earlier), 3000u);
  EXPECT_EQ(std::string(file.begin() + earlier + 20, file.begin() + earlier + 32), "934730434875");
  for (std::size_t at = 32; at < 48; at += 4) EXPECT_EQ(Le32(file, earlier + at), 0u);
  // Script member right after it.
  EXPECT_EQ(trailer.offsets.script, earlier + 48);
  // A tag is a length byte followed by its text: 8 and "[SCRIPT]" make 9 bytes, while the
  // five-character tags take 6. The offsets point at the length byte.
  EXPECT_EQ(file[trailer.offsets.script], 8);
  EXPECT_EQ(std::string(file.begin() + trailer.offsets.script + 1, file.begin() + trailer.offsets.script + 9), "[SCRIPT]");
  EXPECT_EQ(trailer.offsets.data, trailer.offsets.script + 9 + f.script.size());
  EXPECT_EQ(std::string(file.begin() + trailer.offsets.data + 1, file.begin() + trailer.offsets.data + 6), "[PVL]");
  const std::size_t packed = f.library.members[0].packed.size() + 700;
  EXPECT_EQ(trailer.offsets.directory, trailer.offsets.data + 6 + packed);
  EXPECT_EQ(std::string(file.begin() + trailer.offsets.directory + 1, file.begin() + trailer.offsets.directory + 6), "[PVM]");
  EXPECT_EQ(trailer.offsets.header, trailer.offsets.directory + 6 + 2 * 55);
  // The header has no volume table (V = 0) and runs up to the trailer.
  EXPECT_EQ(file.size(), trailer.offsets.header + EncodedHeaderSize(0, 0) + 48);
  EXPECT_EQ(file[file.size() - 49], 0);
  EXPECT_EQ(Le32(file, file.size() - 48 + 36), trailer.offsets.header);

  SpanByteSource source(file);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  EXPECT_EQ(location->start, file.size() - 48);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  EXPECT_TRUE(contents.module);
  EXPECT_TRUE(contents.script);
  EXPECT_TRUE(contents.library);
  // The range leaves out the tag: scriptStart lies 9 bytes after offsets.script, and scriptEnd is
  // where the data tag begins.
  EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + contents.scriptStart, file.begin() + contents.scriptEnd), f.script);
}

TEST(AppendedForm, ReadsBackWithOffsetsFromTheDataTag) {
  Fixture f;
  BuiltProgramFile built = BuildProgramFile(f.Parts());
  ASSERT_EQ(built.status, BuildStatus::kOk);
  SpanByteSource source(built.bytes);
  LibraryOpenResult opened = ReadAnyLibrary(source);
  ASSERT_EQ(opened.status, LibraryOpenStatus::kOk) << DescribeOpenStatus(opened.status);
  const LibraryImage& image = opened.image;
  EXPECT_EQ(image.form, LibraryForm::kAppended);
  EXPECT_EQ(image.dataBase, built.trailer.offsets.data + 6u);
  EXPECT_EQ(image.header.storedVolumeCount, 0);
  EXPECT_EQ(image.header.VolumeCount(), 1u);
  EXPECT_EQ(image.header.diskIdMode, 1);
  ASSERT_EQ(image.members.size(), 2u);
  EXPECT_EQ(image.members[0].dataOffset, 0u);
  EXPECT_EQ(image.members[1].dataOffset, f.library.members[0].packed.size());

  // The library lies inside the program file, so any volume number gets the same source. The
  // pointer is not owned and must be set before the reader uses it.
  struct ExeVolume final : VolumeAccess {
    const ByteSource* source;
    const ByteSource* OpenVolume(unsigned) override { return source; }
  } access;
  access.source = &source;
  LibraryDataReader reader(access, image);
  std::vector<std::vector<std::uint8_t>> expected = {test::Text(2000), test::Pattern(700, 2)};
  for (std::size_t i = 0; i < 2; ++i) {
    std::vector<std::uint8_t> out;
    UnpackResult result = UnpackMemberData(reader, image.members[i], [&](const std::uint8_t* d, std::size_t n) {
      out.insert(out.end(), d, d + n);
    });
    EXPECT_EQ(result.status, UnpackStatus::kOk) << DescribeUnpackResult(result, image.members[i]);
    EXPECT_EQ(out, expected[i]);
  }
  // A read never runs from the library's end into the installer's start.
  MemberRecord past = image.members[1];
  // DATA.BIN is the last member, so the 10 extra bytes would come from the directory tag.
  // BeginMember still accepts the record; the excess shows only in Read, which returns 700 of the
  // 710 bytes asked for.
  past.packedSize += 10;
  ASSERT_TRUE(reader.BeginMember(past));
  std::vector<std::uint8_t> buffer(past.packedSize);
  EXPECT_EQ(reader.Read(buffer), 700u);
}

TEST(AppendedForm, WithoutModuleOrScript) {
  Fixture f;
  AppendedParts parts = f.Parts();
  parts.module.reset();
  parts.scrambledScript.reset();
  BuiltProgramFile built = BuildProgramFile(parts);
  ASSERT_EQ(built.status, BuildStatus::kOk);
  // An offset of 0 stands for an absent section. With no module and no script, the data tag
  // follows the 3000-byte program directly.
  EXPECT_EQ(built.trailer.offsets.script, 0u);
  EXPECT_EQ(built.trailer.offsets.data, 3000u);  // no earlier trailer without a module
  SpanByteSource source(built.bytes);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  EXPECT_FALSE(contents.module);
  EXPECT_FALSE(contents.script);
  EXPECT_TRUE(contents.library);
}

TEST(AppendedForm, ScriptWithoutLibraryEndsAtTheTrailer) {
  Fixture f;
  AppendedParts parts = f.Parts();
  parts.library.reset();
  BuiltProgramFile built = BuildProgramFile(parts);
  ASSERT_EQ(built.status, BuildStatus::kOk);
  SpanByteSource source(built.bytes);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  EXPECT_FALSE(contents.library);
  ASSERT_TRUE(contents.script);
  EXPECT_EQ(contents.scriptEnd, built.bytes.size() - 48);
  EXPECT_EQ(contents.scriptEnd - contents.scriptStart, f.script.size());
  // Finding a trailer does not mean there is a library: the same file gives a location and a
  // script, yet reading it as a library is refused.
  EXPECT_EQ(ReadAppendedLibrary(source).status, LibraryOpenStatus::kNotALibrary);
}

TEST(AppendedForm, DamagedDirectoryGivesItsError) {
  Fixture f;
  BuiltProgramFile built = BuildProgramFile(f.Parts());
  ASSERT_EQ(built.status, BuildStatus::kOk);
  std::vector<std::uint8_t> file = built.bytes;
  // Move H by one byte: the directory length is no multiple of 55.
  std::uint32_t header = built.trailer.offsets.header + 1;
  // H is stored low byte first, 12 bytes before the end of the file. Raised by one, it turns the
  // directory length from 110 into 111, which leaves a remainder of 1 when divided by 55.
  for (int i = 0; i < 4; ++i) file[file.size() - 12 + i] = static_cast<std::uint8_t>(header >> (8 * i));
  SpanByteSource source(file);
  EXPECT_EQ(ReadAppendedLibrary(source).status, LibraryOpenStatus::kBadDirectoryLength);
}

}  // namespace
}  // namespace qm
