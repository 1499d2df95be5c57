/*
 * Checks the text form of a message set in both directions: ParseMessageSource reads headers and
 * numbered messages from UTF-8 into code page 437 strings, and WriteMessageSource turns a set back
 * into text. Tests of valid input go through ParseOk, while a table of bad sources checks the file
 * name, line number and wording of each error. The writer tests feed their output to the parser
 * again, so the two must agree on the format.
 */
#include "messages/message_source.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace qm {
namespace {

// On a failed parse this reports the error and returns an empty set, so the caller never
// dereferences an empty optional. Callers that index into messages should check the size first.
MessageSet ParseOk(const std::string& text) {
  MessageSourceParse parsed = ParseMessageSource(text, "test.txt");
  EXPECT_TRUE(parsed.messages) << parsed.error;
  EXPECT_TRUE(parsed.error.empty());
  return parsed.messages.value_or(MessageSet{});
}

TEST(MessageSource, ReadsHeaderAndMessages) {
  // Comments and blank lines inside message 1 neither end it nor add to it; a lone bar is what
  // makes an empty line. That leaves four lines.
  MessageSet set = ParseOk(
      "# Lines starting with '#' are comments.\n"
      "language: English\n"
      "title: Quillmar Installer\n"
      "\n"
      "@0\n"
      "|first line of message 0\n"
      "@1\n"
      "|We need to examine the following file.\n"
      "|\n"
      "|%1\n"
      "# a comment inside a message\n"
      "\n"
      "|last line\n"
      "@2\n"
      "|.c Do you wish to stop installing?\n");
  EXPECT_EQ(set.language, "English");
  EXPECT_EQ(set.title, "Quillmar Installer");
  ASSERT_EQ(set.messages.size(), 3u);
  EXPECT_EQ(set.messages[0], (std::vector<std::string>{"first line of message 0"}));
  EXPECT_EQ(set.messages[1],
            (std::vector<std::string>{"We need to examine the following file.", "", "%1", "last line"}));
  EXPECT_EQ(set.messages[2], (std::vector<std::string>{".c Do you wish to stop installing?"}));
}

TEST(MessageSource, LineTextIsTakenExactly) {
  // Only the first bar is a marker. What follows is kept as it stands, including outer blanks, a
  // backslash with n as two characters, and a # or @ that would have a meaning at the start of a
  // source line.
  MessageSet set = ParseOk("@0\n|  two leading, three trailing   \n| \\n \"q\" %9 ->;; \n|#not a comment\n|@1\n");
  ASSERT_EQ(set.messages.size(), 1u);
  EXPECT_EQ(set.messages[0], (std::vector<std::string>{"  two leading, three trailing   ", " \\n \"q\" %9 ->;; ",
                                                       "#not a comment", "@1"}));
}

TEST(MessageSource, MessagesMayHaveNoLines) {
  // A number line alone creates the message, even as the last line of the source.
  MessageSet set = ParseOk("@0\n@1\n\n@2\n|x\n@3\n");
  ASSERT_EQ(set.messages.size(), 4u);
  EXPECT_TRUE(set.messages[0].empty());
  EXPECT_TRUE(set.messages[1].empty());
  EXPECT_EQ(set.messages[2].size(), 1u);
  EXPECT_TRUE(set.messages[3].empty());
}

TEST(MessageSource, HeadersAreOptionalAndMayBeEmpty) {
  // A missing header and one without a value both end up as an empty string, so the set does not
  // tell them apart.
  MessageSet set = ParseOk("title:\n@0\n|x\n");
  EXPECT_EQ(set.language, "");
  EXPECT_EQ(set.title, "");
}

TEST(MessageSource, AcceptsCrLfLineEndsAByteOrderMarkAndNoFinalLineEnd) {
  // The carriage return belongs to the line end, but the blank before it in "Yes " belongs to the
  // text and must stay.
  MessageSet set = ParseOk("\xEF\xBB\xBFlanguage: English\r\n@0\r\n|Yes \r\n|\r\n@1\r\n|No");
  EXPECT_EQ(set.language, "English");
  ASSERT_EQ(set.messages.size(), 2u);
  EXPECT_EQ(set.messages[0], (std::vector<std::string>{"Yes ", ""}));
  EXPECT_EQ(set.messages[1], (std::vector<std::string>{"No"}));
}

TEST(MessageSource, ConvertsToCodePage437) {
  // Each character becomes one byte, for example C3 A7 in UTF-8 becomes 87. Some literals are
  // split because a following letter such as "a" or "c" would be read as part of the hex escape.
  MessageSet set = ParseOk(
      "language: Fran\xC3\xA7" "ais\n"
      "@0\n|M\xC3\xB6" "chten Sie \xC3\xA4ndern? \xC3\x9F \xC3\x9C \xC3\xA9 \xC3\xB1 \xC2\xA3\n"
      "|\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 \xE2\x96\x91\n");
  EXPECT_EQ(set.language, "Fran\x87" "ais");
  ASSERT_EQ(set.messages.size(), 1u);
  EXPECT_EQ(set.messages[0][0], "M\x94" "chten Sie \x84ndern? \xE1 \x9A \x82 \xA4 \x9C");
  EXPECT_EQ(set.messages[0][1], "\xC9\xCD\xBB \xB0");  // box drawing and a shade
}

TEST(MessageSource, LineLimitCountsCodePage437Characters) {
  std::string umlauts;
  for (int i = 0; i < 255; ++i) umlauts += "\xC3\xA4";  // 510 bytes of UTF-8, 255 characters
  // Measured in UTF-8 bytes this line would be twice the limit, so the length has to be checked
  // after conversion.
  MessageSet set = ParseOk("@0\n|" + umlauts + "\n");
  EXPECT_EQ(set.messages[0][0], std::string(255, '\x84'));
}

// The line is counted from 1, and what is a fragment that must occur somewhere in the message
// after the position.
struct BadSource {
  const char* name;
  std::string text;
  int line;
  const char* what;
};

// GoogleTest finds this overload by argument type and prints the short name instead of dumping the
// whole struct when a case fails.
void PrintTo(const BadSource& c, std::ostream* os) { *os << c.name; }

class MessageSourceErrors : public ::testing::TestWithParam<BadSource> {};

TEST_P(MessageSourceErrors, NameFileAndLine) {
  const BadSource& c = GetParam();
  MessageSourceParse parsed = ParseMessageSource(c.text, "german.txt");
  EXPECT_FALSE(parsed.messages);
  // The expected start for the first case is "german.txt:6: ".
  std::string prefix = "german.txt:" + std::to_string(c.line) + ": ";
  EXPECT_EQ(parsed.error.substr(0, prefix.size()), prefix) << parsed.error;
  EXPECT_NE(parsed.error.find(c.what), std::string::npos) << parsed.error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessageSourceErrors,
    ::testing::Values(
        BadSource{"gap", "@0\n|a\n@1\n|b\n\n@3\n|d\n", 6, "the next one must be @2"},
        BadSource{"repeat", "@0\n|a\n@1\n@1\n", 4, "the next one must be @2"},
        BadSource{"first not zero", "# c\nlanguage: X\n@1\n|a\n", 3, "the first message must be @0"},
        BadSource{"no number", "@0\n@\n", 2, "message number"},
        BadSource{"letters after @", "@0\n@1a\n", 2, "message number"},
        BadSource{"huge number", "@0\n@99999999999999999999999\n", 2, "too large"},
        BadSource{"stray line in a message", "@0\n|a\nfree text\n", 3, "stray line in message 0"},
        BadSource{"indented line", "@0\n  |a\n", 2, "stray line in message 0"},
        BadSource{"header after the first message", "@0\nlanguage: English\n", 2, "stray line"},
        BadSource{"stray line before the messages", "language: English\nhello\n@0\n", 2, "stray line"},
        BadSource{"unknown header", "language: English\nauthor: me\n@0\n", 2, "unknown header \"author:\""},
        BadSource{"header given twice", "title: A\ntitle: B\n@0\n", 2, "twice"},
        BadSource{"language too long", "language: " + std::string(42, 'x') + "\n@0\n", 1, "at most 41"},
        BadSource{"title too long", "title: " + std::string(44, 'x') + "\n@0\n", 1, "at most 43"},
        BadSource{"line over 255", "@0\n|ok\n|" + std::string(256, 'x') + "\n", 3, "at most 255"},
        BadSource{"euro sign", "@0\n|a\n@1\n|5 \xE2\x82\xAC\n", 4, "U+20AC"},
        BadSource{"curly quote", "@0\n|\xE2\x80\x9Cquoted\xE2\x80\x9D\n", 2, "code page 437"},
        BadSource{"not UTF-8", "@0\n|caf\xE9\n", 2, "not valid UTF-8"},
        BadSource{"tab", "@0\n|a\tb\n", 2, "tab"},
        BadSource{"control character", "@0\n|a\x01" "b\n", 2, "control character"},
        BadSource{"line before @0", "language: English\n|orphan\n@0\n", 2, "before the first message"},
        BadSource{"empty source", "", 1, "no messages"},
        BadSource{"only comments", "# one\n# two\nlanguage: X\n", 3, "no messages"}),
    [](const ::testing::TestParamInfo<BadSource>& info) {
      std::string name;
      // Test names may hold only letters, digits and underscores, so "line over 255" becomes
      // "line_over_255". Two case names must not become equal this way. The cast is needed because
      // isalnum is undefined for negative char values.
      for (char c : std::string(info.param.name)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
      return name;
    });

TEST(MessageSource, WritesTheCanonicalForm) {
  MessageSet set;
  set.language = "Deutsch";
  set.title = "";
  set.messages = {{"Ja"}, {}, {"a", "", "\x84\x94\x81"}};
  MessageSourceWrite written = WriteMessageSource(set);
  ASSERT_TRUE(written.ok()) << written.error;
  // Both headers are written even when empty, then without a blank after the colon. A blank line
  // precedes each message, and the bytes 84 94 81 come out as UTF-8 umlauts.
  EXPECT_EQ(written.text,
            "language: Deutsch\ntitle:\n\n@0\n|Ja\n\n@1\n\n@2\n|a\n|\n|\xC3\xA4\xC3\xB6\xC3\xBC\n");
  EXPECT_EQ(ParseOk(written.text), set);
}

TEST(MessageSource, ControlCodesAreWrittenAsTheirGlyphs) {
  MessageSet set;
  // Written raw, 0A would end the source line and 01 would be refused by the parser. As the code
  // page's glyphs they survive, and reading them back gives the same four bytes.
  set.messages = {{"\x01\x0A\x7F\xFF"}};
  MessageSourceWrite written = WriteMessageSource(set);
  ASSERT_TRUE(written.ok()) << written.error;
  EXPECT_NE(written.text.find("|\xE2\x98\xBA\xE2\x97\x99\xE2\x8C\x82\xC2\xA0\n"), std::string::npos) << written.text;
  EXPECT_EQ(ParseOk(written.text), set);
}

TEST(MessageSource, ANulByteCannotBeWritten) {
  MessageSet set;
  // The explicit length is needed because construction from a plain C string would stop at the
  // NUL.
  set.messages = {{"ok"}, {"a", std::string("b\0c", 3)}};
  MessageSourceWrite written = WriteMessageSource(set);
  EXPECT_FALSE(written.ok());
  // Message 0 could have been written, but a failure returns no partial text.
  EXPECT_TRUE(written.text.empty());
  EXPECT_NE(written.error.find("message 1 line 2"), std::string::npos) << written.error;
}

}  // namespace
}  // namespace qm
