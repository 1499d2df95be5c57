#include "machine/terminal_colours.h"

#include <gtest/gtest.h>

#include <set>

namespace qm {
namespace {

TEST(TerminalColours, BiosAndCursesSwapRedAndBlue) {
  // BIOS: black blue green cyan red magenta brown grey; curses: black red green yellow blue magenta cyan white.
  const int expected[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int bios = 0; bios < 16; ++bios) {
    EXPECT_EQ(BiosToCursesColour(bios), expected[bios]) << bios;
    EXPECT_EQ(BiosToCursesColour(BiosToCursesColour(bios)), bios);  // the swap is its own inverse
  }
}

TEST(TerminalColours, UsableColourCount) {
  EXPECT_EQ(UsableColourCount(256, 65536), 16);
  EXPECT_EQ(UsableColourCount(16, 256), 16);
  EXPECT_EQ(UsableColourCount(16, 64), 8);
  EXPECT_EQ(UsableColourCount(8, 64), 8);
  EXPECT_EQ(UsableColourCount(8, 32), 0);
  EXPECT_EQ(UsableColourCount(0, 0), 0);
}

struct LookCase {
  std::uint8_t attribute;
  bool blinkSwitch;
  int colours;
  CellLook look;
};

class AttributeLooks : public testing::TestWithParam<LookCase> {};

TEST_P(AttributeLooks, Map) {
  const LookCase& c = GetParam();
  EXPECT_EQ(LookForAttribute(c.attribute, c.blinkSwitch, c.colours), c.look)
      << std::hex << static_cast<int>(c.attribute) << " blink " << c.blinkSwitch << " colours " << std::dec
      << c.colours;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalColours, AttributeLooks,
    testing::Values(
        // 16 colours, blinking off: all 16 backgrounds.
        LookCase{0x17, false, 16, {7, 4, false, false, false}},    // light grey on blue
        LookCase{0x1F, false, 16, {15, 4, false, false, false}},   // white on blue
        LookCase{0x4E, false, 16, {11, 1, false, false, false}},   // yellow on red
        LookCase{0x9F, false, 16, {15, 12, false, false, false}},  // white on light blue
        LookCase{0x7F, false, 16, {15, 7, false, false, false}},   // white on light grey
        LookCase{0xCE, false, 16, {11, 9, false, false, false}},   // yellow on light red
        LookCase{0x3F, false, 16, {15, 6, false, false, false}},   // white on cyan
        // Blinking on: bit 7 blinks, the background stays dark.
        LookCase{0x9F, true, 16, {15, 4, false, true, false}},
        LookCase{0x1F, true, 16, {15, 4, false, false, false}},
        // 8 colours: bright foregrounds bold, bright backgrounds their dark form.
        LookCase{0x1F, false, 8, {7, 4, true, false, false}},
        LookCase{0xCE, false, 8, {3, 1, true, false, false}},
        LookCase{0x17, false, 8, {7, 4, false, false, false}},
        LookCase{0xCE, true, 8, {3, 1, true, true, false}},
        // No colours: coloured backgrounds reverse, bright bold.
        LookCase{0x07, false, 0, {7, 0, false, false, false}},
        LookCase{0x70, false, 0, {7, 0, false, false, true}},
        LookCase{0x0F, false, 0, {7, 0, true, false, false}},
        LookCase{0x1F, false, 0, {7, 0, true, false, true}}));

TEST(TerminalColours, PairsAreDistinctAndGreyOnBlackIsTheDefault) {
  for (int colours : {8, 16}) {
    std::set<int> pairs;
    for (int background = 0; background < colours; ++background) {
      for (int foreground = 0; foreground < colours; ++foreground) {
        int pair = PairForColours(foreground, background, colours);
        EXPECT_GE(pair, 0);
        EXPECT_LT(pair, colours * colours);
        pairs.insert(pair);
      }
    }
    EXPECT_EQ(pairs.size(), static_cast<std::size_t>(colours * colours));
    EXPECT_EQ(PairForColours(7, 0, colours), 0);
    EXPECT_EQ(PairForColours(0, 0, colours), 7);
  }
  EXPECT_EQ(PairForColours(15, 4, 16), 4 * 16 + 15);
  EXPECT_EQ(PairForColours(3, 3, 0), 0);
}

TEST(TerminalColours, CursorShapes) {
  EXPECT_EQ(CursorVisibilityForShape(6, 7), 1);     // underline, the usual colour cursor
  EXPECT_EQ(CursorVisibilityForShape(0x0B, 0x0C), 1);  // monochrome underline
  EXPECT_EQ(CursorVisibilityForShape(0, 7), 2);     // full block
  EXPECT_EQ(CursorVisibilityForShape(4, 7), 2);     // half block
  EXPECT_EQ(CursorVisibilityForShape(0x20, 7), 0);  // hidden
  EXPECT_EQ(CursorVisibilityForShape(0x26, 7), 0);
  EXPECT_EQ(CursorVisibilityForShape(7, 6), 1);     // start below end
}

}  // namespace
}  // namespace qm
