// ASCII words shared by every layer: case-blind comparisons of keywords,
// option words, colour names and the like, and the blanks, white space and
// quotes around them. These words are ASCII; bytes above 127 compare as they
// stand.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace qm {

constexpr char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiUpperCopy(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = AsciiUpper(c);
  return out;
}

constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// True when text begins with prefix, compared without regard to case.
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// True when text ends with suffix, compared without regard to case.
constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// The blank and the tab: what separates the words of a statement.
constexpr bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The blank and the control characters 9 to 13 (tab, line feed, vertical
// tab, form feed, carriage return), whatever the host's locale.
constexpr bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The first position at or after at that is not a blank or a tab.
constexpr std::size_t SkipBlanksAndTabs(std::string_view text, std::size_t at) {
  while (at < text.size() && IsBlankOrTab(text[at])) ++at;
  return at;
}

// The text without leading blanks and tabs.
constexpr std::string_view SkipBlanksAndTabs(std::string_view text) { return text.substr(SkipBlanksAndTabs(text, 0)); }

// The first position at or after at that is not white space.
constexpr std::size_t SkipWhiteSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && IsWhiteSpace(text[at])) ++at;
  return at;
}

// The text without leading white space.
constexpr std::string_view SkipWhiteSpace(std::string_view text) { return text.substr(SkipWhiteSpace(text, 0)); }

// Leading and trailing blanks and tabs removed.
constexpr std::string_view TrimBlanksAndTabs(std::string_view text) {
  text = SkipBlanksAndTabs(text);
  while (!text.empty() && IsBlankOrTab(text.back())) text.remove_suffix(1);
  return text;
}

// Leading and trailing white space removed.
constexpr std::string_view TrimWhiteSpace(std::string_view text) {
  text = SkipWhiteSpace(text);
  while (!text.empty() && IsWhiteSpace(text.back())) text.remove_suffix(1);
  return text;
}

// One pair of enclosing double quotes removed (a text of at least two
// characters that begins and ends with a quote).
constexpr std::string_view WithoutEnclosingQuotes(std::string_view text) {
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') return text.substr(1, text.size() - 2);
  return text;
}

// The text trimmed of blanks and tabs, then without its enclosing quotes.
constexpr std::string_view WithoutQuotes(std::string_view text) { return WithoutEnclosingQuotes(TrimBlanksAndTabs(text)); }

// The "]" that closes the "[" at open, counting nested brackets; npos when
// the text ends first.
constexpr std::size_t MatchingBracket(std::string_view text, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']' && --depth == 0) return i;
  }
  return std::string_view::npos;
}

}  // namespace qm
