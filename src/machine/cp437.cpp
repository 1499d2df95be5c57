/*
 * Converts between code page 437 bytes, Unicode code points and UTF-8. One glyph table serves the
 * direction to Unicode; a second table, derived from it at compile time and sorted by code point,
 * serves the way back by binary search. Cp437ToUtf8 passes each byte through the glyph table and
 * AppendUtf8, while Utf8ToCp437 repeats DecodeUtf8 and UnicodeToCp437 until the input ends or a
 * character fails. The tables are constant, so the functions share no changing state.
 */
#include "machine/cp437.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <utility>

namespace qm {
namespace {

// The screen glyph of every code; 00h is listed as U+0000 and shown as a blank.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,
    0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027,  // 20
    0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,  // 30
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F,
    0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,  // 40
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F,
    0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057,  // 50
    0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,  // 60
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,  // 70
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302,
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Look-alikes that text sources often hold instead of the glyph itself.
constexpr std::pair<char32_t, std::uint8_t> kAlternatives[] = {
    {0x03B2, 0xE1},  // Greek beta for the sharp s
    {0x03BC, 0xE6},  // Greek mu for the micro sign
    {0x2126, 0xEA},  // ohm sign
    {0x2211, 0xE4},  // n-ary sum
    {0x03D5, 0xED},  // phi symbol
    {0x2205, 0xED},  // empty set
    {0x2208, 0xEE},  // element of
    {0x220A, 0xEE},  // small element of
};

// One pair for the lookup from Unicode. Several code points may carry the same code, as U+00B5 and
// U+03BC both give E6h.
struct Reverse {
  char32_t codePoint;
  std::uint8_t code;
};
// Codes 01h-1Fh and 7Fh-FFh, then the look-alikes.
constexpr std::size_t kReverseSize = 0x1F + 0x81 + std::size(kAlternatives);

// Every glyph that is not a plain control or printable ASCII code, sorted for lookup.
constexpr std::array<Reverse, kReverseSize> MakeReverse() {
  // The 31 codes 01h-1Fh, the 129 codes 7Fh-FFh and the 8 look-alikes fill the 168 entries
  // exactly. A new look-alike enlarges the table by itself, because kReverseSize is computed from
  // the list.
  std::array<Reverse, kReverseSize> table{};
  std::size_t n = 0;
  for (int code = 0; code < 256; ++code) {
    if (code >= 0x20 && code <= 0x7E) continue;  // the same code point; handled directly
    if (code == 0) continue;                     // U+0000 is a control
    table[n++] = {kGlyphs[static_cast<std::size_t>(code)], static_cast<std::uint8_t>(code)};
  }
  for (const auto& [codePoint, code] : kAlternatives) table[n++] = {codePoint, code};
  // The binary search in UnicodeToCp437 depends on this order, since codes do not follow code
  // points: FFh is U+00A0 and comes first.
  std::sort(table.begin(), table.end(), [](Reverse a, Reverse b) { return a.codePoint < b.codePoint; });
  return table;
}
constexpr auto kReverse = MakeReverse();
static_assert(std::is_sorted(kReverse.begin(), kReverse.end(),
                             [](Reverse a, Reverse b) { return a.codePoint < b.codePoint; }) &&
                  kReverse.front().codePoint == 0x00A0,  // no unfilled entry sorted to the front
              "every reverse entry is filled");

}  // namespace

// Zero is singled out because the table holds U+0000 there, which would put a NUL into the
// converted text.
char32_t Cp437Glyph(std::uint8_t code) { return code == 0 ? U' ' : kGlyphs[code]; }

std::optional<std::uint8_t> UnicodeToCp437(char32_t codePoint) {
  // These values bypass the table, so U+007F and the glyph U+2302 both give 7Fh, and U+000A and
  // the glyph U+25D9 both give 0Ah.
  if (codePoint <= 0x7F) return static_cast<std::uint8_t>(codePoint);  // ASCII and the C0 controls, DEL
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), codePoint,
                             [](Reverse entry, char32_t value) { return entry.codePoint < value; });
  // lower_bound stops at the first entry not below the code point, which may be a larger one or
  // the end. U+20AC lands on the entry for U+2126 and is therefore reported as absent.
  if (it != kReverse.end() && it->codePoint == codePoint) return it->code;
  return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t codePoint) {
  // Replaced before the length is chosen, so that a bad value is written as the three bytes of
  // U+FFFD.
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    // Three bytes carry 4, 6 and 6 bits. U+2302 splits into 2h, 0Ch and 02h and is written as E2
    // 8C 82.
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::string Cp437ToUtf8(std::string_view cp437, Cp437Controls controls) {
  std::string out;
  // Only an estimate: ASCII takes one byte and a box-drawing glyph three, so the string may still
  // grow.
  out.reserve(cp437.size() * 2);
  for (char c : cp437) {
    auto code = static_cast<std::uint8_t>(c);
    bool control = code < 0x20 || code == 0x7F;
    // With kKept, 0Ah remains a line end; with kGlyphs it becomes U+25D9. Bytes from 80h up become
    // glyphs in both modes.
    if (control && controls == Cp437Controls::kKept) {
      out.push_back(c);
    } else {
      AppendUtf8(out, Cp437Glyph(code));
    }
  }
  return out;
}

Utf8Char DecodeUtf8(std::string_view text, std::size_t offset) {
  Utf8Char result;
  // At or past the end the length stays 0, so a loop that advances by length must test the offset
  // itself, as Utf8ToCp437 does.
  if (offset >= text.size()) return result;
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(offset);
  // Set before the lead byte is judged, so a byte that cannot start a character is skipped alone.
  result.length = 1;
  std::size_t length;
  char32_t codePoint;
  if (lead < 0x80) {
    result.codePoint = lead;
    result.valid = true;
    return result;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    codePoint = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    codePoint = lead & 0x07;
  } else {
    return result;  // continuation byte, overlong lead C0/C1, or F5-FF
  }
  for (std::size_t i = 1; i < length; ++i) {
    // In E2 82 41 the third byte is no continuation byte, so the length becomes 2 and a reader
    // going on by it decodes 41h as a letter. Input that ends in mid-sequence takes the same path.
    if (offset + i >= text.size() || (byte(offset + i) & 0xC0) != 0x80) {
      result.length = i;  // resume at the byte that broke the sequence
      return result;
    }
    // Each continuation byte adds six low bits: C3 A9 starts with 3, and 3 * 64 + 29h gives
    // U+00E9.
    codePoint = (codePoint << 6) | (byte(offset + i) & 0x3F);
  }
  result.length = length;
  // The lead byte alone does not rule out overlong forms: E0 80 80 has the right shape but decodes
  // to 0. Such a sequence is rejected with its full length, and codePoint stays 0.
  bool overlong = (length == 3 && codePoint < 0x800) || (length == 4 && codePoint < 0x10000);
  bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
  if (overlong || surrogate || codePoint > 0x10FFFF) return result;
  result.codePoint = codePoint;
  result.valid = true;
  return result;
}

std::string Utf8ToCp437Result::Describe() const {
  // Room for the longest message: six hex digits, four UTF-8 bytes and an offset of twenty digits
  // stay well under 128.
  char buffer[128];
  switch (error) {
    case Utf8ToCp437Error::kNone:
      return {};
    case Utf8ToCp437Error::kInvalidUtf8:
      std::snprintf(buffer, sizeof buffer, "invalid UTF-8 at byte %zu", errorOffset);
      return buffer;
    case Utf8ToCp437Error::kNotInCodePage: {
      std::string shown;
      AppendUtf8(shown, errorCodePoint);
      std::snprintf(buffer, sizeof buffer, "character U+%04X (%s) at byte %zu is not in code page 437",
                    static_cast<unsigned>(errorCodePoint), shown.c_str(), errorOffset);
      return buffer;
    }
  }
  return {};
}

Utf8ToCp437Result Utf8ToCp437(std::string_view utf8) {
  Utf8ToCp437Result result;
  // Each accepted character uses at least one input byte and yields exactly one output byte, so
  // this is enough.
  result.text.reserve(utf8.size());
  std::size_t offset = 0;
  while (offset < utf8.size()) {
    Utf8Char c = DecodeUtf8(utf8, offset);
    // Conversion stops at the first bad character, keeping the text before it. For "a", U+00E9,
    // U+20AC the result holds 61h 82h, and the error offset is 3, counted in input bytes.
    if (!c.valid) {
      result.error = Utf8ToCp437Error::kInvalidUtf8;
      result.errorOffset = offset;
      return result;
    }
    std::optional<std::uint8_t> code = UnicodeToCp437(c.codePoint);
    if (!code) {
      result.error = Utf8ToCp437Error::kNotInCodePage;
      result.errorOffset = offset;
      result.errorCodePoint = c.codePoint;
      return result;
    }
    result.text.push_back(static_cast<char>(*code));
    offset += c.length;
  }
  return result;
}

}  // namespace qm
