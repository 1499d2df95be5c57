/*
 * Checks the error index from both sides: source lines are parsed into explanations, these are
 * written as records of 77 bytes, and single records are read back by code. A record's place
 * follows from its code alone, so gaps between codes have to be filled with blank records. Two
 * tables cover the edges: one feeds hand-made records to the reader, the other feeds faulty source
 * lines to the parser and expects a file name and line number in the error.
 */
#include "messages/error_index_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "messages_test_support.h"

namespace qm {
namespace {

using testing::Bytes;

// Reports a parse error but still returns, so the checks in the calling test run on whatever list
// came back.
std::vector<ErrorExplanation> ParseOk(const std::string& text) {
  ErrorSourceParse parsed = ParseErrorSource(text, "listerrs.txt");
  EXPECT_TRUE(parsed.ok()) << parsed.error;
  return parsed.explanations;
}

TEST(ErrorIndexFile, RecordLayout) {
  std::string record = FormatErrorRecord(116, "The statement has no argument.");
  ASSERT_EQ(record.size(), 77u);
  EXPECT_EQ(record.substr(0, 5), "2116 ");
  EXPECT_EQ(record.substr(5, 30), "The statement has no argument.");
  // The text has 30 characters, so 40 blanks fill the field of 70 and the line end always starts
  // at 75.
  EXPECT_EQ(record.substr(35, 40), std::string(40, ' '));
  EXPECT_EQ(record.substr(75), "\r\n");
}

TEST(ErrorIndexFile, PrefixShowsTheNumberTheUserSees) {
  // Low codes are shown with 2000 added, as 116 becomes 2116, while codes such as 2231 already
  // have their shown form and stay as they are.
  EXPECT_EQ(ShownErrorNumber(0), 2000);
  EXPECT_EQ(ShownErrorNumber(116), 2116);
  EXPECT_EQ(ShownErrorNumber(1999), 3999);
  EXPECT_EQ(ShownErrorNumber(2231), 2231);
  EXPECT_EQ(FormatErrorRecord(2, "x").substr(0, 5), "2002 ");
  EXPECT_EQ(FormatErrorRecord(2242, "x").substr(0, 5), "2242 ");
  EXPECT_EQ(FormatErrorRecord(9999, "x").substr(0, 5), "9999 ");
}

TEST(ErrorIndexFile, SeventyCharactersFillTheRecordExactly) {
  std::string text(70, 'e');
  std::string record = FormatErrorRecord(5, text);
  ASSERT_EQ(record.size(), 77u);
  EXPECT_EQ(record.substr(5, 70), text);
  EXPECT_EQ(record.substr(75), "\r\n");
}

TEST(ErrorIndexFile, RecordNStandsAtNTimes77WithBlankRecordsBetween) {
  std::vector<ErrorExplanation> explanations = ParseOk("12 Twelve.\n3 Three.\n");
  std::string file = BuildErrorIndex(explanations);
  // The highest code is 12, so there are 13 records, and record 12 starts at 12 * 77 = 924. The
  // order in the source does not matter.
  ASSERT_EQ(file.size(), 13u * 77u);
  EXPECT_EQ(ErrorRecordOffset(12), 924u);
  EXPECT_EQ(file.substr(ErrorRecordOffset(12), 77), FormatErrorRecord(12, "Twelve."));
  EXPECT_EQ(file.substr(ErrorRecordOffset(3), 77), FormatErrorRecord(3, "Three."));
  for (int code : {0, 1, 2, 4, 11}) {
    std::string record = file.substr(ErrorRecordOffset(code), 77);
    EXPECT_EQ(record, FormatErrorRecord(code, "")) << code;
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "%4d ", 2000 + code);
    EXPECT_EQ(record.substr(0, 5), prefix);
    EXPECT_EQ(record.substr(5, 70), std::string(70, ' ')) << code;
    EXPECT_EQ(record.substr(75), "\r\n") << code;
  }
  std::vector<std::uint8_t> bytes = Bytes(file);
  EXPECT_EQ(ReadErrorExplanation(bytes, 12), "Twelve.");
  EXPECT_EQ(ReadErrorExplanation(bytes, 3), "Three.");
  // A gap and a missing record differ: code 4 has a blank record and gives an empty text, whereas
  // code 13 lies past the end and gives no value.
  EXPECT_EQ(ReadErrorExplanation(bytes, 4), "");
  EXPECT_EQ(ReadErrorExplanation(bytes, 13), std::nullopt);
}

TEST(ErrorIndexFile, OffsetsAreComputedIn32Bits) {
  EXPECT_EQ(ErrorRecordOffset(0), 0u);
  // Already past what 16 bits can hold: 999 * 77 = 76923 would wrap around to 11387 and point into
  // another record.
  EXPECT_EQ(ErrorRecordOffset(999), 76923u);
  EXPECT_EQ(ErrorRecordOffset(9999), 769923u);
}

struct RecordCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// gtest finds this function by the type of its argument and prints the row's name instead of the
// raw object.
void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class ErrorRecordReader : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ErrorRecordReader, FollowsTheInstallersRules) {
  const RecordCase& c = GetParam();
  EXPECT_EQ(ExplanationFromRecord(Bytes(c.bytes)), c.expected);
}

std::string Padded(std::string text) {
  // Fills up to 75 characters and adds the line end, for 77 in all. A longer text would be cut
  // without notice, so the row that needs a full record builds its bytes itself.
  text.resize(75, ' ');
  return text + "\r\n";
}

// The reader skips five characters, stops at the first CR or NUL, and then drops white space at
// the end. Without a CR it stops after 76 bytes: five of prefix, 70 times "a" and the "b", so the
// "c" is left out. The row with a NUL gives its length, 17, because the literal would otherwise
// end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Table, ErrorRecordReader,
    ::testing::Values(
        RecordCase{"normal", Padded("2116 The statement has no argument."), "The statement has no argument."},
        RecordCase{"cr inside", Padded("2116 first part\rsecond part"), "first part"},
        RecordCase{"cr inside after blanks", Padded("2116 first part   \r second"), "first part"},
        RecordCase{"nul inside", Padded(std::string("2116 before\0after", 17)), "before"},
        RecordCase{"trailing blanks and tabs", Padded("2116 text \t\t "), "text"},
        RecordCase{"trailing control white space", Padded("2116 text\x0b\x0c"), "text"},
        RecordCase{"inner blanks kept", Padded("2116  two  blanks  "), " two  blanks"},
        RecordCase{"blank record", Padded("2116 "), ""},
        RecordCase{"prefix only, no blank", Padded("2116"), ""},
        RecordCase{"prefix shorter than five", "21\r\n", ""},
        RecordCase{"six characters", Padded("2116 x"), "x"},
        RecordCase{"no cr in 76 bytes: 76th byte kept, 77th not",
                   "2116 " + std::string(70, 'a') + "bc\r\n", std::string(70, 'a') + "b"},
        RecordCase{"cut record at the end of the file", "2116 short", "short"},
        RecordCase{"next record not reached", Padded("2116 one") + Padded("2117 two"), "one"},
        RecordCase{"empty", "", ""}),
    [](const ::testing::TestParamInfo<RecordCase>& info) {
      std::string name;
      // gtest allows only letters, digits and underscores in these names, so "cr inside" becomes
      // "cr_inside"; two rows must not end up alike. The cast is needed because isalnum is
      // undefined for negative char values.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ErrorIndexFile, AbsentRecordsAndNegativeCodesGiveNothing) {
  std::vector<std::uint8_t> file = Bytes(BuildErrorIndex(ParseOk("2 two\n")));
  ASSERT_EQ(file.size(), 3u * 77u);
  EXPECT_EQ(ReadErrorExplanation(file, 2), "two");
  EXPECT_EQ(ReadErrorExplanation(file, 3), std::nullopt);
  EXPECT_EQ(ReadErrorExplanation(file, 500), std::nullopt);
  EXPECT_EQ(ReadErrorExplanation(file, -1), std::nullopt);
  EXPECT_EQ(ReadErrorExplanation({}, 0), std::nullopt);
  // Leaves 77 - 60 = 17 bytes of the last record, enough for the prefix and "two", so a cut record
  // can still be read.
  std::vector<std::uint8_t> cut(file.begin(), file.end() - 60);  // the last record cut short
  EXPECT_EQ(ReadErrorExplanation(cut, 2), "two");
}

TEST(ErrorIndexFile, SourceInAnyOrderWithCommentsBlanksAndCrLf) {
  std::vector<ErrorExplanation> parsed = ParseOk(
      "\xEF\xBB\xBF# code  explanation\r\n"
      "116 The statement has no argument, or an argument is too long.\r\n"
      "\r\n"
      "   \r\n"
      "2231\tThe language module file is not a language module.  \r\n"
      "5   A drive letter was expected.\r\n"
      "  7 Leading blanks are fine.\r\n"
      "0 Zero: " "\xC3\xA4\r\n");
  std::vector<ErrorExplanation> expected = {
      {116, "The statement has no argument, or an argument is too long.", 2},
      {2231, "The language module file is not a language module.", 5},
      {5, "A drive letter was expected.", 6},
      {7, "Leading blanks are fine.", 7},
      {0, "Zero: \x84", 8},
  };
  EXPECT_EQ(parsed, expected);
  std::vector<std::uint8_t> file = Bytes(BuildErrorIndex(parsed));
  // Five explanations still make 2232 records, as the highest code is 2231.
  EXPECT_EQ(file.size(), 2232u * 77u);
  for (const ErrorExplanation& e : expected) EXPECT_EQ(ReadErrorExplanation(file, e.code), e.text) << e.code;
}

struct BadErrorSource {
  const char* name;
  std::string text;
  int line;
  const char* what;
};

void PrintTo(const BadErrorSource& c, std::ostream* os) { *os << c.name; }

class ErrorSourceErrors : public ::testing::TestWithParam<BadErrorSource> {};

TEST_P(ErrorSourceErrors, NameFileAndLine) {
  const BadErrorSource& c = GetParam();
  ErrorSourceParse parsed = ParseErrorSource(c.text, "listerrs.txt");
  EXPECT_FALSE(parsed.ok());
  // One bad line discards the whole result, including good lines before it such as "5 ok".
  EXPECT_TRUE(parsed.explanations.empty());
  std::string prefix = "listerrs.txt:" + std::to_string(c.line) + ": ";
  EXPECT_EQ(parsed.error.substr(0, prefix.size()), prefix) << parsed.error;
  EXPECT_NE(parsed.error.find(c.what), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ErrorSourceErrors,
    ::testing::Values(
        BadErrorSource{"no code", "5 ok\nThe text alone.\n", 2, "must start with an error code"},
        BadErrorSource{"negative code", "-5 minus\n", 1, "must start with an error code"},
        BadErrorSource{"letters after code", "5 ok\n12a text\n", 2, "followed by a blank"},
        BadErrorSource{"code without text", "5 ok\n6\n", 2, "no explanation"},
        BadErrorSource{"code with blanks only", "5 ok\n6    \n", 2, "no explanation"},
        BadErrorSource{"code too large", "10000 too large\n", 1, "too large"},
        BadErrorSource{"code overflow", "99999999999999999999 x\n", 1, "too large"},
        BadErrorSource{"twice", "5 one\n# c\n5 two\n", 3, "first on line 1"},
        BadErrorSource{"text over 70", "5 " + std::string(71, 'x') + "\n", 1, "at most 70"},
        BadErrorSource{"euro sign", "5 costs \xE2\x82\xAC" "5\n", 1, "code page 437"},
        BadErrorSource{"not UTF-8", "5 caf\xE9\n", 1, "UTF-8"}),
    [](const ::testing::TestParamInfo<BadErrorSource>& info) {
      std::string name;
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(ErrorIndexFile, SeventyCharactersAfterConversionAreAccepted) {
  std::string umlauts;
  // Each character takes two bytes in UTF-8 but one in code page 437, so 140 bytes become 70. The
  // limit of 70 must be applied after the conversion, or this line would be refused.
  for (int i = 0; i < 70; ++i) umlauts += "\xC3\xBC";
  std::vector<ErrorExplanation> parsed = ParseOk("9 " + umlauts + "\n");
  ASSERT_EQ(parsed.size(), 1u);
  EXPECT_EQ(parsed[0].text, std::string(70, '\x81'));
}

}  // namespace
}  // namespace qm
