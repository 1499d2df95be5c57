/*
 * Checks the conversion between code page 437 and Unicode in both directions, and the UTF-8 coder
 * it is used with. The expected glyphs are written as UTF-8 text and read with DecodeUtf8, so a
 * decoder fault also shows up as a failure of the glyph table. Round trips over the byte values
 * then show which codes survive a conversion and which merge. The last tests feed malformed or
 * unmappable text and pin down the byte offset, the error kind and the message.
 */
#include "machine/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace qm {
namespace {

// The 256 screen glyphs, 16 to a row, written as the characters themselves.
const char* const kGlyphRows[16] = {
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼", "►◄↕‼¶§▬↨↑↓→←∟↔▲▼", " !\"#$%&'()*+,-./", "0123456789:;<=>?",
    "@ABCDEFGHIJKLMNO", "PQRSTUVWXYZ[\\]^_", "`abcdefghijklmno", "pqrstuvwxyz{|}~⌂",
    "ÇüéâäàåçêëèïîìÄÅ", "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ", "áíóúñÑªº¿⌐¬½¼¡«»", "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐",
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧", "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀", "αßΓπΣσµτΦΘΩδ∞φε∩", "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0",
};

// Steps by the length each decode reports, so it ends only if that length is at least 1 while
// bytes remain. A bad character is reported with its byte offset and the walk goes on.
std::vector<char32_t> DecodeAll(const std::string& text) {
  std::vector<char32_t> codePoints;
  for (std::size_t offset = 0; offset < text.size();) {
    Utf8Char c = DecodeUtf8(text, offset);
    EXPECT_TRUE(c.valid) << "at " << offset;
    codePoints.push_back(c.codePoint);
    offset += c.length;
  }
  return codePoints;
}

TEST(Cp437, EveryGlyphMatchesTheTable) {
  for (int row = 0; row < 16; ++row) {
    std::vector<char32_t> expected = DecodeAll(kGlyphRows[row]);
    // Counts characters, not bytes, since most glyphs outside the ASCII rows take two or three
    // bytes. It must hold before the row is indexed below.
    ASSERT_EQ(expected.size(), 16u) << "row " << row;
    for (int column = 0; column < 16; ++column) {
      // The row is the high half of the code and the column the low half: row 12, column 9 gives
      // 201, which is 0xC9, the corner ╔.
      int code = row * 16 + column;
      EXPECT_EQ(Cp437Glyph(static_cast<std::uint8_t>(code)), expected[static_cast<std::size_t>(column)])
          << "code " << std::hex << code;
    }
  }
}

TEST(Cp437, GlyphsAreDistinctExceptTheBlanks) {
  std::set<char32_t> seen;
  // Starts at 1 because code 0 shares its blank with 0x20. The 255 codes left must give 255
  // different characters; 0xFF counts as its own because it is the no-break space U+00A0.
  for (int code = 1; code < 256; ++code) seen.insert(Cp437Glyph(static_cast<std::uint8_t>(code)));
  EXPECT_EQ(seen.size(), 255u);
  EXPECT_EQ(Cp437Glyph(0x00), U' ');
  EXPECT_EQ(Cp437Glyph(0x20), U' ');
}

TEST(Cp437, EveryGlyphMapsBackToItsCode) {
  // Code 0 is left out because its glyph is the ordinary space, which can map back to one code
  // only, and that is 0x20.
  for (int code = 1; code < 256; ++code) {
    std::optional<std::uint8_t> back = UnicodeToCp437(Cp437Glyph(static_cast<std::uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << code;
    EXPECT_EQ(*back, code);
  }
}

std::string AllBytes() {
  std::string all;
  // The string begins with a NUL byte, so it must be handled by its size and never as a C string.
  for (int code = 0; code < 256; ++code) all.push_back(static_cast<char>(code));
  return all;
}

TEST(Cp437, TextWithControlsKeptRoundTripsAll256) {
  std::string all = AllBytes();
  // With the controls kept, byte 0 stays U+0000 rather than becoming a blank, which is why even
  // NUL survives this round trip.
  std::string utf8 = Cp437ToUtf8(all, Cp437Controls::kKept);
  EXPECT_EQ(utf8.substr(0, 32), all.substr(0, 32));  // the controls stay as they are
  Utf8ToCp437Result back = Utf8ToCp437(utf8);
  ASSERT_TRUE(back.ok()) << back.Describe();
  EXPECT_EQ(back.text, all);
}

TEST(Cp437, GlyphTextRoundTripsAllButNul) {
  // Drops the NUL: drawn as a glyph it is a blank and would come back as 0x20.
  std::string all = AllBytes().substr(1);
  Utf8ToCp437Result back = Utf8ToCp437(Cp437ToUtf8(all, Cp437Controls::kGlyphs));
  ASSERT_TRUE(back.ok()) << back.Describe();
  EXPECT_EQ(back.text, all);
  // No mode is given here, and 0x01 turns into ☺, so the default is to draw the control codes as
  // glyphs.
  EXPECT_EQ(Cp437ToUtf8(std::string("\x01\xC9\xCD\xBB", 4)), "☺╔═╗");
  // 0x7F counts as a control as well: it is kept here and becomes ⌂ in the glyph mode below.
  EXPECT_EQ(Cp437ToUtf8(std::string("\x0A\x7F", 2), Cp437Controls::kKept), "\n\x7F");
  EXPECT_EQ(Cp437ToUtf8(std::string("\x0A\x7F", 2), Cp437Controls::kGlyphs), "◙⌂");
}

TEST(Cp437, LookAlikesAndControls) {
  // Two letters share code 0xE1, but the code itself decodes to ß alone. Text holding β therefore
  // comes back as ß after a round trip.
  EXPECT_EQ(UnicodeToCp437(U'β'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'ß'), 0xE1);
  EXPECT_EQ(UnicodeToCp437(U'μ'), 0xE6);
  EXPECT_EQ(UnicodeToCp437(U'Ω'), 0xEA);  // ohm sign U+2126
  EXPECT_EQ(UnicodeToCp437(U'\n'), 0x0A);
  EXPECT_EQ(UnicodeToCp437(U'\0'), 0x00);
  EXPECT_EQ(UnicodeToCp437(U'\x7F'), 0x7F);
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  // The argument is a code point, not a code page byte. Byte 0x80 is the letter Ç, yet U+0080 has
  // no place in the code page.
  EXPECT_FALSE(UnicodeToCp437(0x80).has_value());  // a C1 control
  EXPECT_FALSE(UnicodeToCp437(U'😀').has_value());
}

struct EncodeCase {
  char32_t codePoint;
  const char* utf8;
};

TEST(Utf8, EncodesEveryLength) {
  // The values include the last ones of the two-byte and four-byte forms. As an example, 0x2554
  // splits into the bits 0010, 010101 and 010100, which give E2 95 94. A surrogate and a value
  // above 0x10FFFF have no encoding, so U+FFFD is written in their place.
  const EncodeCase cases[] = {
      {U'A', "A"},        {0x00E9, "\xC3\xA9"},      {0x07FF, "\xDF\xBF"},         {0x2554, "\xE2\x95\x94"},
      {0xFFFD, "\xEF\xBF\xBD"}, {0x1F600, "\xF0\x9F\x98\x80"}, {0x10FFFF, "\xF4\x8F\xBF\xBF"},
      {0xD800, "\xEF\xBF\xBD"}, {0x110000, "\xEF\xBF\xBD"},
  };
  for (const EncodeCase& c : cases) {
    std::string out;
    AppendUtf8(out, c.codePoint);
    EXPECT_EQ(out, c.utf8) << std::hex << static_cast<unsigned>(c.codePoint);
    // These two were replaced by U+FFFD, so decoding gives that character and not the value put
    // in. U+FFFD itself does make the trip.
    if (c.codePoint != 0xD800 && c.codePoint != 0x110000) {
      Utf8Char back = DecodeUtf8(out, 0);
      EXPECT_TRUE(back.valid);
      EXPECT_EQ(back.codePoint, c.codePoint);
      EXPECT_EQ(back.length, out.size());
    }
  }
}

struct BadUtf8Case {
  std::string bytes;
  std::size_t length;  // where reading resumes
};

TEST(Utf8, RejectsMalformedInput) {
  // A sequence of the right shape with a forbidden value is skipped whole, as in the 3 and 4 byte
  // cases. A broken one is skipped only as far as its bytes fit: E2 followed by "(" skips 1, so
  // the bracket is still read as a character of its own.
  const BadUtf8Case cases[] = {
      {"\x80", 1},                 // lone continuation byte
      {"\xC0\x80", 1},             // overlong lead
      {"\xE0\x80\x80", 3},         // overlong three-byte form
      {"\xED\xA0\x80", 3},         // surrogate
      {"\xF4\x90\x80\x80", 4},     // above U+10FFFF
      {"\xE2\x94", 2},             // cut short
      {"\xE2(", 1},                // broken by an ASCII byte
      {"\xFF", 1},
  };
  for (const BadUtf8Case& c : cases) {
    Utf8Char decoded = DecodeUtf8(c.bytes, 0);
    EXPECT_FALSE(decoded.valid) << c.bytes;
    EXPECT_EQ(decoded.length, c.length) << c.bytes;
  }
  // At the end of the text there is nothing to skip, so a reading loop must test for the end
  // itself and not rely on the length to move it on.
  EXPECT_EQ(DecodeUtf8("", 0).length, 0u);
}

TEST(Utf8ToCp437, ReportsTheFirstBadCharacter) {
  // The literal is split because "c" is a hex digit and would otherwise be taken into the \xAC
  // escape.
  Utf8ToCp437Result missing = Utf8ToCp437("ab\xE2\x82\xAC" "c");
  EXPECT_EQ(missing.error, Utf8ToCp437Error::kNotInCodePage);
  // Offsets count bytes of the UTF-8 input: "ab" fills bytes 0 and 1.
  EXPECT_EQ(missing.errorOffset, 2u);
  EXPECT_EQ(missing.errorCodePoint, 0x20ACu);
  EXPECT_EQ(missing.Describe(), "character U+20AC (€) at byte 2 is not in code page 437");

  // 0xC3 opens a two-byte character that never ends. That is reported as invalid UTF-8, not as a
  // character the code page lacks.
  Utf8ToCp437Result invalid = Utf8ToCp437("ok\xC3");
  EXPECT_EQ(invalid.error, Utf8ToCp437Error::kInvalidUtf8);
  EXPECT_EQ(invalid.errorOffset, 2u);
  EXPECT_EQ(invalid.Describe(), "invalid UTF-8 at byte 2");

  Utf8ToCp437Result good = Utf8ToCp437("Größe ╔═╗");
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(good.text, std::string("Gr\x94\xE1" "e \xC9\xCD\xBB"));
}

}  // namespace
}  // namespace qm
