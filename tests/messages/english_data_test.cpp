// The shipped data: ENGLISH.LRM and listerrs.idx as the build made them from
// data/messages/english.txt and data/listerrs.txt.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "messages/error_index_file.h"
#include "messages/language_module_file.h"
#include "messages/message_source.h"
#include "messages_test_support.h"

namespace qm {
namespace {

using testing::Bytes;
using testing::ReadFileText;

// Both paths are set at build time: the first holds the built files, the second the texts they
// were made from.
const std::filesystem::path kDataDir = QUILLMAR_DATA_DIR;
const std::filesystem::path kSourceDir = QUILLMAR_SOURCE_DIR;

// Uses EXPECT rather than ASSERT because ASSERT can only be used in functions that return void. A
// failed load is therefore reported, but the caller still gets a module and needs its own checks.
LoadedModule LoadEnglish() {
  std::filesystem::path path = kDataDir / "ENGLISH.LRM";
  EXPECT_TRUE(std::filesystem::exists(path)) << path;
  ModuleLoadResult loaded = ReadLanguageModule(Bytes(ReadFileText(path)));
  EXPECT_EQ(loaded.status, ModuleLoadStatus::kLoaded) << loaded.detail;
  return loaded.module;
}

TEST(EnglishModule, Has222MessagesWithAnIndexOf888Bytes) {
  LoadedModule module = LoadEnglish();
  // The index takes four bytes for each message: 222 * 4 = 888.
  EXPECT_EQ(module.header.indexSize, 888);
  EXPECT_EQ(module.index.size(), 888u);
  EXPECT_EQ(module.header.language, "English");
  EXPECT_NE(module.header.textCrc, 0u);
  MessageSet set = MessagesFromModule(module);
  ASSERT_EQ(set.messages.size(), 222u);
}

TEST(EnglishModule, YesNoAndMessage36) {
  MessageSet set = MessagesFromModule(LoadEnglish());
  // Stops the test before the lookups below, which reach up to index 165 and would read past the
  // end of a shorter list.
  ASSERT_EQ(set.messages.size(), 222u);
  // The position in the list is the message number. Texts are compared as stored, so "%1" and the
  // leading ".c" are still in them.
  EXPECT_EQ(set.messages[1], std::vector<std::string>{"Yes"});
  EXPECT_EQ(set.messages[2], std::vector<std::string>{"Y"});
  EXPECT_EQ(set.messages[3], std::vector<std::string>{"No"});
  EXPECT_EQ(set.messages[4], std::vector<std::string>{"N"});
  const std::vector<std::string> expected36 = {
      "We need to examine the following file.",
      "",
      "%1",
      "",
      "In the unlikely event that the path shown below is not",
      "correct or the file uses an alias, please change it.  If",
      "the file does not exist, simply leave the box as it",
      "was on entry and press the <Enter> key.",
  };
  EXPECT_EQ(set.messages[36], expected36);
  EXPECT_EQ(set.messages[125], std::vector<std::string>{".c Press a key to continue."});
  EXPECT_EQ(set.messages[165], std::vector<std::string>{"Unrecognized error"});
}

TEST(EnglishModule, HoldsExactlyWhatTheSourceSays) {
  std::filesystem::path sourcePath = kSourceDir / "data/messages/english.txt";
  MessageSourceParse parsed = ParseMessageSource(ReadFileText(sourcePath), sourcePath.string());
  ASSERT_TRUE(parsed.messages) << parsed.error;
  // Compares decoded messages, not bytes, so a difference here means that the module and the text
  // disagree in content.
  EXPECT_EQ(MessagesFromModule(LoadEnglish()), *parsed.messages);
}

TEST(EnglishModule, DumpedSourceBuildsTheSameModule) {
  std::vector<std::uint8_t> shipped = Bytes(ReadFileText(kDataDir / "ENGLISH.LRM"));
  ModuleLoadResult loaded = ReadLanguageModule(shipped);
  ASSERT_EQ(loaded.status, ModuleLoadStatus::kLoaded);
  // The way round is module, text, messages, module. The final comparison is byte for byte, so the
  // dump must lose nothing, not even empty lines within a message.
  MessageSourceWrite dumped = WriteMessageSource(MessagesFromModule(loaded.module));
  ASSERT_TRUE(dumped.ok()) << dumped.error;
  MessageSourceParse reparsed = ParseMessageSource(dumped.text, "dump.txt");
  ASSERT_TRUE(reparsed.messages) << reparsed.error;
  ModuleBuildResult rebuilt = BuildLanguageModule(*reparsed.messages);
  ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
  EXPECT_EQ(rebuilt.bytes, shipped);
}

TEST(ErrorIndex, EveryExplanationOfTheSourceReadsBack) {
  std::filesystem::path sourcePath = kSourceDir / "data/listerrs.txt";
  ErrorSourceParse parsed = ParseErrorSource(ReadFileText(sourcePath), sourcePath.string());
  ASSERT_TRUE(parsed.ok()) << parsed.error;
  ASSERT_FALSE(parsed.explanations.empty());
  std::vector<std::uint8_t> file = Bytes(ReadFileText(kDataDir / "listerrs.idx"));
  int highest = 0;
  for (const ErrorExplanation& e : parsed.explanations) highest = std::max(highest, e.code);
  // The file reaches up to the highest code, not the number of explanations: a highest code of 12
  // would need 13 records, as code 0 has one too.
  EXPECT_EQ(file.size(), static_cast<std::size_t>(highest + 1) * kErrorRecordSize);
  for (const ErrorExplanation& e : parsed.explanations) {
    EXPECT_EQ(ReadErrorExplanation(file, e.code), e.text) << "code " << e.code;
  }
  // The report's usual case: code 116 is shown as 2116.
  std::string record116(file.begin() + ErrorRecordOffset(116), file.begin() + ErrorRecordOffset(117));
  EXPECT_EQ(record116.substr(0, 5), "2116 ");
  EXPECT_EQ(record116.substr(75), "\r\n");
  // An absent record is turned into an empty text, so this one check fails for both.
  EXPECT_FALSE(ReadErrorExplanation(file, 116).value_or("").empty());
}

}  // namespace
}  // namespace qm
