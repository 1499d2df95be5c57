// Argument forms that many statements share: option lists, the screen
// position "@xy(x,y)", colour pairs ("WhiteOnBlue") and small numbers.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// Error codes of the argument forms (shown as 2000 + code).
namespace argument_error {
inline constexpr int kBadPosition = 13;
inline constexpr int kUnbalancedQuote = 15;
inline constexpr int kNotAPosition = 116;  // GoToXY's code for a text that is no "@xy(" form
inline constexpr int kUnbalancedParenthesis = 244;
}  // namespace argument_error

// Expands one text segment in place of the text given (variables, system
// values, text functions); the vertical bar does not split it.
using SegmentExpander = std::function<std::string(std::string_view text)>;

// The words of an option list, quotes removed, parentheses kept.
using OptionList = std::vector<std::string>;

struct OptionListResult {
  OptionList words;
  int errorCode = 0;  // 0, kUnbalancedQuote or kUnbalancedParenthesis; the words are empty then
};

// Splits text into option words. Blanks and tabs outside quotes and
// parentheses separate words; a closing quote, and a second "(" inside
// parentheses, end the word right after them; inside quotes only the quote is
// special. A word that begins and ends with a quote loses both quotes.
// Without force, a statement that has no argument 1 gives an empty list.
// With an expander the text is expanded first, as one segment.
OptionListResult ParseOptionList(std::string_view text, bool statementHasArgument, bool force,
                                 const SegmentExpander& expand = {});

// Position values besides 1..80 and 1..25.
inline constexpr int kPositionCentre = -1;    // CENTER
inline constexpr int kPositionWhereNow = -2;  // WHERENOW: the cursor position

struct PositionResult {
  int x = 0;
  int y = 0;
  int errorCode = 0;   // 0, kNotAPosition or kBadPosition
  std::size_t length = 0;  // characters of text up to and including ")"
};

// Reads "@xy(x,y)" (the prefix in any case). x is 1..80 and y 1..25, one or
// two digits each with blanks around them. With position words enabled
// (menus, dialogs and text boxes read their positions so), "CENTER" and
// "WHERENOW" give kPositionCentre and kPositionWhereNow. GoToXY always reads
// its position with the words enabled, so that it behaves the same whatever
// statements ran before it; it centres on -1 and keeps the cursor's own
// coordinate on -2.
PositionResult ParsePosition(std::string_view text, bool positionWordsEnabled);

// The 16 colour names in the order of their colour values (BLACK 0 .. WHITE 15).
inline constexpr std::array<std::string_view, 16> kColourNames = {
    "BLACK",    "BLUE",      "GREEN",      "CYAN",      "RED",      "MAGENTA",      "BROWN",  "LIGHTGRAY",
    "DARKGRAY", "LIGHTBLUE", "LIGHTGREEN", "LIGHTCYAN", "LIGHTRED", "LIGHTMAGENTA", "YELLOW", "WHITE"};

// Length of a leading colour pair "<colour>On<colour>" followed by the end of
// the text or a blank; 0 when the text does not begin with one.
std::size_t ColourPairLength(std::string_view text);

// The largest number ParseSmallNumber gives.
inline constexpr int kSmallNumberLimit = 32759;

// The first word of text, expanded when an expander is given, as a decimal
// number of at most 32759; 0 when it is no such number.
int ParseSmallNumber(std::string_view text, const SegmentExpander& expand = {});

}  // namespace qm
