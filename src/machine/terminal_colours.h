// How a cell's attribute byte looks in a curses terminal: pure mapping, kept
// apart from the presenter so it can be tested without a terminal.
#pragma once

#include <cstdint>

namespace qm {

// BIOS colour numbers run black, blue, green, cyan, red, magenta, brown, grey;
// curses (ANSI) numbers swap blue and red. Bit 3 (bright) is kept.
int BiosToCursesColour(int biosColour);

// What the terminal offers: 16 colours with 256 pairs, 8 colours with 64 pairs, or none.
int UsableColourCount(int colours, int colourPairs);

struct CellLook {
  int foreground = 7;   // curses colour numbers (0-15, or 0-7 on an 8-colour terminal)
  int background = 0;
  bool bold = false;     // bright foreground on an 8-colour terminal, or on a terminal without colours
  bool blink = false;    // attribute bit 7 while the blink switch is on
  bool reverse = false;  // a terminal without colours: a non-black background
  bool operator==(const CellLook&) const = default;
};

// blinkSwitch: true, bit 7 blinks and backgrounds are 0-7; false, bit 7 selects
// the bright backgrounds 8-15. colourCount: 16, 8 or 0 (UsableColourCount).
CellLook LookForAttribute(std::uint8_t attribute, bool blinkSwitch, int colourCount);

// The colour pair for a foreground and background (curses numbers) when pairs
// are numbered background x colourCount + foreground, except that light grey on
// black is pair 0 (the terminal's default pair, set to those colours) and black
// on black takes its place, number 7.
int PairForColours(int foreground, int background, int colourCount);

// curs_set visibility for a BIOS cursor shape: 0 hidden (start line bit 5),
// 2 (block) when the shape covers four scan lines or more, else 1 (underline).
int CursorVisibilityForShape(std::uint8_t startLine, std::uint8_t endLine);

}  // namespace qm
