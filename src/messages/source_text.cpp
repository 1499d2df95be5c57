#include "messages/source_text.h"

#include <cstdint>
#include <cstdio>

namespace qm {

namespace {

// One code point from UTF-8 at text[pos]; advances pos. Returns -1 for a
// malformed sequence (overlong forms, surrogates and values past U+10FFFF included).
long DecodeUtf8(std::string_view text, std::size_t& pos) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(pos);
  if (lead < 0x80) {
    ++pos;
    return lead;
  }
  std::size_t length = 0;
  long value = 0;
  long minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, value = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, value = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, value = lead & 0x07, minimum = 0x10000;
  } else {
    return -1;
  }
  if (pos + length > text.size()) return -1;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return -1;
    value = (value << 6) | (byte(pos + i) & 0x3F);
  }
  if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return -1;
  pos += length;
  return value;
}

std::string Describe(long codePoint) {
  char text[16];
  std::snprintf(text, sizeof text, "U+%04lX", codePoint);
  return text;
}

// Code page 437 byte of a code point, or -1. Until the full table is linked in,
// only printable ASCII converts.
int ToCp437(long codePoint) {
  if (codePoint >= 0x20 && codePoint < 0x7F) return static_cast<int>(codePoint);
  return -1;
}

}  // namespace

SourceTextConversion SourceLineToCp437(std::string_view utf8) {
  SourceTextConversion result;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    std::size_t start = pos;
    long codePoint = DecodeUtf8(utf8, pos);
    if (codePoint < 0) {
      result.error = "the text is not valid UTF-8 (at byte " + std::to_string(start + 1) + " of the line)";
      break;
    }
    if (codePoint < 0x20 || codePoint == 0x7F) {
      result.error = codePoint == '\t' ? "a tab character; write blanks instead"
                                       : "a control character (" + Describe(codePoint) + ")";
      break;
    }
    int converted = ToCp437(codePoint);
    if (converted < 0) {
      result.error = "the character " + std::string(utf8.substr(start, pos - start)) + " (" + Describe(codePoint) +
                     ") does not exist in code page 437";
      break;
    }
    result.bytes.push_back(static_cast<char>(converted));
  }
  if (!result.ok()) result.bytes.clear();
  return result;
}

std::optional<std::string> Cp437ToSourceLine(std::string_view cp437) {
  std::string out;
  for (char c : cp437) {
    auto b = static_cast<std::uint8_t>(c);
    if (b < 0x20 || b >= 0x7F) return std::nullopt;
    out.push_back(c);
  }
  return out;
}

}  // namespace qm
