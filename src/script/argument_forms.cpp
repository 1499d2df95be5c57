/*
 * Turns the argument texts of statements into words, positions, lengths and numbers, with no state
 * kept between calls. An option list takes two passes: the first copies the text, marks the word
 * breaks and checks quotes and parentheses, the second cuts the copy at the marks. Option lists
 * and positions report failure through an error code in their result, while the colour and number
 * functions just give 0.
 */
#include "script/argument_forms.h"

#include "base/ascii_text.h"

namespace qm {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Marks a word break in the scanned copy; texts of code page 437 never hold
// a zero byte.
constexpr char kBreak = '\0';

std::string_view TrimBlanks(std::string_view word) {
  while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
  while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
  return word;
}

}  // namespace

OptionListResult ParseOptionList(std::string_view text, bool statementHasArgument, bool force,
                                 const SegmentExpander& expand) {
  OptionListResult result;
  // Leaves before the expander is called, so nothing is expanded for a statement without an
  // argument.
  if (!statementHasArgument && !force) return result;
  const std::string source = expand ? expand(text) : std::string(text);

  std::string scanned;
  scanned.reserve(source.size() + 8);
  bool inQuotes = false;
  bool inParentheses = false;
  for (std::size_t i = 0; i < source.size(); ++i) {
    const char c = source[i];
    if (c == '"') {
      scanned.push_back(c);
      // The break lets a word follow a closing quote without a blank: "a b"c gives the words a b
      // and c. It is set inside parentheses too.
      if (inQuotes) scanned.push_back(kBreak);
      inQuotes = !inQuotes;
    } else if (inQuotes) {
      scanned.push_back(c);
    } else if (c == '(') {
      scanned.push_back(c);
      if (inParentheses) scanned.push_back(kBreak);
      // A switch, not a depth: the second "(" turns it off, and a ")" after that counts as
      // unbalanced.
      inParentheses = !inParentheses;
    } else if (c == ')') {
      if (!inParentheses) {
        result.errorCode = argument_error::kUnbalancedParenthesis;
        return result;
      }
      scanned.push_back(c);
      inParentheses = false;
    } else if (IsBlankOrTab(c) && !inParentheses) {
      scanned.push_back(kBreak);
      while (i + 1 < source.size() && IsBlankOrTab(source[i + 1])) ++i;
    } else {
      scanned.push_back(c);
    }
  }
  if (inQuotes) {
    result.errorCode = argument_error::kUnbalancedQuote;
    return result;
  }
  if (inParentheses) {
    result.errorCode = argument_error::kUnbalancedParenthesis;
    return result;
  }

  // Words are gathered only after both balance checks, which keeps the list empty on an error.
  std::string_view rest = scanned;
  while (!rest.empty()) {
    const std::size_t end = rest.find(kBreak);
    std::string_view word = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (word.empty()) continue;  // consecutive breaks count as one
    // Blanks inside parentheses are kept by the scan, so a break after a quote there can leave one
    // at a word's edge: f("a" b) gives f("a" and b). Trimming before the quotes are removed keeps
    // quoted blanks, and "" stays as an empty word.
    word = TrimBlanks(word);
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"') word = word.substr(1, word.size() - 2);
    result.words.emplace_back(word);
  }
  return result;
}

namespace {

// One coordinate of a position, from its first character to its terminator.
// Returns the value or 0 when malformed.
int ParseCoordinate(std::string_view part, char terminator, bool wordsEnabled) {
  std::size_t i = 0;
  while (i < part.size() && part[i] == ' ') ++i;
  std::string_view rest = part.substr(i);
  if (wordsEnabled) {
    for (auto [word, value] : {std::pair<std::string_view, int>{"CENTER", kPositionCentre},
                               std::pair<std::string_view, int>{"WHERENOW", kPositionWhereNow}}) {
      if (StartsWithNoCase(rest, word)) {
        // The word has to end here, so CENTERED is no match and then fails below for want of a
        // digit.
        const std::string_view after = rest.substr(word.size());
        if (!after.empty() && (after.front() == terminator || after.front() == ' ')) return value;
      }
    }
  }
  int value = 0;
  std::size_t digits = 0;
  // A third digit stays unread and fails the terminator test, so "100," gives 0, which
  // ParsePosition refuses because it lies outside both ranges.
  while (digits < rest.size() && digits < 2 && IsDigit(rest[digits])) {
    value = value * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0) return 0;
  std::size_t j = digits;
  while (j < rest.size() && rest[j] == ' ') ++j;
  if (j >= rest.size() || rest[j] != terminator) return 0;
  return value;
}

}  // namespace

PositionResult ParsePosition(std::string_view text, bool positionWordsEnabled) {
  PositionResult result;
  constexpr std::string_view kPrefix = "@xy(";
  if (!StartsWithNoCase(text, kPrefix)) {
    result.errorCode = argument_error::kNotAPosition;
    return result;
  }
  const std::size_t comma = text.find(',', kPrefix.size());
  if (comma == std::string_view::npos) {
    result.errorCode = argument_error::kBadPosition;
    return result;
  }
  const std::size_t close = text.find(')', comma + 1);
  if (close == std::string_view::npos) {
    result.errorCode = argument_error::kBadPosition;
    return result;
  }
  // Each part is handed over with its terminator.
  const int x = ParseCoordinate(text.substr(kPrefix.size(), comma + 1 - kPrefix.size()), ',', positionWordsEnabled);
  // In "@xy(10,5)" the comma is at 6 and the ")" at 8, so the parts are "10," and "5)" and the
  // length is 9.
  const int y = ParseCoordinate(text.substr(comma + 1, close - comma), ')', positionWordsEnabled);
  // The negative values can come only from the position words, as ParseCoordinate reads no minus
  // sign.
  const bool xValid = (x >= 1 && x <= 80) || x == kPositionCentre || x == kPositionWhereNow;
  const bool yValid = (y >= 1 && y <= 25) || y == kPositionCentre || y == kPositionWhereNow;
  if (!xValid || !yValid) {
    result.errorCode = argument_error::kBadPosition;
    return result;
  }
  result.x = x;
  result.y = y;
  result.length = close + 1;
  return result;
}

namespace {

std::size_t ColourNameLength(std::string_view text) {
  // No colour name begins another, so the order of the table does not affect the match.
  for (std::string_view name : kColourNames) {
    if (StartsWithNoCase(text, name)) return name.size();
  }
  return 0;
}

}  // namespace

std::size_t ColourPairLength(std::string_view text) {
  const std::size_t first = ColourNameLength(text);
  if (first == 0) return 0;
  std::string_view rest = text.substr(first);
  if (!StartsWithNoCase(rest, "On")) return 0;
  rest.remove_prefix(2);
  const std::size_t second = ColourNameLength(rest);
  if (second == 0) return 0;
  rest.remove_prefix(second);
  // WhiteOnBlue gives 5 + 2 + 4 = 11, WhiteOnBlueX gives 0.
  if (!rest.empty() && rest.front() != ' ') return 0;
  return first + 2 + second;
}

int ParseSmallNumber(std::string_view text, const SegmentExpander& expand) {
  // The word is cut off before expansion, so an expanded value that holds a blank fails the digit
  // test.
  const std::string_view firstWord = text.substr(0, text.find(' '));
  const std::string word = expand ? expand(firstWord) : std::string(firstWord);
  if (word.empty()) return 0;
  int value = 0;
  for (char c : word) {
    if (!IsDigit(c)) return 0;
    // Tested before the next digit goes in: 3275 can still grow to 32759, while 3276 with one more
    // digit would pass the limit.
    if (value > 3275) return 0;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace qm
