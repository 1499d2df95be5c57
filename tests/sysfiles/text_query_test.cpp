// The text-file queries on files of a test machine, read window by window.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "machine/test_machine.h"
#include "sysfiles/text_file_query.h"

namespace qm {
namespace {

class TextQueries : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(machine_.Ok()) << machine_.Error(); }
  void Put(const std::string& bytes) { ASSERT_TRUE(machine_.WriteHostFile('C', "FILE.TXT", bytes)); }
  // Returns the query's text, and its error code through the pointer when one is given. EXPECT
  // with an early return is used because gtest's ASSERT macros need a function that returns
  // nothing.
  std::string Ask(std::vector<std::string> words, int* error = nullptr) {
    std::optional<TextQueryRequest> request = ReadTextQuery(words);
    EXPECT_TRUE(request.has_value());
    if (!request) return "<not a query>";
    const TextQueryOutcome outcome =
        RunTextQuery(machine_.Get().Files(), path_, *request, [this](std::string_view path) { failed_ = path; });
    if (error != nullptr) *error = outcome.error;
    return outcome.result;
  }

  TestMachine machine_;
  // Having no value means there is no file to ask, a different case from a path that cannot be
  // opened.
  std::optional<std::string> path_ = "C:\\FILE.TXT";
  std::string failed_;
};

const std::string kConfig =
    "REM DEVICE=C:\\DOS\\HIMEM.SYS\r\n"
    "  DEVICE=C:\\DOS\\HIMEM.SYS   \r\n"
    "FILES = 40\r\n"
    "PATH=C:\\DOS\r\n"
    "  PATH=C:\\INDENTED\r\n"
    "SET PATH=C:\\WIN\r\n"
    "SHELL=C:\\COMMAND.COM";  // the last line has no line break

TEST_F(TextQueries, AnswerThePartsExamples) {
  Put(kConfig);
  struct Case {
    std::vector<std::string> words;
    std::string result;
  };
  const Case cases[] = {
      {{"LineWith", "(DEVICE, HIMEM)"}, "  DEVICE=C:\\DOS\\HIMEM.SYS"},
      {{"LineWith", "(DEVICE, HIMEM)", "IncludeDisabled"}, "REM DEVICE=C:\\DOS\\HIMEM.SYS"},
      {{"LineNumberWith", "(device, \"himem\")"}, "2"},
      {{"LineNumberWith", "(EMM386)"}, "0"},
      {{"SettingFor", "FILES"}, "40"},
      {{"SettingFor", "SHELL"}, "C:\\COMMAND.COM"},
      {{"PathLineNumber"}, "6"},
      {{"Line", "3"}, "FILES = 40"},
      {{"Line", "7"}, "SHELL=C:\\COMMAND.COM"},
      {{"Line", "8"}, ""},
      {{"TextLineCount"}, "7"},
  };
  for (const Case& c : cases) EXPECT_EQ(Ask(c.words), c.result) << c.words[0] << " " << (c.words.size() > 1 ? c.words[1] : "");
  EXPECT_EQ(failed_, "");
}

TEST_F(TextQueries, ReadLfLinesAndOperandErrors) {
  // The empty third line counts too, which makes four lines; the final LF does not start a fifth.
  Put("PATH=C:\\DOS\nFILES=20\n\nLAST\n");
  EXPECT_EQ(Ask({"TextLineCount"}), "4");
  EXPECT_EQ(Ask({"Line", "2"}), "FILES=20");
  EXPECT_EQ(Ask({"PathLineNumber"}), "1");
  int error = 0;
  EXPECT_EQ(Ask({"LineWith", "DEVICE"}, &error), "");
  EXPECT_EQ(error, kQueryOperandError);
  EXPECT_EQ(Ask({"SettingFor"}, &error), "");
  EXPECT_EQ(error, kQueryOperandError);
  EXPECT_FALSE(ReadTextQuery({"FILES", "40"}).has_value());
}

TEST_F(TextQueries, WithoutAFileOrWhenItIsMissing) {
  path_.reset();
  EXPECT_EQ(Ask({"TextLineCount"}), "0");
  EXPECT_EQ(Ask({"Line", "1"}), "");
  // A missing file gives the same kind of answer as no file, but the callback is told the path.
  path_ = "C:\\NONE.TXT";
  EXPECT_EQ(Ask({"LineNumberWith", "(A)"}), "0");
  EXPECT_EQ(failed_, "C:\\NONE.TXT");
}

// Lines that cross the 4096-byte windows, a CR LF split between two, and a
// file far larger than a window.
TEST_F(TextQueries, ScanWindowByWindow) {
  std::string bytes;
  // These lines come to 67893 bytes, about seventeen windows.
  for (int i = 1; i <= 3000; ++i) bytes += "LINE " + std::to_string(i) + " OF THE FILE\r\n";
  bytes += "FILES=77\r\n";
  Put(bytes);
  EXPECT_EQ(Ask({"TextLineCount"}), "3001");
  EXPECT_EQ(Ask({"Line", "2999"}), "LINE 2999 OF THE FILE");
  EXPECT_EQ(Ask({"SettingFor", "FILES"}), "77");
  EXPECT_EQ(Ask({"LineNumberWith", "(LINE 1234 )"}), "1234");

  // This puts the CR at offset 4095, the last byte of the first window, and its LF at the start of
  // the second. Read as two breaks, they would spoil the count of 2.
  std::string split(4095, 'x');
  split += "\r\nSECOND\r\n";
  Put(split);
  EXPECT_EQ(Ask({"TextLineCount"}), "2");
  EXPECT_EQ(Ask({"Line", "2"}), "SECOND");
}

TEST_F(TextQueries, ALineLongerThanAWindowEndsTheScan) {
  // The run of 5000 characters has no break within a window, so the scan stops there: FILES=30 is
  // not reached, but FIRST, read before it, still counts.
  Put("FIRST\r\n" + std::string(5000, 'y') + "\r\nFILES=30\r\n");
  EXPECT_EQ(Ask({"TextLineCount"}), "1");
  EXPECT_EQ(Ask({"SettingFor", "FILES"}), "");
  EXPECT_EQ(Ask({"Line", "1"}), "FIRST");
}

}  // namespace
}  // namespace qm
