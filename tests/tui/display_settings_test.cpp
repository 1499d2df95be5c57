/*
 * Checks the display settings without a screen: the defaults of a fresh DisplaySettings, then the
 * functions that turn an argument text into a border style, a shadow switch, a background
 * character or a line of text. The setters and ParseBackgroundCharacter return 0 or an error
 * number, and a refused text leaves the earlier value in place. Style names ignore case but are
 * not trimmed, while the hexadecimal parser accepts surrounding spaces.
 */
#include "tui/display_settings.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

TEST(DisplaySettings, DefaultsBeforeTheWindowSystemStarts) {
  const DisplaySettings s;
  EXPECT_EQ(s.screenAttribute, 0x1700);
  EXPECT_EQ(s.bottomLineAttribute, 0x7F00);
  EXPECT_EQ(s.topLineAttribute, 0x7F00);
  EXPECT_EQ(s.attentionAttribute, 0x4F00);
  EXPECT_EQ(s.popupAttribute, 0x3F00);
  EXPECT_EQ(s.shadowAttribute, 0x0700);
  EXPECT_EQ(s.monoMenuAttribute, 0x0700);
  EXPECT_TRUE(s.shadows);
  EXPECT_EQ(s.backgroundCharacter, 0x20);
  EXPECT_EQ(s.mainBorder, BorderStyle::kNone);
  EXPECT_EQ(s.popupBorder, BorderStyle::kSingle);
  EXPECT_EQ(s.popupBorderCharacters, BorderCharactersFor(BorderStyle::kSingle));
  EXPECT_TRUE(s.topLine.empty());
  EXPECT_TRUE(s.bottomLine.empty());
  EXPECT_EQ(s.BordersShown(), 1);
}

TEST(BorderCharacters, EachStyleHasItsSixCharacters) {
  // The extra parentheses keep the preprocessor from splitting the braced list at its commas into
  // separate macro arguments. The order of the six values is part of what is compared.
  EXPECT_EQ(BorderCharactersFor(BorderStyle::kSingle), (BorderCharacters{0xC4, 0xB3, 0xDA, 0xBF, 0xC0, 0xD9}));
  EXPECT_EQ(BorderCharactersFor(BorderStyle::kDouble), (BorderCharacters{0xCD, 0xBA, 0xC9, 0xBB, 0xC8, 0xBC}));
  EXPECT_EQ(BorderCharactersFor(BorderStyle::kWide), (BorderCharacters{0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB}));
}

TEST(BorderStyleFromName, TheFourNamesInAnyCase) {
  BorderStyle style = BorderStyle::kNone;
  EXPECT_TRUE(BorderStyleFromName("double", style));
  EXPECT_EQ(style, BorderStyle::kDouble);
  EXPECT_TRUE(BorderStyleFromName("Wide", style));
  EXPECT_EQ(style, BorderStyle::kWide);
  EXPECT_TRUE(BorderStyleFromName("SINGLE", style));
  EXPECT_EQ(style, BorderStyle::kSingle);
  EXPECT_TRUE(BorderStyleFromName("none", style));
  EXPECT_EQ(style, BorderStyle::kNone);
  // A refused name returns false and leaves the reference argument as the last accepted name set
  // it.
  EXPECT_FALSE(BorderStyleFromName("THICK", style));
  EXPECT_FALSE(BorderStyleFromName("SINGLE ", style));
  EXPECT_EQ(style, BorderStyle::kNone);
}

TEST(SetPopupBorder, NoneKeepsTheCharactersAndSingleBringsThemBack) {
  DisplaySettings s;
  EXPECT_EQ(SetPopupBorderFromText(s, "DOUBLE"), 0);
  EXPECT_EQ(s.popupBorderCharacters, BorderCharactersFor(BorderStyle::kDouble));
  EXPECT_EQ(SetPopupBorderFromText(s, "NONE"), 0);
  EXPECT_EQ(s.popupBorder, BorderStyle::kNone);
  EXPECT_FALSE(s.PopupFramed());
  // NONE changes only the style. The characters stay those of the last framed style until another
  // framed style replaces them.
  EXPECT_EQ(s.popupBorderCharacters, BorderCharactersFor(BorderStyle::kDouble));
  EXPECT_EQ(SetPopupBorderFromText(s, "SINGLE"), 0);
  EXPECT_EQ(s.popupBorder, BorderStyle::kSingle);
  EXPECT_EQ(s.popupBorderCharacters, BorderCharactersFor(BorderStyle::kSingle));
  EXPECT_EQ(SetPopupBorderFromText(s, "THICK"), 110);
  EXPECT_EQ(s.popupBorder, BorderStyle::kSingle);
}

TEST(SetShadows, OnOrOffInAnyCaseElse111) {
  DisplaySettings s;
  EXPECT_EQ(SetShadowsFromText(s, "OFF"), 0);
  EXPECT_FALSE(s.shadows);
  EXPECT_EQ(SetShadowsFromText(s, "On"), 0);
  EXPECT_TRUE(s.shadows);
  EXPECT_EQ(SetShadowsFromText(s, "off please"), 111);
  EXPECT_EQ(SetShadowsFromText(s, ""), 111);
  EXPECT_TRUE(s.shadows);
}

struct HexCase {
  const char* text;
  int error;
  int character;
};

class BackgroundCharacterCases : public ::testing::TestWithParam<HexCase> {};

TEST_P(BackgroundCharacterCases, HexadecimalCodesOrError106) {
  // No accepted row yields 0x55, so finding it afterwards shows that a refused text did not write
  // to the output.
  std::uint8_t character = 0x55;
  EXPECT_EQ(ParseBackgroundCharacter(GetParam().text, character), GetParam().error);
  EXPECT_EQ(character, GetParam().character);
}

// A 0x prefix, an h suffix and outer spaces are accepted, but digits must remain once they are
// gone, which 0x and h alone fail. The text 100 means 256, one more than a byte holds.
INSTANTIATE_TEST_SUITE_P(Codes, BackgroundCharacterCases,
                         ::testing::Values(HexCase{"B1", 0, 0xB1}, HexCase{"b1", 0, 0xB1}, HexCase{"20", 0, 0x20},
                                           HexCase{"0xDB", 0, 0xDB}, HexCase{"B0h", 0, 0xB0}, HexCase{"7", 0, 0x07},
                                           HexCase{" FF ", 0, 0xFF}, HexCase{"00", 0, 0x00},
                                           HexCase{"G1", 106, 0x55}, HexCase{"", 106, 0x55},
                                           HexCase{"100", 106, 0x55}, HexCase{"B1 B2", 106, 0x55},
                                           HexCase{"0x", 106, 0x55}, HexCase{"h", 106, 0x55}));

TEST(LineText, QuotesRemovedAndCutTo80) {
  EXPECT_EQ(LineTextFromArgument("\"Setup of Product\""), "Setup of Product");
  EXPECT_EQ(LineTextFromArgument("plain text"), "plain text");
  EXPECT_EQ(LineTextFromArgument("\"\""), "");
  EXPECT_EQ(LineTextFromArgument("\"half"), "\"half");
  EXPECT_EQ(LineTextFromArgument(std::string(90, 'x')), std::string(80, 'x'));
  // The cut comes after the quotes are removed: 87 characters lose two and then five, leaving 80.
  // Cutting first would lose the closing quote and keep the opening one.
  EXPECT_EQ(LineTextFromArgument("\"" + std::string(85, 'y') + "\""), std::string(80, 'y'));
}

}  // namespace
}  // namespace qm
