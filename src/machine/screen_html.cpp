/*
 * Builds an HTML page of screen dumps as strings and leaves the writing to the caller. The pieces
 * must be joined in order: HtmlPageStart once, HtmlScreen for each dump, HtmlPageEnd once. The
 * pieces are tied together by class names: CellClasses gives a cell the names f0 to f15, b0 to
 * b15, k and cur, and the style sheet from HtmlPageStart defines them.
 */
#include "machine/screen_html.h"

#include <cstdio>

#include "machine/cp437.h"

namespace qm {
namespace {

// The text-mode palette, BIOS colour numbers 0 to 15.
constexpr const char* kPalette[16] = {"#000000", "#0000aa", "#00aa00", "#00aaaa", "#aa0000", "#aa00aa",
                                      "#aa5500", "#aaaaaa", "#555555", "#5555ff", "#55ff55", "#55ffff",
                                      "#ff5555", "#ff55ff", "#ffff55", "#ffffff"};

// Used for captions and glyphs alike, since a cell may hold a character such as < that would be
// read as markup. Going byte by byte does not harm UTF-8, because the bytes of a multi-byte
// character never equal these four ASCII characters.
void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

// The classes of a cell: colours from its attribute, as the blink switch
// reads bit 7, and the cursor.
std::string CellClasses(std::uint8_t attribute, bool blinkSwitch, bool cursor) {
  const int foreground = attribute & 0x0F;
  // Attribute 0x9F shows the difference: with the switch on it gives f15 b1 k, with it off f15 b9.
  const int background = blinkSwitch ? (attribute >> 4) & 0x07 : attribute >> 4;
  std::string classes = "f" + std::to_string(foreground) + " b" + std::to_string(background);
  if (blinkSwitch && (attribute & 0x80)) classes += " k";
  if (cursor) classes += " cur";
  return classes;
}

}  // namespace

std::string HtmlPageStart() {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Quillmar screen log</title>\n"
      "<style>\n"
      "body { background: #303030; color: #e0e0e0; font-family: sans-serif; }\n"
      "figure { margin: 1.5em 1em; }\n"
      "figcaption { font-family: monospace; margin-bottom: 0.3em; }\n"
      "pre.screen { display: inline-block; margin: 0; padding: 0; background: #000; font-family: 'DejaVu Sans Mono', "
      "'Liberation Mono', monospace; font-size: 16px; line-height: 1; }\n"
      ".cur { text-decoration: underline; }\n"
      ".k { animation: blink 1s steps(1) infinite; }\n"
      "@keyframes blink { 50% { color: transparent; } }\n";
  // The longest pair of rules, for a two-digit colour, takes 55 characters and the closing null,
  // so it fits.
  char rule[64];
  for (int colour = 0; colour < 16; ++colour) {
    std::snprintf(rule, sizeof rule, ".f%d { color: %s; }\n.b%d { background: %s; }\n", colour, kPalette[colour], colour,
                  kPalette[colour]);
    page += rule;
  }
  page += "</style>\n</head>\n<body>\n";
  return page;
}

std::string HtmlScreen(const VideoMemory& video, std::string_view caption) {
  std::string out = "<figure>\n<figcaption>";
  AppendEscaped(out, caption);
  out += "</figcaption>\n<pre class=\"screen\">";
  const bool cursorShown = !video.CursorHidden();
  for (int row = 0; row < kScreenRows; ++row) {
    // Holds the classes of the span now open in this row. It is empty only before the first cell,
    // because CellClasses never returns an empty string; so each row opens at least one span, and
    // the closing tag after the loop always has a partner. Neighbouring cells with equal classes
    // share a span, while a visible cursor gets one of its own.
    std::string open;
    for (int column = 0; column < kScreenColumns; ++column) {
      const Cell& cell = video.At(row, column);
      const bool cursor = cursorShown && row == video.cursorRow && column == video.cursorColumn;
      const std::string classes = CellClasses(cell.attribute, video.blink, cursor);
      if (classes != open) {
        if (!open.empty()) out += "</span>";
        out += "<span class=\"" + classes + "\">";
        open = classes;
      }
      std::string glyph;
      AppendUtf8(glyph, Cp437Glyph(cell.character));
      AppendEscaped(out, glyph);
    }
    out += "</span>\n";
  }
  out += "</pre>\n</figure>\n";
  return out;
}

std::string HtmlPageEnd() { return "</body>\n</html>\n"; }

}  // namespace qm
