// Small text operations the variable store, the expansion and the text
// functions share. Texts are code page 437 bytes; white space is the blank and
// the control characters 9 to 13.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/ascii_text.h"

namespace qm {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Trimmed, and every inner run of white space replaced by one blank.
std::string NormaliseWhiteSpace(std::string_view text);
// The text up to its first white-space character.
std::string_view FirstWord(std::string_view text);
// Runs of backslashes become one backslash.
std::string ReduceBackslashes(std::string_view text);
// Upper case of ASCII letters only; the same as AsciiUpperCopy.
inline std::string AsciiUpperCase(std::string_view text) { return AsciiUpperCopy(text); }
// Position of needle in text without regard to case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);
// True when text begins with word and white space follows it.
bool StartsWithWord(std::string_view text, std::string_view word);
// The leading decimal number of a text as the C library reads it (white
// space, an optional sign, digits); 0 when there is none. Wraps at 32 bits.
std::int32_t LeadingNumber(std::string_view text);
// Digits only and at least one of them.
bool AllDigits(std::string_view text);
// Only digits, white space, "+", "-", "*", "/", "(" and ")".
bool IsArithmeticText(std::string_view text);
// Holds one of "+", "-", "*", "/".
bool HasArithmeticOperator(std::string_view text);

}  // namespace qm
