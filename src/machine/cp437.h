// Code page 437, the character set of the PC text screen and of every text the
// installer handles, against Unicode and UTF-8. Pure code: the maker tools use
// it to turn UTF-8 sources into code page 437, the presenters to show cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

// The glyph the text screen shows for a character code: 01h-1Fh are the
// text-mode symbols (U+263A ... U+25BC), 7Fh is U+2302, 00h shows as a blank
// (U+0020), FFh is the no-break space U+00A0.
char32_t Cp437Glyph(std::uint8_t code);

// The code page 437 byte for a Unicode code point: every glyph of the table
// (00h-FFh), the C0 controls U+0000-U+001F and U+007F as the same bytes (line
// ends and tabs in text sources), and a few look-alike code points (Greek beta
// for the sharp s, micro sign, ohm sign ...). Empty when code page 437 has no
// such character.
std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint);

// How code page 437 text is turned into UTF-8.
enum class Cp437Controls {
  kGlyphs,  // every byte as its screen glyph (screen dumps)
  kKept,    // 00h-1Fh and 7Fh stay control characters (text files), the rest as glyphs
};

// Appends the UTF-8 form of a code point (replacement character for surrogates
// and values above U+10FFFF).
void AppendUtf8(std::string& out, char32_t codePoint);

std::string Cp437ToUtf8(std::string_view cp437, Cp437Controls controls = Cp437Controls::kGlyphs);

// One code point read from UTF-8.
struct Utf8Char {
  char32_t codePoint = 0;
  std::size_t length = 0;  // bytes used; at least 1 even when invalid, so a reader always moves on
  bool valid = false;      // false: malformed, overlong, surrogate or above U+10FFFF
};
Utf8Char DecodeUtf8(std::string_view text, std::size_t offset);

enum class Utf8ToCp437Error { kNone, kInvalidUtf8, kNotInCodePage };

struct Utf8ToCp437Result {
  std::string text;              // the code page 437 bytes (complete only when error is kNone)
  Utf8ToCp437Error error = Utf8ToCp437Error::kNone;
  std::size_t errorOffset = 0;   // byte offset of the offending character in the input
  char32_t errorCodePoint = 0;   // the character code page 437 lacks (kNotInCodePage)

  bool ok() const { return error == Utf8ToCp437Error::kNone; }
  // "character U+20AC (€) at byte 12 is not in code page 437" and the like.
  std::string Describe() const;
};
Utf8ToCp437Result Utf8ToCp437(std::string_view utf8);

}  // namespace qm
