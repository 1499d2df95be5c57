/*
 * Translates PC text attributes and cursor shapes into curses terms by bit arithmetic alone, with
 * no state. The colour count from UsableColourCount selects the branch in LookForAttribute and the
 * numbering in PairForColours, so both must get the same value.
 */
#include "machine/terminal_colours.h"

namespace qm {

int BiosToCursesColour(int biosColour) {
  // Bits 1 and 3 stay while bits 0 and 2 trade places: blue 1 becomes 4, and brown 6 becomes 3.
  return (biosColour & 0x0A) | ((biosColour & 0x01) << 2) | ((biosColour & 0x04) >> 2);
}

int UsableColourCount(int colours, int colourPairs) {
  if (colours >= 16 && colourPairs >= 256) return 16;
  if (colours >= 8 && colourPairs >= 64) return 8;
  return 0;
}

CellLook LookForAttribute(std::uint8_t attribute, bool blinkSwitch, int colourCount) {
  CellLook look;
  int foreground = attribute & 0x0F;
  int background = (attribute >> 4) & 0x0F;
  // With 0x9E the cell blinks and its background drops from 9 to 1; with 16 colours the result is
  // foreground 11 on background 4.
  if (blinkSwitch) {
    look.blink = (attribute & 0x80) != 0;
    background &= 0x07;
  }
  if (colourCount >= 16) {
    look.foreground = BiosToCursesColour(foreground);
    look.background = BiosToCursesColour(background);
  } else if (colourCount >= 8) {
    look.bold = (foreground & 0x08) != 0;
    look.foreground = BiosToCursesColour(foreground & 0x07);
    look.background = BiosToCursesColour(background & 0x07);
  } else {
    // Monochrome: a coloured background shows as reverse video, bright as bold.
    look.bold = (foreground & 0x08) != 0;
    look.reverse = (background & 0x07) != 0;
    look.foreground = 7;
    look.background = 0;
  }
  return look;
}

int PairForColours(int foreground, int background, int colourCount) {
  if (colourCount <= 0) return 0;
  int index = background * colourCount + foreground;
  // Swapping 0 and 7 keeps the numbers unique.
  if (index == 7) return 0;
  if (index == 0) return 7;
  return index;
}

int CursorVisibilityForShape(std::uint8_t startLine, std::uint8_t endLine) {
  if ((startLine & 0x20) != 0) return 0;
  int start = startLine & 0x1F;
  int end = endLine & 0x1F;
  if (start <= end && end - start >= 3) return 2;
  return 1;
}

}  // namespace qm
