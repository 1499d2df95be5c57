/*
 * Runs the parsers for statement arguments over tables of texts: option lists, "@xy(...)"
 * positions, colour pairs and small numbers. The list and position parsers return a result with an
 * error code, where 0 means success, while the other two return 0 when the text does not fit. The
 * list and number parsers also take an expander, and its tests record the text it was handed.
 */
#include "script/argument_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qm {
namespace {

using Words = std::vector<std::string>;

struct OptionCase {
  const char* text;
  Words words;
  // The words are compared even when an error is expected, so a failed parse must return an empty
  // list, not the words found before the fault.
  int errorCode;
};

TEST(ParseOptionList, Table) {
  const OptionCase cases[] = {
      {"a b \"c d\" (e f) g", {"a", "b", "c d", "(e f)", "g"}, 0},
      {"\"abc\"def", {"abc", "def"}, 0},
      {"NoThermometer   ShowJustOne", {"NoThermometer", "ShowJustOne"}, 0},
      {"a\t \tb", {"a", "b"}, 0},
      {"MaxXY(10, 20) Title", {"MaxXY(10, 20)", "Title"}, 0},
      {"\" padded \"", {" padded "}, 0},
      {"\"\" x", {"", "x"}, 0},
      {"a \"b", {}, 15},
      {"\"never closed", {}, 15},
      {"a b)", {}, 244},
      {"(a b", {}, 244},
      {"\"x\" (", {}, 244},
      // A second "(" inside parentheses ends them and the word after it.
      {"(a(b c", {"(a(", "b", "c"}, 0},
      // Inside quotes parentheses are text.
      {"\"Smile :)\" \"Step (1\"", {"Smile :)", "Step (1"}, 0},
      // A word that merely contains quotes keeps them.
      {"say\"hi\"", {"say\"hi\""}, 0},
      {"", {}, 0},
  };
  for (const OptionCase& c : cases) {
    SCOPED_TRACE(c.text);
    const OptionListResult result = ParseOptionList(c.text, true, false);
    EXPECT_EQ(result.errorCode, c.errorCode);
    EXPECT_EQ(result.words, c.words);
  }
}

TEST(ParseOptionList, NoArgumentGivesAnEmptyListUnlessForced) {
  EXPECT_TRUE(ParseOptionList("a b", false, false).words.empty());
  EXPECT_EQ(ParseOptionList("a b", false, true).words, (Words{"a", "b"}));
  // Forced on an unbalanced text, the error is still found.
  EXPECT_EQ(ParseOptionList("\"a", false, true).errorCode, 15);
  // Without an argument and without force the text is not parsed, so the open quote goes
  // unnoticed.
  EXPECT_EQ(ParseOptionList("\"a", false, false).errorCode, 0);
}

TEST(ParseOptionList, ExpandsTheTextAsOneSegment) {
  std::vector<std::string> seen;
  const SegmentExpander expand = [&](std::string_view text) {
    seen.emplace_back(text);
    return std::string("\"C:\\MY APP\" NoThermometer|x");
  };
  const OptionListResult result = ParseOptionList("[Dir] NoThermometer|x", true, false, expand);
  // The expander is called once with the whole text, and the quotes it returns are parsed
  // afterwards: the blank in "MY APP" does not split the word.
  EXPECT_EQ(seen, (std::vector<std::string>{"[Dir] NoThermometer|x"}));
  EXPECT_EQ(result.words, (Words{"C:\\MY APP", "NoThermometer|x"}));
}

struct PositionCase {
  const char* text;
  // Turns on the words CENTER and WHERENOW; with it off they give error 13 like other bad
  // coordinates.
  bool wordsEnabled;
  int x;
  int y;
  int errorCode;
};

TEST(ParsePosition, Table) {
  const PositionCase cases[] = {
      {"@xy(10,5)", false, 10, 5, 0},
      {"@XY( 1 , 25 ) rest", false, 1, 25, 0},
      {"@xy(80,1)", false, 80, 1, 0},
      {"@xy(CENTER,5)", true, kPositionCentre, 5, 0},
      {"@xy( center ,5)", true, kPositionCentre, 5, 0},
      {"@xy(WHERENOW,WHERENOW)", true, kPositionWhereNow, kPositionWhereNow, 0},
      {"@xy(5,CENTER)", true, 5, kPositionCentre, 0},
      {"@xy(CENTER,5)", false, 0, 0, 13},
      {"@xy(WHERENOW,3)", false, 0, 0, 13},
      {"@xy(CENTERED,5)", true, 0, 0, 13},
      {"@xy(81,5)", false, 0, 0, 13},
      {"@xy(0,5)", false, 0, 0, 13},
      {"@xy(5,26)", false, 0, 0, 13},
      {"@xy(5,0)", false, 0, 0, 13},
      {"@xy(5 6)", false, 0, 0, 13},
      {"@xy(5,6", false, 0, 0, 13},
      {"@xy(,6)", false, 0, 0, 13},
      {"@xy(123,6)", false, 0, 0, 13},
      {"@xy(1x,6)", false, 0, 0, 13},
      {"@xy(5,6,7)", false, 0, 0, 13},
      {"@xy(5),6)", false, 0, 0, 13},
      {"xy(5,6)", false, 0, 0, 116},
      {"", false, 0, 0, 116},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.text);
    const PositionResult result = ParsePosition(c.text, c.wordsEnabled);
    EXPECT_EQ(result.errorCode, c.errorCode);
    // A failed parse leaves x and y unchecked; the zeros in those table rows are only fillers.
    if (c.errorCode == 0) {
      EXPECT_EQ(result.x, c.x);
      EXPECT_EQ(result.y, c.y);
    }
  }
}

TEST(ParsePosition, LengthRunsToTheClosingParenthesis) {
  EXPECT_EQ(ParsePosition("@xy(10,5) Hello", false).length, 9u);
  EXPECT_EQ(ParsePosition("@xy( 1 , 25 )", false).length, 13u);
}

// The result is the length of the match at the very start, or 0. "WHITEONBLUE rest" gives 11, but
// a leading blank or letters straight after the pair give 0.
TEST(ColourPairLength, Table) {
  const std::pair<const char*, std::size_t> cases[] = {
      {"WhiteOnBlue", 11},
      {"WHITEONBLUE rest", 11},
      {"LightMagentaOnDarkGray", 22},
      {"BlackOnWhite", 12},
      {"WhiteBlue", 0},
      {"WhiteOnBlueish", 0},
      {"WhiteOn", 0},
      {"PinkOnBlue", 0},
      {" WhiteOnBlue", 0},
      {"", 0},
  };
  for (auto [text, length] : cases) EXPECT_EQ(ColourPairLength(text), length) << text;
}

// A result of 0 covers both the text "0" and a rejected one, so a caller cannot tell them apart.
// The first word must be digits only and at most 32759.
TEST(ParseSmallNumber, Table) {
  const std::pair<const char*, int> cases[] = {
      {"32759", 32759}, {"32760", 0}, {"12a", 0}, {"0", 0},    {"7 more words", 7}, {"", 0},
      {"3276", 3276},   {"32769", 0}, {"99999", 0}, {"00012", 12}, {"-5", 0},       {"+5", 0},
  };
  for (auto [text, value] : cases) EXPECT_EQ(ParseSmallNumber(text), value) << text;
}

TEST(ParseSmallNumber, ExpandsTheFirstWord) {
  std::string seen;
  const SegmentExpander expand = [&](std::string_view word) {
    seen = word;
    return std::string("250");
  };
  EXPECT_EQ(ParseSmallNumber("[Number1] tail", expand), 250);
  // Only the first word reaches the expander, and the number is then read from what it returns.
  EXPECT_EQ(seen, "[Number1]");
}

TEST(ColourNames, InColourValueOrder) {
  EXPECT_EQ(kColourNames[0], "BLACK");
  EXPECT_EQ(kColourNames[7], "LIGHTGRAY");
  EXPECT_EQ(kColourNames[13], "LIGHTMAGENTA");
  EXPECT_EQ(kColourNames[15], "WHITE");
}

}  // namespace
}  // namespace qm
