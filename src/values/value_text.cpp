/*
 * Scans and compares short texts in single passes, without shared state. Functions that return a
 * string_view point into the caller's text, which must outlive the result; those that return a
 * string build a new one.
 */
#include "values/value_text.h"

#include "base/ascii_text.h"

namespace qm {

std::string NormaliseWhiteSpace(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  bool pendingBlank = false;
  for (char c : TrimWhiteSpace(text)) {
    if (IsWhiteSpace(c)) {
      pendingBlank = true;
      continue;
    }
    // The blank is written only when another character follows, so a run of blanks and tabs
    // between "a" and "b" gives "a b".
    if (pendingBlank) out.push_back(' ');
    pendingBlank = false;
    out.push_back(c);
  }
  return out;
}

// Leading white space gives an empty word, so callers skip it first.
std::string_view FirstWord(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && !IsWhiteSpace(text[i])) ++i;
  return text.substr(0, i);
}

std::string ReduceBackslashes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    // Compares with what was already written, so a run of any length, also at the start, leaves
    // one backslash.
    if (c == '\\' && !out.empty() && out.back() == '\\') continue;
    out.push_back(c);
  }
  return out;
}

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.size() > text.size()) return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    if (EqualsNoCase(text.substr(i, needle.size()), needle)) return i;
  }
  return std::string_view::npos;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  // The strict comparison guarantees a character after the word: "FROM" at the very end of a text
  // does not count.
  return text.size() > word.size() && StartsWithNoCase(text, word) && IsWhiteSpace(text[word.size()]);
}

std::int32_t LeadingNumber(std::string_view text) {
  text = SkipWhiteSpace(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::uint32_t value = 0;
  for (char c : text) {
    if (!IsDigit(c)) break;
    // Unsigned arithmetic makes the overflow wrap in a defined way: 4294967297 gives 1.
    value = value * 10u + static_cast<std::uint32_t>(c - '0');
  }
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (!IsDigit(c)) return false;
  }
  return true;
}

// An empty text passes, unlike in AllDigits; EvaluateNumberValue then goes on to expansion without
// a query.
bool IsArithmeticText(std::string_view text) {
  for (char c : text) {
    const bool allowed =
        IsDigit(c) || IsWhiteSpace(c) || c == '+' || c == '-' || c == '*' || c == '/' || c == '(' || c == ')';
    if (!allowed) return false;
  }
  return true;
}

// Parentheses alone do not count, but a sign does, so "-5" holds an operator.
bool HasArithmeticOperator(std::string_view text) { return text.find_first_of("+-*/") != std::string_view::npos; }

}  // namespace qm
