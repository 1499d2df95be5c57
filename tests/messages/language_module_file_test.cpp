/*
 * Pins down the byte layout of a language module and how its builder and reader treat good and
 * damaged input. The tests pack a message set with BuildLanguageModule, usually through BuildOk,
 * then compare bytes at fixed offsets, or alter bytes and hand the result to ReadLanguageModule to
 * check status, detail text and shown error number. A module is a 110-byte header, an index of
 * four bytes per message, then the imploded text area; the literal offsets rest on that layout.
 * SmallTextArea spells out by hand what SmallSet must pack to, so the two have to change together.
 */
#include "messages/language_module_file.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "library/codec/crc32.h"
#include "library/codec/explode.h"
#include "library/codec/implode.h"
#include "messages/message_source.h"
#include "messages_test_support.h"

namespace qm {
namespace {

using testing::Bytes;

// Low byte first: the bytes 19 00 (hex) read as 25. Nothing checks the range, so at + 1 must lie
// inside the vector.
std::uint16_t Get16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

// The high half is widened to unsigned 32 bits before the shift; left as a promoted int, it could
// overflow once its top bit is set.
std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(Get16(b, at)) | (static_cast<std::uint32_t>(Get16(b, at + 2)) << 16);
}

// Overwrites four existing bytes, lowest first; the vector does not grow.
void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

MessageSet SmallSet() {
  MessageSet set;
  set.language = "Deutsch";
  set.title = "Test Product";
  // One message for each shape that matters: a single line, no lines, an empty line between two
  // others, and a line with a dot code and a placeholder.
  set.messages = {{"Ja"}, {}, {"a", "", "bc"}, {".c %1 zentriert"}};
  return set;
}

// The text area SmallSet packs: counted strings in message order.
std::vector<std::uint8_t> SmallTextArea() {
  // 3 + 0 + 6 + 16 = 25 bytes. A message without lines adds nothing, while an empty line still
  // costs its zero length byte.
  return {2, 'J', 'a', 1, 'a', 0, 2, 'b', 'c', 15, '.', 'c', ' ', '%', '1', ' ',
          'z', 'e', 'n', 't', 'r', 'i', 'e', 'r', 't'};
}

// Uses EXPECT because the ASSERT macros cannot stand in a function that returns a value. After a
// failed build the calling test therefore runs on with whatever bytes came back.
std::vector<std::uint8_t> BuildOk(const MessageSet& set, ModuleBuildOptions options = {}) {
  ModuleBuildResult built = BuildLanguageModule(set, options);
  EXPECT_TRUE(built.ok()) << built.error;
  return built.bytes;
}

TEST(LanguageModuleFile, HeaderFieldsStandAtTheirOffsets) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  // Stops here if the module is too short, because the fixed offsets below are read without a
  // range check.
  ASSERT_GT(module.size(), kModuleHeaderSize + 16);
  EXPECT_EQ(module[0], 6);
  EXPECT_EQ(std::string(module.begin() + 1, module.begin() + 7), "[LRMZ]");
  EXPECT_EQ(module[7], 7);
  EXPECT_EQ(std::string(module.begin() + 8, module.begin() + 15), "Deutsch");
  // "Deutsch" ends at byte 14 and its 41-byte field at byte 48; the rest must be zeros. The title
  // field works the same way in bytes 50 to 92.
  for (std::size_t i = 15; i < 49; ++i) EXPECT_EQ(module[i], 0) << "language field padding at " << i;
  EXPECT_EQ(module[49], 12);
  EXPECT_EQ(std::string(module.begin() + 50, module.begin() + 62), "Test Product");
  for (std::size_t i = 62; i < 93; ++i) EXPECT_EQ(module[i], 0) << "title field padding at " << i;
  EXPECT_EQ(Get16(module, 93), 16);  // four messages
  std::vector<std::uint8_t> text = SmallTextArea();
  // The size field counts unpacked bytes, 25 here, not the length of the imploded stream.
  EXPECT_EQ(Get16(module, 95), text.size());
  EXPECT_EQ(Get16(module, 97), 0);
  EXPECT_EQ(Get16(module, 99), 0);
  EXPECT_EQ(Get16(module, 101), 0);
  // The CRC is taken over the unpacked text area, so neither header nor index changes affect it.
  EXPECT_EQ(Get32(module, 103), Crc32(text));
  EXPECT_EQ(module[107], 0);
  EXPECT_EQ(module[108], 0);
  EXPECT_EQ(module[109], 0);
}

TEST(LanguageModuleFile, IndexEntriesGiveOffsetAndLineCount) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  struct Entry {
    std::uint16_t offset, lines;
  };
  // Message 1 has no lines and takes no text, so message 2 starts at the same offset 3. Its three
  // lines use 2 + 1 + 3 bytes, which puts message 3 at 9.
  const Entry expected[] = {{0, 1}, {3, 0}, {3, 3}, {9, 1}};
  for (std::size_t n = 0; n < 4; ++n) {
    EXPECT_EQ(Get16(module, 110 + 4 * n), expected[n].offset) << "message " << n;
    EXPECT_EQ(Get16(module, 112 + 4 * n), expected[n].lines) << "message " << n;
  }
}

TEST(LanguageModuleFile, ReadsBackWhatWasBuilt) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  ModuleLoadResult loaded = ReadLanguageModule(module);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  EXPECT_EQ(ShownLoadError(loaded.status), 0);
  EXPECT_EQ(loaded.module.header.language, "Deutsch");
  EXPECT_EQ(loaded.module.header.title, "Test Product");
  EXPECT_EQ(loaded.module.index.size(), 16u);
  EXPECT_EQ(loaded.module.textArea, SmallTextArea());
  // Comparing whole sets also proves that the message without lines and the empty line come back
  // as different things.
  EXPECT_EQ(MessagesFromModule(loaded.module), SmallSet());
}

TEST(LanguageModuleFile, TextAreaIsImplodedAfterTheIndex) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  // The stream starts right behind the 16 index bytes, at 126, and runs to the end of the module.
  std::vector<std::uint8_t> packed(module.begin() + 110 + 16, module.end());
  std::vector<std::uint8_t> out;
  ASSERT_EQ(ExplodeBuffer(packed, out), kExplodeOk);
  EXPECT_EQ(out, SmallTextArea());
}

// A stored value of zero means that no CRC was recorded, so the reader accepts the text without
// comparing.
TEST(LanguageModuleFile, ZeroCrcLoadsWithoutACheck) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet(), {.storeCrc = false});
  EXPECT_EQ(Get32(module, 103), 0u);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  EXPECT_EQ(loaded.module.textArea, SmallTextArea());
}

TEST(LanguageModuleFile, WrongCrcIs2233) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  // Flipping one bit of the right value guarantees a mismatch, whatever the CRC of the text is.
  Put32(module, 103, Crc32(SmallTextArea()) ^ 0x00010000u);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kCrcMismatch);
  EXPECT_EQ(ShownLoadError(loaded.status), 2233);
  EXPECT_NE(loaded.detail.find("CRC-32"), std::string::npos) << loaded.detail;
}

// A file too short to hold the magic gets the same status as one with wrong letters, so callers
// need not tell the two apart.
TEST(LanguageModuleFile, BadMagicIs2231) {
  std::vector<std::uint8_t> good = BuildOk(SmallSet());
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"empty file", {}});
  cases.push_back({"three bytes", {6, '[', 'L'}});
  std::vector<std::uint8_t> wrong = good;
  // The length byte takes index 0, so the magic fills 1 to 6 and its Z sits at 5.
  wrong[5] = 'X';  // "[LRMX]"
  cases.push_back({"wrong letter", wrong});
  std::vector<std::uint8_t> lower = good;
  lower[2] = 'l';
  cases.push_back({"lower case", lower});
  cases.push_back({"text file", Bytes("language: English\n@0\n|Yes\n")});
  for (const Case& c : cases) {
    ModuleLoadResult loaded = ReadLanguageModule(c.bytes);
    EXPECT_EQ(loaded.status, ModuleLoadStatus::kNotAModule) << c.name;
    EXPECT_EQ(ShownLoadError(loaded.status), 2231) << c.name;
  }
}

TEST(LanguageModuleFile, OnlyTheSixMagicCharactersAreCompared) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  module[0] = 0x55;  // the length byte is not checked
  EXPECT_EQ(ReadLanguageModule(module).status, ModuleLoadStatus::kLoaded);
}

// The magic stays intact in these cases, so the reader gets past the first check and has to fail
// later. Cutting at 60 ends inside the title field, at 120 leaves ten of the 16 index bytes, and
// at 126 leaves no stream at all.
TEST(LanguageModuleFile, UnreadableModulesAre2232) {
  std::vector<std::uint8_t> good = BuildOk(SmallSet());
  const std::size_t textStart = 110 + 16;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"header cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 60)});
  cases.push_back({"index cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 110 + 10)});
  cases.push_back({"no packed text", std::vector<std::uint8_t>(good.begin(), good.begin() + textStart)});
  cases.push_back({"packed text cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 3)});
  std::vector<std::uint8_t> badMode = good;
  badMode[textStart] = 7;  // literal mode byte: neither 0 nor 1
  cases.push_back({"bad literal mode", badMode});
  std::vector<std::uint8_t> badDictionary = good;
  badDictionary[textStart + 1] = 9;  // dictionary bits: not 4, 5 or 6
  cases.push_back({"bad dictionary size", badDictionary});
  for (const Case& c : cases) {
    ModuleLoadResult loaded = ReadLanguageModule(c.bytes);
    EXPECT_EQ(loaded.status, ModuleLoadStatus::kUnreadable) << c.name << ": " << loaded.detail;
    EXPECT_EQ(ShownLoadError(loaded.status), 2232) << c.name;
    EXPECT_FALSE(loaded.detail.empty()) << c.name;
  }
}

TEST(LanguageModuleFile, MessageReachingPastTheTextAreaIs2232) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet(), {.storeCrc = false});
  // Byte 124 is the low byte of the line count in entry 3. Its one line fills bytes 9 to 24, so a
  // second would begin at 25, just past the text area.
  module[110 + 4 * 3 + 2] = 2;  // message 3 claims two lines, the text area holds one
  ModuleLoadResult loaded = ReadLanguageModule(module);
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kUnreadable);
  EXPECT_NE(loaded.detail.find("message 3"), std::string::npos) << loaded.detail;
}

TEST(LanguageModuleFile, MoreTextThanTheHeaderStatesIs2232) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet(), {.storeCrc = false});
  // The header now claims 24 bytes while the stream unpacks to 25. With no CRC stored, the refusal
  // cannot come from a checksum mismatch.
  module[95] = static_cast<std::uint8_t>(SmallTextArea().size() - 1);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kUnreadable);
  EXPECT_NE(loaded.detail.find("more than"), std::string::npos) << loaded.detail;
}

TEST(LanguageModuleFile, LessTextThanTheHeaderStatesIsPaddedWithZeros) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  std::size_t size = SmallTextArea().size();
  // Changing the low byte is enough because 25 + 5 = 30 fits in it. The text area must come back
  // as 30 bytes, the last five zero.
  module[95] = static_cast<std::uint8_t>(size + 5);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;  // the CRC covers the unpacked bytes
  std::vector<std::uint8_t> expected = SmallTextArea();
  expected.resize(size + 5, 0);
  EXPECT_EQ(loaded.module.textArea, expected);
}

// The reader has to take its positions relative to the given offset and stop at the end of the
// packed stream rather than the end of the file. An offset beyond the file counts as no module,
// not as an unreadable one.
TEST(LanguageModuleFile, ReadsAModuleAtAnOffset) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  std::vector<std::uint8_t> file(1000, 0xE9);  // an executable in front of the module
  file.insert(file.end(), module.begin(), module.end());
  file.insert(file.end(), 300, 0x5A);  // and whatever follows it
  ModuleLoadResult atOffset = ReadLanguageModule(file, 1000);
  ASSERT_EQ(atOffset.status, ModuleLoadStatus::kLoaded) << atOffset.detail;
  EXPECT_EQ(MessagesFromModule(atOffset.module), SmallSet());
  EXPECT_EQ(ReadLanguageModule(file, 0).status, ModuleLoadStatus::kNotAModule);
  EXPECT_EQ(ReadLanguageModule(file, file.size() + 10).status, ModuleLoadStatus::kNotAModule);
}

TEST(LanguageModuleFile, ReadsThroughAByteSource) {
  std::vector<std::uint8_t> module = BuildOk(SmallSet());
  std::size_t reads = 0;
  // Stands in for a file: it may deliver fewer bytes than asked for near the end, and the returned
  // count tells the reader how many are valid.
  ByteSourceReader source = [&](std::uint64_t offset, std::span<std::uint8_t> into) -> std::size_t {
    ++reads;
    // Must come before the subtraction below, which is unsigned and would wrap to a huge count for
    // an offset past the end.
    if (offset >= module.size()) return 0;
    std::size_t n = std::min<std::size_t>(into.size(), module.size() - offset);
    if (n > 0) std::memcpy(into.data(), module.data() + offset, n);
    return n;
  };
  ModuleLoadResult loaded = ReadLanguageModule(source, 0);
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  EXPECT_GE(reads, 3u);  // header, index, packed text
}

// With no messages both the index and the text area have size zero, and the reader must not take
// that for a truncated file.
TEST(LanguageModuleFile, AModuleWithoutMessagesIsValid) {
  MessageSet empty;
  std::vector<std::uint8_t> module = BuildOk(empty);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  EXPECT_TRUE(loaded.module.index.empty());
  EXPECT_TRUE(loaded.module.textArea.empty());
}

// These lengths fill their fields exactly: 8 + 41 reaches the title's length byte at 49, and 50 +
// 43 reaches the index size at 93. A line stops at 255 because its length is one byte.
TEST(LanguageModuleFile, LongestTextsFit) {
  MessageSet set;
  set.language = std::string(41, 'L');
  set.title = std::string(43, 'T');
  set.messages = {{std::string(255, 'x')}};
  std::vector<std::uint8_t> module = BuildOk(set);
  EXPECT_EQ(module[7], 41);
  EXPECT_EQ(module[49], 43);
  ModuleLoadResult loaded = ReadLanguageModule(module);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded);
  EXPECT_EQ(MessagesFromModule(loaded.module), set);
}

TEST(LanguageModuleFile, BuildRefusesWhatDoesNotFit) {
  struct Case {
    const char* name;
    MessageSet set;
    const char* expected;
  };
  std::vector<Case> cases;
  MessageSet set = SmallSet();
  set.language = std::string(42, 'L');
  cases.push_back({"language", set, "language name"});
  set = SmallSet();
  set.title = std::string(44, 'T');
  cases.push_back({"title", set, "title"});
  set = SmallSet();
  set.messages[2][1] = std::string(256, 'x');
  cases.push_back({"long line", set, "message 2 line 2"});
  set = SmallSet();
  // That makes 75300 bytes, too many for the 16-bit size field in the header.
  set.messages.assign(300, {std::string(250, 'x')});  // 300 x 251 bytes: more than 64 KB
  cases.push_back({"text area", set, "65535"});
  for (const Case& c : cases) {
    ModuleBuildResult built = BuildLanguageModule(c.set);
    EXPECT_FALSE(built.ok()) << c.name;
    EXPECT_TRUE(built.bytes.empty()) << c.name;
    EXPECT_NE(built.error.find(c.expected), std::string::npos) << c.name << ": " << built.error;
  }
}

TEST(LanguageModuleFile, SourceToModuleToSourceIsIdentical) {
  // Already in the form the writer produces, otherwise the final comparison could not be exact.
  // The trailing blanks, empty line, quotes and backslashes must survive untouched. The last
  // literal is split before "e" because a hex escape would swallow that letter as another digit.
  const std::string source =
      "language: Deutsch\n"
      "title: Testprodukt\n"
      "\n@0\n|Modul\n"
      "\n@1\n|Ja\n"
      "\n@2\n|J\n"
      "\n@3\n"
      "\n@4\n|erste Zeile  \n|\n|%1 und %2, \"zitiert\" und C:\\PFAD\\\n"
      "\n@5\n|.C Titel\n|.c Gr\xC3\xBC\xC3\x9F" "e\n";
  MessageSourceParse parsed = ParseMessageSource(source, "de.txt");
  ASSERT_TRUE(parsed.messages) << parsed.error;
  ModuleBuildResult built = BuildLanguageModule(*parsed.messages);
  ASSERT_TRUE(built.ok()) << built.error;
  ModuleLoadResult loaded = ReadLanguageModule(built.bytes);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  MessageSourceWrite dumped = WriteMessageSource(MessagesFromModule(loaded.module));
  ASSERT_TRUE(dumped.ok()) << dumped.error;
  EXPECT_EQ(dumped.text, source);
}

}  // namespace
}  // namespace qm
