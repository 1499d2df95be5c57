// quillmar-screen-demo: draws an installer-style screen through the machine's
// screen services and shows the BIOS code of every key until Esc. Takes the
// host options of quillmar, so it runs in the terminal or headless:
//   quillmar-screen-demo --headless --keys "Down Enter Esc" --screen-log demo.log
#include <cstdio>
#include <string>
#include <string_view>

#include "machine/key_script.h"
#include "machine/presenter.h"
#include "startup/host_entry.h"

namespace qm {
namespace {

// BIOS attributes: background in the high nibble, foreground in the low one.
constexpr std::uint8_t kBackdrop = 0x91;    // blue shading on bright blue (blinking off)
constexpr std::uint8_t kDesktop = 0x9F;     // white on bright blue
constexpr std::uint8_t kFrame = 0x9E;       // yellow on bright blue
constexpr std::uint8_t kTitleBar = 0x70;    // black on light grey
constexpr std::uint8_t kPopup = 0x3F;       // white on cyan
constexpr std::uint8_t kPopupFrame = 0x3E;  // yellow on cyan
constexpr std::uint8_t kShadow = 0x08;      // dark grey on black
constexpr std::uint8_t kStatusLine = 0x70;

// Code page 437 box drawing.
constexpr char kDoubleTopLeft = '\xC9', kDoubleTopRight = '\xBB', kDoubleBottomLeft = '\xC8',
               kDoubleBottomRight = '\xBC', kDoubleHorizontal = '\xCD', kDoubleVertical = '\xBA';
constexpr char kSingleTopLeft = '\xDA', kSingleTopRight = '\xBF', kSingleBottomLeft = '\xC0',
               kSingleBottomRight = '\xD9', kSingleHorizontal = '\xC4', kSingleVertical = '\xB3';

struct Box {
  int top, left, bottom, right;
};

void DrawFrame(Machine& machine, Box box, std::uint8_t attribute, bool doubleLine) {
  char topLeft = doubleLine ? kDoubleTopLeft : kSingleTopLeft;
  char topRight = doubleLine ? kDoubleTopRight : kSingleTopRight;
  char bottomLeft = doubleLine ? kDoubleBottomLeft : kSingleBottomLeft;
  char bottomRight = doubleLine ? kDoubleBottomRight : kSingleBottomRight;
  char horizontal = doubleLine ? kDoubleHorizontal : kSingleHorizontal;
  char vertical = doubleLine ? kDoubleVertical : kSingleVertical;
  auto cell = [attribute](char c) { return Cell{static_cast<std::uint8_t>(c), attribute}; };
  machine.PutCell(box.top, box.left, cell(topLeft));
  machine.PutCell(box.top, box.right, cell(topRight));
  machine.PutCell(box.bottom, box.left, cell(bottomLeft));
  machine.PutCell(box.bottom, box.right, cell(bottomRight));
  machine.FillCells(box.top, box.left + 1, box.right - box.left - 1, cell(horizontal));
  machine.FillCells(box.bottom, box.left + 1, box.right - box.left - 1, cell(horizontal));
  for (int row = box.top + 1; row < box.bottom; ++row) {
    machine.PutCell(row, box.left, cell(vertical));
    machine.PutCell(row, box.right, cell(vertical));
  }
}

void FillBox(Machine& machine, Box box, Cell cell) {
  for (int row = box.top; row <= box.bottom; ++row) machine.FillCells(row, box.left, box.right - box.left + 1, cell);
}

// The shadow darkens the cells right of and below a window, keeping their characters.
void DrawShadow(Machine& machine, Box box) {
  auto darken = [&](int row, int column) {
    Cell cell = machine.GetCell(row, column);
    cell.attribute = kShadow;
    machine.PutCell(row, column, cell);
  };
  for (int row = box.top + 1; row <= box.bottom + 1; ++row) {
    darken(row, box.right + 1);
    darken(row, box.right + 2);
  }
  for (int column = box.left + 2; column <= box.right + 2; ++column) darken(box.bottom + 1, column);
}

void PutCentred(Machine& machine, int row, int left, int right, std::string_view text, std::uint8_t attribute) {
  int width = right - left + 1;
  int column = left + (width - static_cast<int>(text.size())) / 2;
  machine.PutText(row, column < left ? left : column, text, attribute);
}

std::string KeyDescription(std::uint16_t code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%04Xh", static_cast<unsigned>(code));
  std::string text = std::string("Last key: ") + hex;
  std::string_view name = KeyName(code);
  if (!name.empty()) {
    text += " (" + std::string(name) + ")";
  } else if (code >= 0x20 && code < 0x100) {
    text += " ('" + std::string(1, static_cast<char>(code)) + "')";
  }
  return text;
}

void DrawStatusLine(Machine& machine, const std::string& text) {
  machine.FillCells(kScreenRows - 1, 0, kScreenColumns, Cell{' ', kStatusLine});
  machine.PutText(kScreenRows - 1, 1, text, kStatusLine);
  std::string_view hint = "Esc ends the demo";
  machine.PutText(kScreenRows - 1, kScreenColumns - 1 - static_cast<int>(hint.size()), hint, kStatusLine);
}

void DrawScreen(Machine& machine) {
  machine.SetBlink(false);              // bright backgrounds
  machine.SetCursorShape(0x20, 0x00);   // cursor off
  FillBox(machine, Box{0, 0, kScreenRows - 1, kScreenColumns - 1}, Cell{0xB1, kBackdrop});

  // Title bar.
  machine.FillCells(0, 0, kScreenColumns, Cell{' ', kTitleBar});
  PutCentred(machine, 0, 0, kScreenColumns - 1, "Quillmar Setup - Screen Demo", kTitleBar);
  CalendarTime now = machine.Now();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d %02d:%02d", now.year, now.month, now.day, now.hour, now.minute);
  machine.PutText(0, kScreenColumns - 1 - static_cast<int>(std::string_view(stamp).size()), stamp, kTitleBar);

  // The installer's main window: a double frame on the desktop.
  Box main{2, 3, 21, 76};
  FillBox(machine, main, Cell{' ', kDesktop});
  DrawFrame(machine, main, kFrame, true);
  PutCentred(machine, main.top, main.left, main.right, " Product Installation ", kFrame);
  machine.PutText(4, 6, "This demo draws through the machine's screen services: cells of", kDesktop);
  machine.PutText(5, 6, "character and attribute, the blink switch and the cursor shape.", kDesktop);

  // The 16 background colours, with their BIOS numbers.
  machine.PutText(19, 6, "Colours:", kDesktop);
  for (int colour = 0; colour < 16; ++colour) {
    std::uint8_t attribute = static_cast<std::uint8_t>(colour << 4 | (colour < 8 && colour != 7 ? 0x0F : 0x00));
    char label[4];
    std::snprintf(label, sizeof label, "%X", colour);
    machine.PutText(19, 15 + colour * 3, std::string(" ") + label + " ", attribute);
  }

  // A popup with a shadow.
  Box popup{8, 16, 16, 63};
  FillBox(machine, popup, Cell{' ', kPopup});
  DrawFrame(machine, popup, kPopupFrame, false);
  PutCentred(machine, popup.top, popup.left, popup.right, " Welcome ", kPopupFrame);
  PutCentred(machine, 10, popup.left, popup.right, "Welcome to the screen demo.", kPopup);
  PutCentred(machine, 11, popup.left, popup.right, "Press any key to see its BIOS code;", kPopup);
  PutCentred(machine, 12, popup.left, popup.right, "Esc ends the demo.", kPopup);
  // Code page 437 glyphs, control-range symbols included.
  PutCentred(machine, 14, popup.left, popup.right,
             "\x01\x02\x03\x04\x05\x06 \x0E\x0F \x10\x11\x1E\x1F \x18\x19\x1A\x1B \xB0\xB1\xB2\xDB \x9B\x9C\x9D "
             "\xE0\xE1\xE3\xEA \xF8\xFB\xFD",
             kPopup);
  DrawShadow(machine, popup);

  DrawStatusLine(machine, "Last key: none");
  machine.Present();
}

int RunScreenDemo(Machine& machine, const std::vector<std::string>& /*installerWords*/) {
  DrawScreen(machine);
  for (;;) {
    std::uint16_t code = machine.ReadKey();
    DrawStatusLine(machine, KeyDescription(code));
    machine.Present();
    if (code == key::kEsc) return 0;
  }
}

}  // namespace
}  // namespace qm

int main(int argc, char** argv) {
  return qm::RunHostProgram(argc, argv, "quillmar-screen-demo", qm::RunScreenDemo);
}
