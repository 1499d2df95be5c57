// Damaged and hostile inputs: every one ends with a result, never a fault
// (the suite runs under AddressSanitizer and UndefinedBehaviorSanitizer).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messages/error_index_file.h"
#include "messages/language_module_file.h"
#include "messages/message_source.h"

namespace qm {
namespace {

// Message n has n % 4 lines, so the 40 messages hold 60 lines and every fourth message is empty.
// Empty messages matter here because their index entries have a line count of zero.
MessageSet SampleSet() {
  MessageSet set;
  set.language = "English";
  set.title = "Robustness";
  for (int n = 0; n < 40; ++n) {
    std::vector<std::string> lines;
    for (int i = 0; i < n % 4; ++i) lines.push_back("Message " + std::to_string(n) + ", line " + std::to_string(i));
    set.messages.push_back(lines);
  }
  return set;
}

// What a successful load promises: every message's lines lie in the text area.
void ExpectConsistent(const ModuleLoadResult& loaded) {
  if (loaded.status != ModuleLoadStatus::kLoaded) {
    // A refusal has to be usable as well: it needs an error number to show and a text that says
    // what was wrong.
    EXPECT_NE(ShownLoadError(loaded.status), 0);
    EXPECT_FALSE(loaded.detail.empty());
    return;
  }
  const LoadedModule& module = loaded.module;
  EXPECT_EQ(module.index.size(), module.header.indexSize);
  EXPECT_EQ(module.textArea.size(), module.header.textSize);
  // Unpacking the messages walks the index and the text area, so an entry that points outside the
  // text would show up here under the sanitizers.
  MessageSet set = MessagesFromModule(module);
  // An index entry takes four bytes. This is an ASSERT because the loop below uses the message
  // count to index module.index.
  ASSERT_EQ(set.messages.size(), module.index.size() / 4);
  for (std::size_t n = 0; n < set.messages.size(); ++n) {
    // The line count sits in bytes 2 and 3 of the entry, low byte first: 0x03 0x01 would mean 3 +
    // 256 = 259 lines.
    std::size_t lines = module.index[4 * n + 2] | (module.index[4 * n + 3] << 8);
    EXPECT_EQ(set.messages[n].size(), lines) << "message " << n;
  }
}

TEST(ModuleRobustness, EveryTruncationEndsWithAResult) {
  ModuleBuildResult built = BuildLanguageModule(SampleSet());
  ASSERT_TRUE(built.ok());
  const std::vector<std::uint8_t>& module = built.bytes;
  // The packed text follows the header and the index, which is 4 * 40 = 160 bytes long for the
  // sample.
  std::size_t packedStart = kModuleHeaderSize + 4 * SampleSet().messages.size();
  for (std::size_t length = 0; length < module.size(); ++length) {
    std::vector<std::uint8_t> cut(module.begin(), module.begin() + static_cast<std::ptrdiff_t>(length));
    ModuleLoadResult loaded = ReadLanguageModule(cut);
    // The magic is seven bytes long, so a shorter piece cannot be recognised as a module at all.
    if (length < 7) {
      EXPECT_EQ(loaded.status, ModuleLoadStatus::kNotAModule) << length;
    }
    // From seven bytes on the file is known to be a module, but here the header or index is cut,
    // or no byte of packed text is left. That calls for a different status.
    if (length >= 7 && length <= packedStart) {
      EXPECT_EQ(loaded.status, ModuleLoadStatus::kUnreadable) << length;
    }
    if (loaded.status == ModuleLoadStatus::kLoaded) {
      EXPECT_EQ(MessagesFromModule(loaded.module), SampleSet()) << length;  // only the last padding bits may go
    }
    ExpectConsistent(loaded);
  }
}

TEST(ModuleRobustness, FlippedBitsInThePackedTextNeverLoadWrongText) {
  ModuleBuildResult built = BuildLanguageModule(SampleSet());
  ASSERT_TRUE(built.ok());
  ModuleLoadResult original = ReadLanguageModule(built.bytes);
  ASSERT_EQ(original.status, ModuleLoadStatus::kLoaded);
  std::size_t packedStart = kModuleHeaderSize + 4 * SampleSet().messages.size();
  // Counts the refusals, so that the test cannot pass merely because damage goes unnoticed
  // everywhere.
  int failures = 0;
  for (std::size_t at = packedStart; at < built.bytes.size(); ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> damaged = built.bytes;
      damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
      ModuleLoadResult loaded = ReadLanguageModule(damaged);
      ExpectConsistent(loaded);
      if (loaded.status == ModuleLoadStatus::kLoaded) {
        // A flip may still load, as long as it changes nothing in the unpacked text.
        EXPECT_EQ(loaded.module.textArea, original.module.textArea) << "byte " << at << " bit " << bit;
      } else {
        ++failures;
      }
    }
  }
  EXPECT_GT(failures, 0);
}

TEST(ModuleRobustness, FlippedBitsInTheIndexWithoutCrcStayInBounds) {
  // Without a stored CRC no checksum mismatch can end the load, so the damaged entries themselves
  // have to be handled. Loading and refusing are both accepted, provided the result is consistent.
  ModuleBuildResult built = BuildLanguageModule(SampleSet(), {.storeCrc = false});
  ASSERT_TRUE(built.ok());
  std::size_t indexEnd = kModuleHeaderSize + 4 * SampleSet().messages.size();
  for (std::size_t at = kModuleHeaderSize; at < indexEnd; ++at) {
    for (int bit = 0; bit < 8; ++bit) {
      std::vector<std::uint8_t> damaged = built.bytes;
      damaged[at] ^= static_cast<std::uint8_t>(1 << bit);
      ExpectConsistent(ReadLanguageModule(damaged));
    }
  }
}

TEST(ModuleRobustness, RandomDataBehindAValidMagic) {
  // The seed is fixed and the standard defines the sequence of mt19937, so a failing round comes
  // back on the next run.
  std::mt19937 random(437);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::uint8_t> bytes(kModuleHeaderSize + 100 + random() % 600);
    for (std::uint8_t& b : bytes) b = static_cast<std::uint8_t>(random());
    std::copy_n("\x06[LRMZ]", 7, bytes.begin());
    if (round % 2 == 0) {  // small sizes, so that the index is read and the stream reached
      // The index size is a multiple of four from 0 to 76, which fits in the 100 bytes that follow
      // the header at the least. The text size comes out between 0 and 511.
      bytes[93] = static_cast<std::uint8_t>(4 * (random() % 20)), bytes[94] = 0;
      bytes[95] = static_cast<std::uint8_t>(random()), bytes[96] = static_cast<std::uint8_t>(random() % 2);
      // The stream starts right after the index, so these positions depend on bytes[93] being set
      // first. With an index of 76 bytes they are 186 and 187.
      bytes[110 + bytes[93]] = static_cast<std::uint8_t>(random() % 2);       // literal mode
      bytes[111 + bytes[93]] = static_cast<std::uint8_t>(4 + random() % 3);   // dictionary size
    }
    ExpectConsistent(ReadLanguageModule(bytes));
  }
}

TEST(SourceRobustness, RandomBytesGiveAResult) {
  std::mt19937 random(1437);
  // Holds the marks of the source syntax and the bytes of two UTF-8 characters. Picked one at a
  // time, those bytes mostly form broken sequences.
  const char alphabet[] = "@|#:\n\r 0123456789abc\xC3\xA4\xE2\x82\xAC\t";
  for (int round = 0; round < 500; ++round) {
    std::string text;
    std::size_t length = random() % 200;
    for (std::size_t i = 0; i < length; ++i) {
      // One round in three uses arbitrary byte values, the others the alphabet, which gets further
      // into the parser. The - 1 leaves out the terminating zero.
      text += round % 3 == 0 ? static_cast<char>(random()) : alphabet[random() % (sizeof alphabet - 1)];
    }
    MessageSourceParse parsed = ParseMessageSource(text, "r.txt");
    // Exactly one of the two is present: messages without an error, or an error without messages.
    EXPECT_NE(parsed.messages.has_value(), !parsed.error.empty());
    if (!parsed.messages) {
      EXPECT_EQ(parsed.error.rfind("r.txt:", 0), 0u) << parsed.error;
    }
    ErrorSourceParse errors = ParseErrorSource(text, "e.txt");
    if (!errors.ok()) {
      EXPECT_EQ(errors.error.rfind("e.txt:", 0), 0u) << errors.error;
    }
  }
}

}  // namespace
}  // namespace qm
