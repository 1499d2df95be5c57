// Finding the trailer in the last 2048 bytes of an installer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/byte_source.h"
#include "library/library_trailer.h"

namespace qm {
namespace {

// Builds installer images in memory and checks two steps on them: LocateLibraryTrailer finds the
// 48-byte trailer near the end of the file, then ExamineAppendedContents uses the location to tell
// which parts the file carries. The search tests put a trailer between filler bytes, so its
// expected start is simply the number of leading bytes. The contents tests lay out a script and
// library tags behind a 1000-byte stub and record their offsets in the trailer as they go.
std::vector<std::uint8_t> WithTrailer(std::size_t leading, const LibraryTrailer& trailer, std::size_t after = 0) {
  std::vector<std::uint8_t> file(leading, 0x90);
  auto bytes = EncodeLibraryTrailer(trailer);
  file.insert(file.end(), bytes.begin(), bytes.end());
  file.insert(file.end(), after, 0x00);
  return file;
}

// The header offset is the one value that varies, so a test can tell which of two trailers was
// found.
LibraryTrailer Sample(std::uint32_t header) {
  LibraryTrailer trailer;
  trailer.moduleOffset = 100;
  trailer.moduleField = "[ENGLISH.LRM ]";
  trailer.offsets = {200, header, 300, 400};
  return trailer;
}

TEST(TrailerSearch, AtTheEnd) {
  std::vector<std::uint8_t> file = WithTrailer(5000, Sample(1));
  SpanByteSource source(file);
  auto found = LocateLibraryTrailer(source);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->start, 5000u);
  EXPECT_EQ(found->trailer, Sample(1));
}

TEST(TrailerSearch, OccurrenceNearestTheEndCounts) {
  std::vector<std::uint8_t> file = WithTrailer(3000, Sample(1));
  auto second = EncodeLibraryTrailer(Sample(2));
  file.insert(file.end(), 100, 0x20);
  file.insert(file.end(), second.begin(), second.end());
  SpanByteSource source(file);
  auto found = LocateLibraryTrailer(source);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->trailer.offsets.header, 2u);
  // The second trailer starts after 3000 leading bytes, the first trailer's 48 and 100 spaces, at
  // 3148. Both lie within the last 2048 bytes, so only the order of preference decides.
  EXPECT_EQ(found->start, 3000u + 48 + 100);
}

TEST(TrailerSearch, OnlyTheLast2048BytesAreSearched) {
  // The whole trailer must lie in the tail: one whose signature is inside
  // it but whose first bytes are not (2008) is passed over, since its module
  // offset cannot be read from the tail.
  for (std::size_t after : {std::size_t{2048 - 48}, std::size_t{2048 - 40}, std::size_t{2048 - 28}, std::size_t{2048 - 27}}) {
    std::vector<std::uint8_t> file = WithTrailer(4000, Sample(1), after);
    SpanByteSource source(file);
    // With 2000 bytes after it, the trailer starts exactly where the tail does: the file has 4000
    // + 48 + 2000 = 6048 bytes and 6048 - 2048 is 4000. Every larger value in the list cuts off
    // its beginning.
    bool expected = after <= 2048 - 48;  // the whole trailer must lie within the searched tail
    EXPECT_EQ(LocateLibraryTrailer(source).has_value(), expected) << after;
  }
}

TEST(TrailerSearch, ShortFilesAndNoSignature) {
  std::vector<std::uint8_t> file = WithTrailer(0, Sample(1));
  SpanByteSource whole(file);
  EXPECT_TRUE(LocateLibraryTrailer(whole));
  // A file of exactly 48 bytes is enough; at 47 the trailer is incomplete and must not be found.
  std::vector<std::uint8_t> cut(file.begin(), file.end() - 1);
  SpanByteSource shortFile(cut);
  EXPECT_FALSE(LocateLibraryTrailer(shortFile));
  std::vector<std::uint8_t> empty;
  SpanByteSource none(empty);
  EXPECT_FALSE(LocateLibraryTrailer(none));
  std::vector<std::uint8_t> plain(10000, '9');
  SpanByteSource noSignature(plain);
  EXPECT_FALSE(LocateLibraryTrailer(noSignature));
}

TEST(TrailerSearch, SignatureTooCloseToTheStartIsPassedOver) {
  std::string text = "934730434875";
  std::vector<std::uint8_t> file(text.begin(), text.end());
  // The file is longer than a whole trailer, so it is not refused for its length: the signature at
  // offset 0 leaves no room for the fields that come before it.
  file.resize(100, 0);
  SpanByteSource source(file);
  EXPECT_FALSE(LocateLibraryTrailer(source));
}

// An installer with its parts, as the bundler writes it.
struct Appended {
  std::vector<std::uint8_t> file;
  LibraryTrailer trailer;
};

// The parts follow each other without gaps. With both present the script tag is at 1000, its text
// at 1009, the data tag at 1059, the directory tag at 1065, and the header offset is 1071, where
// the trailer itself begins. A scriptTag must be eight characters long, because the length byte
// before it is fixed at 8.
Appended MakeAppended(bool script, bool library, std::string scriptTag = "[SCRIPT]") {
  Appended a;
  a.file.assign(1000, 0xCC);
  a.trailer.moduleField = NoModuleField();
  if (script) {
    a.trailer.offsets.script = static_cast<std::uint32_t>(a.file.size());
    a.file.push_back(8);
    a.file.insert(a.file.end(), scriptTag.begin(), scriptTag.end());
    a.file.insert(a.file.end(), 50, 'x');
  }
  if (library) {
    a.trailer.offsets.data = static_cast<std::uint32_t>(a.file.size());
    a.file.insert(a.file.end(), {5, '[', 'P', 'V', 'L', ']'});
    a.trailer.offsets.directory = static_cast<std::uint32_t>(a.file.size());
    a.file.insert(a.file.end(), {5, '[', 'P', 'V', 'M', ']'});
    a.trailer.offsets.header = static_cast<std::uint32_t>(a.file.size());
  }
  auto bytes = EncodeLibraryTrailer(a.trailer);
  a.file.insert(a.file.end(), bytes.begin(), bytes.end());
  return a;
}

TEST(AppendedContents, ScriptEndsAtDataOrAtTheTrailer) {
  Appended both = MakeAppended(true, true);
  SpanByteSource source(both.file);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  EXPECT_TRUE(contents.script);
  EXPECT_TRUE(contents.library);
  EXPECT_FALSE(contents.module);
  EXPECT_EQ(contents.scriptStart, 1009u);
  EXPECT_EQ(contents.scriptEnd, both.trailer.offsets.data);

  // Without a library there is no data offset to end the script, so its end is the trailer's
  // start: 1059 in a file of 1107 bytes.
  Appended scriptOnly = MakeAppended(true, false);
  SpanByteSource source2(scriptOnly.file);
  location = LocateLibraryTrailer(source2);
  ASSERT_TRUE(location);
  contents = ExamineAppendedContents(source2, *location);
  EXPECT_TRUE(contents.script);
  EXPECT_FALSE(contents.library);
  EXPECT_EQ(contents.scriptEnd, scriptOnly.file.size() - 48);
}

TEST(AppendedContents, ScriptTagAnyCaseLibraryTagsExact) {
  Appended lower = MakeAppended(true, false, "[script]");
  SpanByteSource source(lower.file);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  EXPECT_TRUE(ExamineAppendedContents(source, *location).script);

  Appended lib = MakeAppended(false, true);
  // Past the length byte and the bracket, index 2 is the P. The data tag stays correct, so one
  // wrong tag is enough to reject the library.
  lib.file[lib.trailer.offsets.directory + 2] = 'p';  // "[pVM]"
  SpanByteSource source2(lib.file);
  location = LocateLibraryTrailer(source2);
  ASSERT_TRUE(location);
  EXPECT_FALSE(ExamineAppendedContents(source2, *location).library);
}

// The trailer is still found here; it just points at neither a script nor a library.
TEST(AppendedContents, ZeroOffsetsMeanNothingCarried) {
  Appended none = MakeAppended(false, false);
  SpanByteSource source(none.file);
  auto location = LocateLibraryTrailer(source);
  ASSERT_TRUE(location);
  AppendedContents contents = ExamineAppendedContents(source, *location);
  EXPECT_FALSE(contents.script);
  EXPECT_FALSE(contents.library);
}

}  // namespace
}  // namespace qm
