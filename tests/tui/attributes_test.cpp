/*
 * Checks the conversion between colour texts and 16-bit attribute words, whose high byte holds the
 * background in its upper four bits and the foreground in its lower four. Single names go through
 * ColourFromName and ColourName, pairs such as WHITEONBLUE through AttributeFromText, and
 * AttributeForName adds the names that answer from DisplaySettings. The display kind decides how a
 * text is read: colour keeps all 16 backgrounds, CGA drops their bright bit and monochrome ignores
 * the text.
 */
#include "tui/attributes.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

constexpr DisplayKind kColour{};
// The initialisers are positional, monochrome first and cga second, so reordering the fields of
// DisplayKind would swap these two kinds.
constexpr DisplayKind kCga{false, true};
constexpr DisplayKind kMono{true, false};

struct NamedColour {
  const char* name;
  int value;
};

// Values 8 to 15 have the intensity bit set, which CGA removes from backgrounds: LIGHTRED 12
// becomes 4, RED.
constexpr NamedColour kColours[] = {
    {"BLACK", 0},     {"BLUE", 1},       {"GREEN", 2},       {"CYAN", 3},       {"RED", 4},       {"MAGENTA", 5},
    {"BROWN", 6},     {"LIGHTGRAY", 7},  {"DARKGRAY", 8},    {"LIGHTBLUE", 9},  {"LIGHTGREEN", 10},
    {"LIGHTCYAN", 11}, {"LIGHTRED", 12}, {"LIGHTMAGENTA", 13}, {"YELLOW", 14},  {"WHITE", 15}};

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

TEST(ColourNames, EveryNameHasItsValueInAnyCase) {
  for (const NamedColour& colour : kColours) {
    SCOPED_TRACE(colour.name);
    EXPECT_EQ(ColourFromName(colour.name), colour.value);
    EXPECT_EQ(ColourFromName(Lower(colour.name)), colour.value);
    EXPECT_EQ(ColourName(colour.value), colour.name);
  }
  EXPECT_EQ(ColourFromName("GREY"), std::nullopt);
  EXPECT_EQ(ColourFromName(" BLUE"), std::nullopt);
  EXPECT_EQ(ColourFromName("BLUE "), std::nullopt);
  EXPECT_EQ(ColourFromName(""), std::nullopt);
  EXPECT_EQ(ColourName(16), "");
}

TEST(AttributeFromText, EveryForegroundAndBackgroundPair) {
  for (const NamedColour& foreground : kColours) {
    for (const NamedColour& background : kColours) {
      // None of the sixteen names contains the letters ON, so splitting at the first ON cannot cut
      // a name in two.
      const std::string text = std::string(foreground.name) + "ON" + background.name;
      SCOPED_TRACE(text);
      const AttributeResult colour = AttributeFromText(text, kColour);
      ASSERT_TRUE(colour.Ok());
      EXPECT_EQ(colour.attribute, background.value * 0x1000 + foreground.value * 0x100);
      const AttributeResult cga = AttributeFromText(Lower(text), kCga);
      ASSERT_TRUE(cga.Ok());
      EXPECT_EQ(cga.attribute, (background.value & 7) * 0x1000 + foreground.value * 0x100);
    }
  }
}

struct TextCase {
  const char* text;
  DisplayKind kind;
  // Compared only when error is 0, so the failing rows put 0 here as a filler.
  std::uint16_t attribute;
  int error;
};

class AttributeTextCases : public ::testing::TestWithParam<TextCase> {};

TEST_P(AttributeTextCases, GiveTheirAttributeOrError107) {
  const TextCase& c = GetParam();
  const AttributeResult result = AttributeFromText(c.text, c.kind);
  EXPECT_EQ(result.error, c.error);
  if (c.error == 0) {
    EXPECT_EQ(result.attribute, c.attribute);
  }
}

// The same spaced text fails with 107 in colour and succeeds in monochrome, because the monochrome
// answer 0x0700 does not depend on the text.
INSTANTIATE_TEST_SUITE_P(
    Texts, AttributeTextCases,
    ::testing::Values(TextCase{"WHITEONBLUE", kColour, 0x1F00, 0}, TextCase{"WhiteOnBlue", kColour, 0x1F00, 0},
                      TextCase{"WHITE ON BLUE", kColour, 0, 107},  // the names are compared exactly
                      TextCase{"WHITE ON BLUE", kMono, 0x0700, 0}, TextCase{"WHITEONBLUE", kMono, 0x0700, 0},
                      TextCase{"nonsense", kMono, 0x0700, 0}, TextCase{"YELLOWONLIGHTRED", kColour, 0xCE00, 0},
                      TextCase{"YELLOWONLIGHTRED", kCga, 0x4E00, 0}, TextCase{"WHITEBLUE", kColour, 0, 107},
                      TextCase{"", kColour, 0, 107}, TextCase{"ON", kColour, 0, 107},
                      TextCase{"ONBLUE", kColour, 0, 107}, TextCase{"WHITEON", kColour, 0, 107},
                      TextCase{"PINKONBLUE", kColour, 0, 107}, TextCase{"WHITEONPINK", kColour, 0, 107},
                      TextCase{"WHITEONBLUEONRED", kColour, 0, 107},  // the first ON splits
                      TextCase{"BLACKONBLACK", kColour, 0x0000, 0}, TextCase{"LIGHTGRAYONWHITE", kCga, 0x7700, 0}),
    [](const ::testing::TestParamInfo<TextCase>& info) {
      // GoogleTest needs names that are unique and made of letters, digits and underscores.
      // Turning a space into an underscore keeps WHITE ON BLUE apart from WHITEONBLUE, and the
      // suffix separates rows that differ only in display kind.
      std::string name;
      for (const char* p = info.param.text; *p != 0; ++p) {
        if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) name.push_back(*p);
        if (*p == ' ') name.push_back('_');
      }
      if (name.empty()) name = "Empty";
      return name + (info.param.kind.monochrome ? "_Mono" : info.param.kind.cga ? "_Cga" : "_Colour");
    });

TEST(AttributeForName, NoneAndAttnNameTheSettingsOthersAreColourTexts) {
  DisplaySettings settings;
  settings.popupAttribute = 0x3F00;
  settings.attentionAttribute = 0x4F00;
  EXPECT_EQ(AttributeForName("NONE", settings).attribute, 0x3F00);
  EXPECT_EQ(AttributeForName("none", settings).attribute, 0x3F00);
  EXPECT_EQ(AttributeForName("attn", settings).attribute, 0x4F00);
  EXPECT_EQ(AttributeForName("ATTN", settings).attribute, 0x4F00);
  EXPECT_EQ(AttributeForName("AtTn", settings).attribute, 0x4F00);
  EXPECT_EQ(AttributeForName("YellowOnBlue", settings).attribute, 0x1E00);
  EXPECT_EQ(AttributeForName("Yellow On Blue", settings).error, 107);
  EXPECT_EQ(AttributeForName("attention", settings).error, 107);
}

TEST(AttributeForName, MonochromeAlwaysAnswersTheMonochromeMenuAttribute) {
  DisplaySettings settings;
  settings.kind.monochrome = true;
  // Differs from the default 0x0700, so the result must come from the settings and not from a
  // constant.
  settings.monoMenuAttribute = 0x7000;
  for (const char* name : {"NONE", "attn", "YellowOnBlue", "rubbish"}) {
    SCOPED_TRACE(name);
    const AttributeResult result = AttributeForName(name, settings);
    EXPECT_TRUE(result.Ok());
    EXPECT_EQ(result.attribute, 0x7000);
  }
}

// The two four-bit halves of the high byte trade places, so applying it twice gives back the word:
// 0x4B00 becomes 0xB400 and then 0x4B00.
TEST(InverseAttribute, ColourSwapsForegroundAndBackground) {
  EXPECT_EQ(InverseAttribute(0x1F00, kColour), 0xF100);
  EXPECT_EQ(InverseAttribute(0x3F00, kColour), 0xF300);
  EXPECT_EQ(InverseAttribute(0xCE00, kColour), 0xEC00);
  EXPECT_EQ(InverseAttribute(0x0700, kColour), 0x7000);
  EXPECT_EQ(InverseAttribute(0x0000, kColour), 0x0000);
  EXPECT_EQ(InverseAttribute(InverseAttribute(0x4B00, kColour), kColour), 0x4B00);
}

// Not reversible as in colour: 0x0F00 becomes 0x7000, which turns back into 0x0700 without the
// intensity. Black on black stays 0x0000 and so remains invisible.
TEST(InverseAttribute, MonochromeIsReverseVideoOrPlain) {
  EXPECT_EQ(InverseAttribute(0x0700, kMono), 0x7000);
  EXPECT_EQ(InverseAttribute(0x0F00, kMono), 0x7000);
  EXPECT_EQ(InverseAttribute(0x7F00, kMono), 0x7000);
  EXPECT_EQ(InverseAttribute(0x7000, kMono), 0x0700);
  EXPECT_EQ(InverseAttribute(0x0000, kMono), 0x0000);
}

// The background half stays whole, bright bit included, and the foreground half becomes 7: 0xF100
// gives 0xF700, and 0x4000 rises to 0x4700.
TEST(GreyAttribute, ClearsTheIntensityAndMakesTheForegroundLightGrey) {
  EXPECT_EQ(GreyAttribute(0x3F00), 0x3700);
  EXPECT_EQ(GreyAttribute(0x1E00), 0x1700);
  EXPECT_EQ(GreyAttribute(0x4000), 0x4700);
  EXPECT_EQ(GreyAttribute(0xF100), 0xF700);
}

TEST(AttributeWords, TheHighByteIsTheCellAttribute) {
  EXPECT_EQ(CellAttribute(0x1F00), 0x1F);
  EXPECT_EQ(AttributeWord(0x4E), 0x4E00);
}

}  // namespace
}  // namespace qm
