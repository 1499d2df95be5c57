/*
 * Converts one line between UTF-8 and code page 437, one character at a time, stopping at the
 * first that cannot be converted. Reading a source explains the failure in a message; writing one
 * back only returns nothing. Both directions refuse control characters.
 */
#include "messages/source_text.h"

#include <cstdint>
#include <cstdio>

#include "machine/cp437.h"

namespace qm {

namespace {

std::string Describe(char32_t codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
  return text;
}

bool IsControl(char32_t codePoint) { return codePoint < 0x20 || codePoint == 0x7F; }

}  // namespace

SourceTextConversion SourceLineToCp437(std::string_view utf8) {
  SourceTextConversion result;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    Utf8Char c = DecodeUtf8(utf8, pos);
    if (!c.valid) {
      // pos counts from 0 and the message from 1, so a bad first byte is reported as byte 1.
      result.error = "the text is not valid UTF-8 (at byte " + std::to_string(pos + 1) + " of the line)";
      break;
    }
    if (IsControl(c.codePoint)) {
      result.error = c.codePoint == U'\t' ? "a tab character; write blanks instead"
                                          : "a control character (" + Describe(c.codePoint) + ")";
      break;
    }
    std::optional<std::uint8_t> converted = UnicodeToCp437(c.codePoint);
    if (!converted) {
      result.error = "the character " + std::string(utf8.substr(pos, c.length)) + " (" + Describe(c.codePoint) +
                     ") does not exist in code page 437";
      break;
    }
    result.bytes.push_back(static_cast<char>(*converted));
    pos += c.length;
  }
  // The loop may have stopped halfway through the line. Clearing the bytes keeps a caller from
  // using the converted start of a refused line.
  if (!result.ok()) result.bytes.clear();
  return result;
}

std::optional<std::string> Cp437ToSourceLine(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    auto code = static_cast<std::uint8_t>(c);
    char32_t glyph = Cp437Glyph(code);
    // Only what reads back as the same byte can be written (not 00h, which
    // the screen shows as a blank).
    if (IsControl(glyph) || UnicodeToCp437(glyph) != code) return std::nullopt;
    AppendUtf8(out, glyph);
  }
  return out;
}

}  // namespace qm
