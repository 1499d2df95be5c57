/*
 * Turns successive screens into recording lines made of terminal escape sequences. Frame compares
 * the video memory with the copy kept from the last event, redraws the rows that differ, sets the
 * cursor and stores the new state. CastHeader has to be written before the first event, and a new
 * recording needs a new CastRecorder, since only the first Frame clears and draws the whole
 * screen.
 */
#include "machine/screen_cast.h"

#include <cstdio>

#include "base/json_text.h"
#include "machine/cp437.h"

namespace qm {
namespace {

// BIOS colour numbers run blue-green-red; terminal colour numbers red-green-blue.
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3 of a colour selects the bright range: attribute 0x1E gives foreground 90 + kAnsiOf[6] = 93
// and background 40 + kAnsiOf[1] = 44. The leading 0 resets the style, so blinking does not carry
// over from the run before.
std::string Sgr(std::uint8_t attribute, bool blinkSwitch) {
  const int foreground = attribute & 0x0F;
  const int background = blinkSwitch ? (attribute >> 4) & 0x07 : attribute >> 4;
  std::string sgr = "\x1b[0;" + std::to_string((foreground & 8 ? 90 : 30) + kAnsiOf[foreground & 7]) + ";" +
                    std::to_string((background & 8 ? 100 : 40) + kAnsiOf[background & 7]);
  if (blinkSwitch && (attribute & 0x80)) sgr += ";5";
  return sgr + "m";
}

}  // namespace

std::string CastHeader() {
  return "{\"version\": 2, \"width\": 80, \"height\": 25, \"title\": \"Quillmar installation\", "
         "\"env\": {\"TERM\": \"xterm-256color\"}}\n";
}

std::string CastRecorder::Frame(const VideoMemory& video, double seconds) {
  std::string output;
  const bool first = !shown_.has_value();
  if (first) output = "\x1b[?25l\x1b[2J";
  // Flipping the blink switch changes what bit 7 means in unchanged cells, so every row is drawn
  // again.
  const bool redrawAll = first || blink_ != video.blink;
  for (int row = 0; row < kScreenRows; ++row) {
    // Starting as true on the first frame also skips the comparison, which would otherwise read
    // the still empty shown_.
    bool changed = redrawAll;
    for (int column = 0; column < kScreenColumns && !changed; ++column) {
      const Cell& now = video.At(row, column);
      const Cell& before = (*shown_)[static_cast<std::size_t>(row * kScreenColumns + column)];
      changed = now.character != before.character || now.attribute != before.attribute;
    }
    if (!changed) continue;
    output += "\x1b[" + std::to_string(row + 1) + ";1H";
    // No attribute equals -1, so each drawn row begins with its own colours and does not depend on
    // the row above.
    int attribute = -1;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = video.At(row, column);
      if (cell.attribute != attribute) {
        output += Sgr(cell.attribute, video.blink);
        attribute = cell.attribute;
      }
      AppendUtf8(output, Cp437Glyph(cell.character));
    }
  }
  const bool cursorMoved = video.cursorRow != cursorRow_ || video.cursorColumn != cursorColumn_ ||
                           video.CursorHidden() != cursorHidden_;
  if (output.empty() && !cursorMoved) return {};
  output += "\x1b[0m\x1b[" + std::to_string(video.cursorRow + 1) + ";" + std::to_string(video.cursorColumn + 1) + "H";
  output += video.CursorHidden() ? "\x1b[?25l" : "\x1b[?25h";
  shown_ = video.cells;
  cursorRow_ = video.cursorRow;
  cursorColumn_ = video.cursorColumn;
  cursorHidden_ = video.CursorHidden();
  blink_ = video.blink;
  char time[32];
  std::snprintf(time, sizeof time, "%.6f", seconds);
  return std::string("[") + time + ", \"o\", " + JsonString(output) + "]\n";
}

}  // namespace qm
